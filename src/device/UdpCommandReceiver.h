#pragma once

#include <QObject>

class QUdpSocket;

// Listens for the start/stop datagram of other stations and reports it.
class UdpCommandReceiver : public QObject
{
    Q_OBJECT
public:
    explicit UdpCommandReceiver(quint16 port, QObject *parent = nullptr);

    Q_INVOKABLE bool isListening() const;

signals:
    void commandReceived(bool start);

private slots:
    void processPendingDatagrams();

private:
    QUdpSocket *m_socket;
};
