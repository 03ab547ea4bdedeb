#pragma once

// The host side of the head's protocols as the tests need it: a sonar-sim
// process, the UDP search, a blocking command connection and a data socket.
// Written here on purpose, from the wire formats alone.

#include "sdk/CommandProtocol.h"
#include "sdk/packageInfo.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// A running sonar-sim with its merged output.
class SimProcess
{
public:
    // Starts the head with `arguments` and waits until it reports ready.
    bool start(const QStringList &arguments);
    ~SimProcess();
    // Everything the head has written so far.
    QString output();
    // Waits until the output contains `text`.
    bool waitForOutput(const QString &text, int timeoutMs);

private:
    QProcess m_process;
    QString m_output;
};

// A datagram and the address it came from.
struct Datagram
{
    QByteArray bytes;
    QString from;
};

class UdpEndpoint
{
public:
    // Binds to (address, 0); broadcast allowed; a large receive buffer.
    explicit UdpEndpoint(const QString &address);
    ~UdpEndpoint();
    bool ok() const { return m_fd >= 0; }
    uint16_t port() const { return m_port; }
    bool sendTo(const QString &address, uint16_t port, const QByteArray &bytes);
    // Datagrams until `count` arrived or `timeoutMs` passed; keeps their full length.
    std::vector<Datagram> receive(std::size_t count, int timeoutMs);

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

class CommandClient
{
public:
    ~CommandClient();
    bool connectTo(const QString &address, uint16_t port = KtForwardSDK::kCommandPort);
    void close();
    bool send(const QByteArray &frame);
    // What arrives within `timeoutMs` (one read); empty on time-out. `closed`
    // is set when the head closed the connection.
    QByteArray receive(int timeoutMs, bool *closed = nullptr);
    // Exactly `size` bytes, or fewer on time-out.
    QByteArray receiveExactly(std::size_t size, int timeoutMs);
    // Sends a frame and returns the reply that arrives within 500 ms.
    QByteArray command(const QByteArray &frame)
    {
        return send(frame) ? receive(500) : QByteArray();
    }

private:
    int m_fd = -1;
};

// Command frames by parameter form.
namespace Frames {
QByteArray bare(uint8_t code);
QByteArray u8(uint8_t code, uint8_t v);
QByteArray u16(uint8_t code, uint16_t v);
QByteArray u32(uint8_t code, uint32_t v);
QByteArray u64(uint8_t code, uint64_t v);
QByteArray f32(uint8_t code, float v);
QByteArray f32x3(uint8_t code, float a, float b, float c);
QByteArray u8f32(uint8_t code, uint8_t v, float x);
QByteArray aesa(uint8_t code, uint8_t a, uint8_t b);
QByteArray aesaF32(uint8_t code, uint8_t a, float x);
// Code 0: the octets in dotted order are sent reversed.
QByteArray receiveAddress(const QString &dotted, uint16_t port);
QByteArray image(uint8_t code, const QByteArray &file);
// The frame of the right form for `code`, with a harmless value.
QByteArray anyOf(uint8_t code);
} // namespace Frames

inline KtForwardSDK::packageInfo headerOf(const QByteArray &datagram)
{
    KtForwardSDK::packageInfo h{};
    if (datagram.size() >= int(sizeof h))
        std::memcpy(&h, datagram.constData(), sizeof h);
    return h;
}
