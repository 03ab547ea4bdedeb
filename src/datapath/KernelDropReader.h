#pragma once

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

class LinkHealth;

// Receives datagrams from a UDP socket and counts the datagrams the kernel
// dropped because the socket's buffer was full: with SO_RXQ_OVFL on, every
// datagram carries the socket's running drop total as it stood when the
// datagram was queued.
class KernelDropReader {
public:
    // Turns SO_RXQ_OVFL on for fd; health, when given, receives the drops.
    KernelDropReader(int fd, LinkHealth *health);

    // One datagram into buffer; returns its real length (MSG_TRUNC), or -1.
    // sourceAddress, when given, gets the sender's IPv4 address (network order).
    ssize_t receive(uint8_t *buffer, std::size_t capacity, uint32_t *sourceAddress = nullptr);

private:
    const int m_fd;
    LinkHealth *const m_health;
    bool m_enabled = false;
    uint32_t m_lastDropped = 0;
    alignas(cmsghdr) uint8_t m_control[CMSG_SPACE(sizeof(uint32_t))];
};
