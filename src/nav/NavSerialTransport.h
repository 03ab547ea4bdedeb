#pragma once

#include "NavTransport.h"

#include <memory>

class QSerialPort;

// A serial port at the rate given, 8 data bits, no parity, one stop bit, as
// NMEA 0183 talkers send. Read only.
class NavSerialTransport : public NavTransport {
public:
    NavSerialTransport(const QString &device, int baud);
    ~NavSerialTransport() override;

    bool isDatagram() const override { return false; }
    bool open(const std::atomic<bool> &keepGoing, QString &error) override;
    long read(uint8_t *buffer, std::size_t capacity, int timeoutMs) override;
    void close() override;

private:
    const QString m_device;
    const int m_baud;
    // Made in open(), on the thread that reads it.
    std::unique_ptr<QSerialPort> m_port;
};
