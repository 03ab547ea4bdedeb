#pragma once

#include "NavTransport.h"

// Listens for datagrams on a UDP port on every interface: a GNSS or an
// autopilot on the vessel's network sends to this computer, to its subnet's
// broadcast address or to 255.255.255.255. Nothing is ever sent back.
class NavUdpTransport : public NavTransport {
public:
    explicit NavUdpTransport(uint16_t port)
        : m_port(port)
    {
    }
    ~NavUdpTransport() override { close(); }

    bool isDatagram() const override { return true; }
    bool open(const std::atomic<bool> &keepGoing, QString &error) override;
    long read(uint8_t *buffer, std::size_t capacity, int timeoutMs) override;
    void close() override;

private:
    const uint16_t m_port;
    int m_fd = -1;
};
