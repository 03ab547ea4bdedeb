#pragma once

#include "datapath/WhileThread.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The discovery worker: sends the search request from a socket bound to each
// local IPv4 address and delivers every valid answer. The GUI thread rebinds
// and sends; the worker receives. The socket list is shared under one mutex,
// held only for non-blocking socket calls, so the GUI thread never waits on
// the network.
class UdpSerchDev : public QObject, public WhileThread
{
    Q_OBJECT
public:
    static constexpr uint16_t kSearchPort = 9001;

    explicit UdpSerchDev(QObject *parent = nullptr);
    ~UdpSerchDev() override;

    // Whether a datagram is a sonar's answer: it starts with 0xA0, or with 0x00 'V' 'T'.
    static bool isSearchAnswer(const uint8_t *data, std::size_t size);
    // The 12-byte request: "VTSearching" and a NUL.
    static QByteArray searchRequest();

    void f_bindHostIps(const QStringList &hostIps);
    void f_sendSearching(bool targeted, const QString &address);
    int interfaceSocketCount() const;

signals:
    void sigDeviceData(QByteArray inDevMsg, QString inDevIp, QString inHostIp);

protected:
    void run() override;

private:
    struct InterfaceSocket
    {
        int fd;
        QString localAddress;
        uint16_t localPort;
    };
    static int makeSocket();
    void closeInterfaceSockets();
    // Receives what one socket has waiting, without blocking; true if an answer came.
    bool receiveFrom(int fd, const QString &localAddress, uint16_t localPort, bool logIt);

    int m_mainSocket = -1;
    QString m_destination;
    mutable std::mutex m_socketsLock;
    std::vector<InterfaceSocket> m_interfaceSockets;
    QString m_senderAddress;
};
