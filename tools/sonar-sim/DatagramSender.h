#pragma once

// Sends datagrams from the head's address in batches (one system call per
// batch), which is what lets the head keep up with large frames.

#include <QHostAddress>

#include <cstddef>
#include <cstdint>

class DatagramSender
{
public:
    static constexpr int kBatch = 64;

    DatagramSender() = default;
    ~DatagramSender();
    DatagramSender(const DatagramSender &) = delete;
    DatagramSender &operator=(const DatagramSender &) = delete;

    // Opens a UDP socket bound to (bindAddress, any port); false on failure.
    bool open(const QHostAddress &bindAddress);
    void setDestination(const QHostAddress &host, uint16_t port);
    // Sends up to kBatch datagrams; returns how many the system took and adds
    // their bytes to `bytes`. A datagram the system refuses is skipped.
    int send(uint8_t *const *datagrams, const std::size_t *sizes, int count, uint64_t &bytes);

private:
    int m_fd = -1;
    uint32_t m_host = 0; // network order
    uint16_t m_port = 0; // network order
};
