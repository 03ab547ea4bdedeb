#pragma once

#include "NavTransport.h"

// A TCP client to the host and port the user named, for a GNSS or a
// multiplexer that serves its sentences over TCP. Only reads: nothing is
// written to the connection. Keep-alive probes find a far end that went
// away without closing.
class NavTcpTransport : public NavTransport {
public:
    static constexpr int kConnectTimeoutMs = 5000;

    // `host` as the source text has it: a name, an IPv4 address or [IPv6].
    NavTcpTransport(const QString &host, uint16_t port)
        : m_host(host)
        , m_port(port)
    {
    }
    ~NavTcpTransport() override { close(); }

    bool isDatagram() const override { return false; }
    bool open(const std::atomic<bool> &keepGoing, QString &error) override;
    long read(uint8_t *buffer, std::size_t capacity, int timeoutMs) override;
    void close() override;

private:
    int connectTo(const void *address, unsigned length, int family,
        const std::atomic<bool> &keepGoing, QString &error);

    const QString m_host;
    const uint16_t m_port;
    int m_fd = -1;
};
