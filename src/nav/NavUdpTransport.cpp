/*
 * Receives datagrams through one socket, kept in m_fd from open to close, where -1 means none.
 * read waits with poll and then takes a single datagram, and close may be called repeatedly.
 */
#include "NavUdpTransport.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool NavUdpTransport::open(const std::atomic<bool> &, QString &error)
{
    // Opening again would otherwise leak the descriptor of the earlier socket.
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Other programs on this computer may listen to the same broadcasts.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(m_port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        error = QStringLiteral("UDP %1: %2")
                    .arg(m_port)
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

long NavUdpTransport::read(uint8_t *buffer, std::size_t capacity, int timeoutMs)
{
    pollfd p { m_fd, POLLIN, 0 };
    const int ready = ::poll(&p, 1, timeoutMs);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    if (ready == 0)
        return 0;
    // A datagram that poll reported can be gone by now; a blocking recv would then outlast
    // timeoutMs.
    const ssize_t n = ::recv(m_fd, buffer, capacity, MSG_DONTWAIT);
    if (n < 0)
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    // An empty datagram gives 0, just as a timeout does.
    return long(n);
}

void NavUdpTransport::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
