#include "GuardedTcpServer.h"

#include <QMetaMethod>

#include <sys/socket.h>

#include <algorithm>

namespace {

// Tells whether anyone still reads the socket: the HTTP layer disconnects
// from a connection it could not parse and no longer looks after it.
class GuardedSocket : public QTcpSocket {
public:
    using QTcpSocket::QTcpSocket;
    bool isRead() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&QIODevice::readyRead));
    }
};

} // namespace

GuardedTcpServer::GuardedTcpServer(QObject *parent)
    : QTcpServer(parent)
{
    m_sweep.setInterval(500);
    connect(&m_sweep, &QTimer::timeout, this, &GuardedTcpServer::sweep);
    m_sweep.start();
}

int GuardedTcpServer::openConnections() const
{
    return int(std::count_if(m_tracked.begin(), m_tracked.end(), [](const Tracked &t) {
        return t.socket && t.socket->state() != QAbstractSocket::UnconnectedState;
    }));
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new GuardedSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (openConnections() >= kMaxConnections) {
        ++m_refused;
        socket->abort();
        delete socket;
        return;
    }
    Tracked tracked;
    tracked.socket = socket;
    tracked.idle.start();
    tracked.readWatch
        = connect(socket, &QIODevice::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QIODevice::bytesWritten, this, [this, socket] {
        if (Tracked *t = find(socket))
            t->idle.restart();
    });
    m_tracked.push_back(std::move(tracked));
    addPendingConnection(socket);
    emit newConnection();
}

GuardedTcpServer::Tracked *GuardedTcpServer::find(QTcpSocket *socket)
{
    auto it = std::find_if(m_tracked.begin(), m_tracked.end(),
        [socket](const Tracked &t) { return t.socket == socket; });
    return it == m_tracked.end() ? nullptr : &*it;
}

void GuardedTcpServer::onReadyRead(QTcpSocket *socket)
{
    Tracked *t = find(socket);
    if (!t)
        return;
    t->idle.restart();
    // Runs before the HTTP layer reads: what is waiting is what came in.
    t->requestBytes += socket->bytesAvailable();
    if (t->requestBytes > kMaxRequestBytes) {
        refuse(socket, QByteArrayLiteral("431 Request Header Fields Too Large"));
        return;
    }
    // After the HTTP layer has had its turn.
    QMetaObject::invokeMethod(
        this, [this] { sweep(); }, Qt::QueuedConnection);
}

void GuardedTcpServer::requestAnswered(QTcpSocket *socket)
{
    if (Tracked *t = find(socket))
        t->requestBytes = 0;
}

void GuardedTcpServer::refuse(QTcpSocket *socket, const QByteArray &status)
{
    ++m_badRequests;
    if (Tracked *t = find(socket))
        QObject::disconnect(t->readWatch);
    // Nobody else reads it any more: the answer is ours. Only the reading is
    // cut off; the HTTP layer's clean-up on close stays.
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    const QByteArray answer = "HTTP/1.1 " + status
        + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(status.size() + 1) + "\r\n\r\n" + status + "\n";
    // A close with unread input makes the kernel reset the connection, and
    // the client may lose the answer with it: what still comes is read and
    // dropped, our side is shut once the answer is out, and the client
    // closes (or is cut off after kLingerMs).
    connect(socket, &QIODevice::readyRead, socket,
        [socket] { socket->skip(socket->bytesAvailable()); });
    connect(socket, &QIODevice::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->skip(socket->bytesAvailable());
    socket->write(answer);
}

void GuardedTcpServer::sweep()
{
    for (Tracked &t : m_tracked) {
        QTcpSocket *socket = t.socket;
        if (!socket)
            continue;
        if (!t.readWatch) {
            // Our watch is gone: either a WebSocket server took the
            // connection over (and reads it), or the HTTP layer gave up on it.
            if (static_cast<GuardedSocket *>(socket)->isRead()) {
                t.socket = nullptr;
            } else if (socket->state() == QAbstractSocket::ConnectedState) {
                refuse(socket, QByteArrayLiteral("400 Bad Request"));
                t.socket = nullptr;
            } else {
                socket->deleteLater();
                t.socket = nullptr;
            }
            continue;
        }
        if (t.idle.elapsed() > kIdleMs && socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
            // Closed by us without the HTTP layer: it frees the socket on
            // disconnected, which disconnectFromHost emits.
        }
    }
    m_tracked.erase(std::remove_if(m_tracked.begin(), m_tracked.end(),
                        [](const Tracked &t) { return !t.socket; }),
        m_tracked.end());
}
