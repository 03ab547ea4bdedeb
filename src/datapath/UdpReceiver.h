#pragma once

#include "WhileThread.h"

#include <QObject>
#include <QString>

#include <cstdint>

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

signals:
    // The bound port as decimal text; emitted once per run from the worker thread.
    void sig_rSonarDataPort(QString a_rSonarData);

protected:
    void run() override;

private:
    int openSocket(uint16_t &boundPort);

    PacketRing &m_packetRing;
    const QString m_localAddress;
};
