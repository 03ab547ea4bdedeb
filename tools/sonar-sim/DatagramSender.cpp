/*
 * Wraps one Linux UDP socket and sends prepared buffers through it with sendmmsg. open() has to
 * succeed first, as send() returns 0 while m_fd is negative, and setDestination() has to supply
 * the receiver before data goes out. Address and port are stored in network order, so send()
 * copies them unchanged into the one address that all messages of a batch share. The buffers stay
 * the caller's and are only read during the call.
 */
#include "DatagramSender.h"

#include <QDebug>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

DatagramSender::~DatagramSender()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DatagramSender::open(const QHostAddress &bindAddress)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return false;
    // Room for a whole large frame, so a burst is not cut short by the socket.
    int bytes = 8 * 1024 * 1024;
    // The forced variant may exceed the system's limit but needs privileges; without them the
    // plain option asks for as much as the limit permits. Failure of both is tolerated.
    if (::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(bindAddress.isNull() ? INADDR_ANY : bindAddress.toIPv4Address());
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        qWarning().noquote() << "data socket: cannot bind to" << bindAddress.toString() << ":"
                             << std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    return true;
}

void DatagramSender::setDestination(const QHostAddress &host, uint16_t port)
{
    m_host = htonl(host.toIPv4Address());
    m_port = htons(port);
}

int DatagramSender::send(uint8_t *const *datagrams, const std::size_t *sizes, int count,
                         uint64_t &bytes)
{
    if (m_fd < 0 || count <= 0)
        return 0;
    // Of 100 datagrams only the first 64 are attempted, so the caller must pass the other 36
    // again.
    if (count > kBatch)
        count = kBatch;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_host;
    to.sin_port = m_port;
    iovec iov[kBatch];
    mmsghdr messages[kBatch];
    std::memset(messages, 0, sizeof(mmsghdr) * std::size_t(count));
    for (int i = 0; i < count; ++i) {
        iov[i].iov_base = datagrams[i];
        iov[i].iov_len = sizes[i];
        messages[i].msg_hdr.msg_name = &to;
        messages[i].msg_hdr.msg_namelen = sizeof to;
        messages[i].msg_hdr.msg_iov = &iov[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    int done = 0, sent = 0;
    while (done < count) {
        // The call may stop early and reports an error only if its first message fails. If the
        // third of five is refused, it returns 2, then -1, which skips the third, then 2: four are
        // sent.
        const int n = ::sendmmsg(m_fd, messages + done, unsigned(count - done), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // A refused or unreachable receiver costs this one datagram only.
            ++done;
            continue;
        }
        for (int i = done; i < done + n; ++i)
            bytes += sizes[i];
        done += n;
        sent += n;
    }
    return sent;
}
