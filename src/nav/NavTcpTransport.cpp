/*
 * Opens a TCP connection that can be given up midway and reads from it with a timeout. open()
 * resolves the host, tries its addresses in turn through connectTo() and leaves the connected
 * socket in m_fd, which read() and close() then use. The socket stays non-blocking throughout, so
 * the waiting is done in poll().
 */
#include "NavTcpTransport.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Bounds how late a pending connect notices that keepGoing has been cleared.
constexpr int kPollSliceMs = 50;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void keepAlive(int fd)
{
    // A far end that falls silent is given up after about 5 + 3 × 2 = 11 s without traffic; read()
    // then reports the connection as lost.
    const int on = 1, idleS = 5, intervalS = 2, probes = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleS, sizeof idleS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalS, sizeof intervalS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

} // namespace

int NavTcpTransport::connectTo(const void *address, unsigned length, int family,
    const std::atomic<bool> &keepGoing, QString &error)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = errnoText();
        return -1;
    }
    if (::connect(fd, static_cast<const sockaddr *>(address), socklen_t(length)) != 0
        && errno != EINPROGRESS) {
        // Taken before close(), which may overwrite errno.
        error = errnoText();
        ::close(fd);
        return -1;
    }
    // Wait in slices so that a receiver being stopped is not held up.
    for (int waited = 0; waited < kConnectTimeoutMs && keepGoing.load(); waited += kPollSliceMs) {
        pollfd p { fd, POLLOUT, 0 };
        const int ready = ::poll(&p, 1, kPollSliceMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        // A ready socket means the attempt has ended, not that it succeeded; SO_ERROR tells which.
        int soError = 0;
        socklen_t size = sizeof soError;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size);
        if (soError == 0)
            return fd;
        error = QString::fromLocal8Bit(std::strerror(soError));
        ::close(fd);
        return -1;
    }
    if (error.isEmpty())
        error = QStringLiteral("connection timed out");
    ::close(fd);
    return -1;
}

bool NavTcpTransport::open(const std::atomic<bool> &keepGoing, QString &error)
{
    // Leaves m_fd at -1, which the loop over the addresses needs in order to start.
    close();
    QString host = m_host;
    // The resolver takes an IPv6 address without its brackets; the error texts keep m_host as
    // given.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(m_port);
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found);
    if (rc != 0) {
        error = QStringLiteral("%1: %2").arg(m_host, QString::fromLocal8Bit(::gai_strerror(rc)));
        return false;
    }
    error.clear();
    // Each address has its own timeout, so two silent ones take about 10 s.
    for (addrinfo *a = found; a && m_fd < 0 && keepGoing.load(); a = a->ai_next)
        m_fd = connectTo(a->ai_addr, a->ai_addrlen, a->ai_family, keepGoing, error);
    ::freeaddrinfo(found);
    if (m_fd < 0) {
        error = QStringLiteral("%1:%2: %3").arg(m_host).arg(m_port).arg(error);
        return false;
    }
    keepAlive(m_fd);
    return true;
}

long NavTcpTransport::read(uint8_t *buffer, std::size_t capacity, int timeoutMs)
{
    pollfd p { m_fd, POLLIN, 0 };
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    const ssize_t n = ::recv(m_fd, buffer, capacity, 0);
    // 0 already stands for nothing yet, so the end of the stream must become -1. The capacity must
    // be above 0, as recv() returns 0 for an empty buffer too.
    if (n == 0)
        return -1; // closed by the far end
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    return long(n);
}

void NavTcpTransport::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a repeated close() do nothing; the destructor calls it again, when the number may
    // belong to another descriptor.
    m_fd = -1;
}
