#pragma once

#include "WhileThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class LinkHealth;
class PacketRing;

// The data receiver: binds a UDP socket to port 5008 or the next free port
// above it and copies every datagram into the packet ring, zero-filled to the
// slot size. Datagrams longer than a slot are dropped.
class UdpReceiver : public QObject, public WhileThread
{
    Q_OBJECT
public:
    static constexpr uint16_t kFirstPort = 5008;

    UdpReceiver(PacketRing &packetRing, const QString &localAddress, QObject *parent = nullptr);
    ~UdpReceiver() override;

    QString localAddress() const { return m_localAddress; }
    // Counters for the datagrams received and refused; set before start().
    void setLinkHealth(LinkHealth *health) { m_health = health; }
    // Datagrams are dropped while *held is true; set before start().
    void setHold(const std::atomic<bool> *held) { m_held = held; }
    // Only datagrams from *source are taken while it is not 0 (see
    // DatagramIntake::setAcceptedSource); set before start().
    void setAcceptedSource(const std::atomic<uint32_t> *source) { m_source = source; }

signals:
    // The bound port as decimal text; emitted once per run from the worker thread.
    void sig_rSonarDataPort(QString a_rSonarData);
    // No socket could be bound to the local address; run() has returned.
    void sig_bindFailed(QString localAddress);

protected:
    void run() override;

private:
    int openSocket(uint16_t &boundPort);

    PacketRing &m_packetRing;
    const QString m_localAddress;
    LinkHealth *m_health = nullptr;
    const std::atomic<bool> *m_held = nullptr;
    const std::atomic<uint32_t> *m_source = nullptr;
};
