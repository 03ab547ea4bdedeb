#pragma once

#include <QObject>

#include <cstdint>

// Broadcasts the five-byte start/stop datagram to the other stations on the
// network (UDP 9003); it never talks to the sonar.
class UdpCommandSender : public QObject
{
    Q_OBJECT
public:
    static constexpr uint16_t kPort = 9003;

    explicit UdpCommandSender(QObject *parent = nullptr);
    ~UdpCommandSender() override;

    // true when the datagram was sent.
    Q_INVOKABLE bool sendStartStop(bool start);

private:
    int m_socket = -1;
    QString m_targetAddress;
    uint16_t m_targetPort = kPort;
};
