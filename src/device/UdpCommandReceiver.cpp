/*
 * Receives start/stop datagrams on a shared UDP port and passes each one on as a signal. A failed
 * bind leaves the object alive but deaf, which isListening() shows.
 */
#include "UdpCommandReceiver.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>

UdpCommandReceiver::UdpCommandReceiver(quint16 port, QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    if (m_socket->bind(QHostAddress::AnyIPv4, port,
                       QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        connect(m_socket, &QUdpSocket::readyRead, this, &UdpCommandReceiver::processPendingDatagrams);
        qDebug() << "UDP命令接收器已启动，端口：" << port;
    } else {
        qWarning() << "绑定UDP端口失败：" << port;
    }
}

bool UdpCommandReceiver::isListening() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

void UdpCommandReceiver::processPendingDatagrams()
{
    while (m_socket->hasPendingDatagrams()) {
        const QByteArray bytes = m_socket->receiveDatagram().data();
        // The size check guards at(4). A fifth byte of 1 means start, any other value means stop,
        // and further bytes are ignored.
        if (bytes.size() > 4 && bytes.startsWith(QByteArrayLiteral("CMD\x04")))
            emit commandReceived(bytes.at(4) == 1);
    }
}
