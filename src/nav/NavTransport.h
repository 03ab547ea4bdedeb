#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

struct NavSourceAddress;

// Where a navigation receiver's bytes come from: a UDP port, a TCP
// connection, a serial port. Opened, read and closed on the receiver's
// worker thread only.
class NavTransport {
public:
    virtual ~NavTransport() = default;

    // True when every read is one whole datagram; false for a byte stream.
    virtual bool isDatagram() const = 0;
    // Opens the transport; waits (a connection being made) only while
    // keepGoing is true. False with the reason in `error`.
    virtual bool open(const std::atomic<bool> &keepGoing, QString &error) = 0;
    // Waits up to timeoutMs for bytes: the count read, 0 when none came, or
    // -1 when the link has broken (closed by the far end, the device gone).
    virtual long read(uint8_t *buffer, std::size_t capacity, int timeoutMs) = 0;
    virtual void close() = 0;

    static std::unique_ptr<NavTransport> create(const NavSourceAddress &address);
};
