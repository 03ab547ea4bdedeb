#pragma once

#include "datapath/WhileThread.h"
#include "deviceSettingStatus.h"
#include "sdk/CommandProtocol.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

// The reply channel: reads, on the command connection's socket, the answers
// that arrive some time after a command was acknowledged (the version text,
// the five-byte results of compass calibration and pressure zeroing). The
// command layer runs it only while such an answer is awaited, since the
// command operations read their acknowledgements from the same socket.
class TcpReceiver : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr std::size_t kReplyBufferSize = 64;
    static constexpr std::size_t kReceiveBufferSize = 4096;

    TcpReceiver(const QString &address, quint16 port, QObject *parent = nullptr);
    ~TcpReceiver() override;

    // The bytes of one receive on the command connection, as the loop hands
    // them on: results go to the GUI thread as copies, versions are announced.
    void handleReceived(const uint8_t *data, std::size_t length);

signals:
    // A five-byte reply; the pointer addresses the reply buffer, which holds
    // this reply at least until every receiver has returned.
    void sigTcpRec(char *reply);
    void sigStructInfo(deviceSettingStatus status);
    void sigVersionInfo(QString inVersionInfo);

public slots:
    void setSocket(KtForwardSDK::TYPE_SOCKET socket);
    // The socket belongs to the command connection; nothing to close here.
    void disconnectDevice() { }

protected:
    void run() override;

private:
    Q_INVOKABLE void deliverResult(const QByteArray &reply);

    std::atomic<KtForwardSDK::TYPE_SOCKET> m_socket { KtForwardSDK::kInvalidSocket };
    // Written and read in the GUI thread only: the worker hands each reply
    // over as a copy, so a second reply cannot overwrite the first while a
    // receiver still reads it.
    std::unique_ptr<char[]> m_replyBuffer;
    const QByteArray m_address;
    const quint16 m_port;
    std::unique_ptr<uint8_t[]> m_receiveBuffer; // the worker's
};
