/*
 * Reads one datagram at a time with recvmsg, so that the kernel's drop total arrives beside the
 * payload as control data. The total is compared with the previous one and the difference goes to
 * the shared health counters. Without a counter object, or when the socket option is refused,
 * receiving goes on and drops are not counted.
 */
#include "KernelDropReader.h"

#include "LinkHealth.h"

#include <netinet/in.h>
#include <sys/uio.h>

#include <cstring>

KernelDropReader::KernelDropReader(int fd, LinkHealth *health)
    : m_fd(fd)
    , m_health(health)
{
    const int on = 1;
    m_enabled = m_health && ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
}

ssize_t KernelDropReader::receive(uint8_t *buffer, std::size_t capacity, uint32_t *sourceAddress)
{
    iovec io { buffer, capacity };
    msghdr message {};
    sockaddr_in from {};
    if (sourceAddress) {
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
    }
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (m_enabled) {
        message.msg_control = m_control;
        message.msg_controllen = sizeof m_control;
    }
    // MSG_TRUNC returns the datagram's real length, so an oversized one is
    // recognised and dropped rather than pushed cut short.
    const ssize_t received = ::recvmsg(m_fd, &message, MSG_TRUNC);
    // A failed read or a sender that is not IPv4 gives 0, so no stale address is left behind.
    if (sourceAddress)
        *sourceAddress = received >= 0 && from.sin_family == AF_INET ? from.sin_addr.s_addr : 0;
    if (received < 0 || !m_enabled || message.msg_controllen == 0)
        return received;
    for (cmsghdr *c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SO_RXQ_OVFL
            || c->cmsg_len < CMSG_LEN(sizeof(uint32_t)))
            continue;
        // Unsigned subtraction carries the count across the wrap: going from 4294967290 to 5 adds
        // 11.
        uint32_t dropped = 0;
        std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
        // A running total that wraps at 2^32.
        if (dropped != m_lastDropped)
            m_health->add(LinkHealth::KernelDrops, uint32_t(dropped - m_lastDropped));
        m_lastDropped = dropped;
    }
    return received;
}
