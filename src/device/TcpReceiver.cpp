#include "TcpReceiver.h"

#include "DeviceReply.h"

#include <QDebug>
#include <QMetaObject>

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

using KtForwardSDK::kInvalidSocket;
using KtForwardSDK::TYPE_SOCKET;

namespace {
// The loop waits in short slices so that stop() returns quickly.
constexpr int kWaitSliceMs = 50;
} // namespace

TcpReceiver::TcpReceiver(const QString &address, quint16 port, QObject *parent)
    : QObject(parent)
    , WhileThread("vv-replies")
    , m_replyBuffer(new char[kReplyBufferSize]())
    , m_address(address.toLatin1())
    , m_port(port)
    , m_receiveBuffer(new uint8_t[kReceiveBufferSize]())
{
}

TcpReceiver::~TcpReceiver()
{
    stop();
}

void TcpReceiver::setSocket(TYPE_SOCKET socket)
{
    m_socket.store(socket);
}

void TcpReceiver::run()
{
    while (m_runFlag.load()) {
        const TYPE_SOCKET socket = m_socket.load();
        if (socket == kInvalidSocket) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
            continue;
        }
        const int fd = int(socket);
        pollfd p { fd, POLLIN, 0 };
        const int ready = ::poll(&p, 1, kWaitSliceMs);
        if (ready == 0 || (ready < 0 && errno == EINTR))
            continue;
        std::memset(m_receiveBuffer.get(), 0, kReceiveBufferSize);
        const ssize_t received
            = ready > 0 ? ::recv(fd, m_receiveBuffer.get(), kReceiveBufferSize, MSG_DONTWAIT) : -1;
        if (received <= 0) {
            // A closed connection or a bad handle would return at once on
            // every pass; pause instead of spinning until the command layer
            // stops the loop.
            if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSliceMs));
            continue;
        }
        handleReceived(m_receiveBuffer.get(), std::size_t(received));
    }
}

void TcpReceiver::handleReceived(const uint8_t *data, std::size_t length)
{
    const DeviceReply reply = parseDeviceReply(data, length);
    switch (reply.kind) {
    case DeviceReply::Ignored:
        return;
    case DeviceReply::Result: {
        const QByteArray copy(reinterpret_cast<const char *>(data), int(kDeviceResultLength));
        // Queued by name: the event carries its own copy of the argument and
        // shares nothing with this thread once posted.
        QMetaObject::invokeMethod(this, "deliverResult", Qt::QueuedConnection, Q_ARG(QByteArray, copy));
        return;
    }
    case DeviceReply::Version:
    case DeviceReply::Other:
        qDebug().noquote() << "接收到的其他信息"
                           << QString::fromUtf8(
                                  reinterpret_cast<const char *>(data), qsizetype(length));
        if (reply.kind == DeviceReply::Version)
            emit sigVersionInfo(
                QString::fromUtf8(reinterpret_cast<const char *>(data) + reply.textOffset,
                    qsizetype(reply.textLength)));
        return;
    }
}

// Runs in the GUI thread, so the buffer is not written again before the
// receivers of this reply, connected directly, have returned.
void TcpReceiver::deliverResult(const QByteArray &reply)
{
    std::memcpy(m_replyBuffer.get(), reply.constData(), kDeviceResultLength);
    emit sigTcpRec(m_replyBuffer.get());
}
