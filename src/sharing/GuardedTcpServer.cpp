#include "GuardedTcpServer.h"

#include <QMetaMethod>

#include <sys/socket.h>

#include <algorithm>
#include <cctype>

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

// A request line or header block that never ends is cut off by the byte bound.
constexpr qsizetype kMaxRequestLine = 8 * 1024;

} // namespace

GuardedTcpServer::GuardedTcpServer(QObject *parent)
    : GuardedTcpServer(Limits(), parent)
{
}

GuardedTcpServer::GuardedTcpServer(const Limits &limits, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
{
    const int shortest
        = std::min({ m_limits.requestDeadlineMs, m_limits.idleMs, m_limits.evictAfterMs });
    m_sweep.setInterval(std::clamp(shortest / 4, 10, 500));
    connect(&m_sweep, &QTimer::timeout, this, &GuardedTcpServer::sweep);
    m_sweep.start();
}

int GuardedTcpServer::openConnections() const
{
    return int(std::count_if(m_tracked.begin(), m_tracked.end(), [](const Tracked &t) {
        return t.socket && (t.readWatch || t.closing)
            && t.socket->state() != QAbstractSocket::UnconnectedState;
    }));
}

qint64 GuardedTcpServer::queuedBytes() const
{
    qint64 total = 0;
    for (const Tracked &t : m_tracked)
        if (t.socket)
            total += t.socket->bytesToWrite();
    return total;
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new GuardedSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    const auto open = [this](auto &&which) {
        return int(std::count_if(m_tracked.begin(), m_tracked.end(), [&](const Tracked &t) {
            return t.socket && t.readWatch && t.socket->state() != QAbstractSocket::UnconnectedState
                && which(t);
        }));
    };
    const int fromPeer = open([&](const Tracked &t) { return t.peer == peer; });
    const int newcomers = open([](const Tracked &t) { return !t.proven; });
    const bool placeFree
        = openConnections() < m_limits.maxConnections && newcomers < m_limits.maxConnections / 2;
    if (fromPeer >= m_limits.maxPerAddress || (!placeFree && !evictOldestNewcomer())) {
        ++m_refused;
        socket->abort();
        delete socket;
        return;
    }
    // What is read ahead of the HTTP layer stays small; the rest waits in
    // the kernel, which holds the client back.
    socket->setReadBufferSize(m_limits.maxRequestBytes + 4096);
    Tracked tracked;
    tracked.socket = socket;
    tracked.peer = peer;
    tracked.opened.start();
    tracked.phaseClock.start();
    tracked.progress.start();
    tracked.readWatch
        = connect(socket, &QIODevice::readyRead, this, [this, socket] { beforeRead(socket); });
    connect(socket, &QIODevice::bytesWritten, this, [this, socket] { wrote(socket); });
    m_tracked.push_back(std::move(tracked));
    // The HTTP layer connects its reader while the connection is handed over.
    addPendingConnection(socket);
    emit newConnection();
    if (Tracked *t = find(socket))
        t->afterRead
            = connect(socket, &QIODevice::readyRead, this, [this, socket] { afterRead(socket); });
}

bool GuardedTcpServer::evictOldestNewcomer()
{
    Tracked *oldest = nullptr;
    for (Tracked &t : m_tracked) {
        if (!t.socket || t.proven || t.socket->state() != QAbstractSocket::ConnectedState
            || t.opened.elapsed() < m_limits.evictAfterMs)
            continue;
        if (!oldest || t.opened.elapsed() > oldest->opened.elapsed())
            oldest = &t;
    }
    if (!oldest)
        return false;
    // Aborted, not closed: it sent no whole request, so no answer is lost.
    // The HTTP layer frees it on disconnected.
    oldest->socket->abort();
    return true;
}

GuardedTcpServer::Tracked *GuardedTcpServer::find(QTcpSocket *socket)
{
    auto it = std::find_if(m_tracked.begin(), m_tracked.end(),
        [socket](const Tracked &t) { return t.socket == socket; });
    return it == m_tracked.end() ? nullptr : &*it;
}

const GuardedTcpServer::Tracked *GuardedTcpServer::find(QTcpSocket *socket) const
{
    return const_cast<GuardedTcpServer *>(this)->find(socket);
}

void GuardedTcpServer::beforeRead(QTcpSocket *socket)
{
    Tracked *t = find(socket);
    if (!t)
        return;
    if (t->phase == Phase::Answering) {
        // One answer in flight: what came meanwhile is kept from the HTTP
        // layer inside a transaction of ours, and given back once the
        // answer is out. The socket's read buffer bounds it.
        if (!t->holding) {
            socket->startTransaction();
            t->holding = true;
        }
        socket->read(socket->bytesAvailable());
        t->availableBefore = 0;
        return;
    }
    if (t->phase == Phase::Waiting) {
        t->phase = Phase::Receiving;
        // The first request's deadline runs from the connection's start.
        if (t->proven)
            t->phaseClock.restart();
        t->requestBytes = 0;
        t->requestHead.clear();
        t->lineSeen = false;
        t->http10 = false;
        t->connectionClose = false;
    }
    noteRequestHead(*t);
    t->availableBefore = socket->bytesAvailable();
    // After the HTTP layer's turn: it drops a connection it cannot parse.
    QMetaObject::invokeMethod(
        this, [this] { sweep(); }, Qt::QueuedConnection);
}

void GuardedTcpServer::noteRequestHead(Tracked &t)
{
    // The HTTP layer hides the request's version and reads every byte it
    // is given: the head is looked at here, before it reads.
    if (t.lineSeen && t.connectionClose)
        return;
    const qint64 room = kMaxRequestLine - t.requestHead.size();
    if (room <= 0)
        return;
    t.requestHead += t.socket->peek(std::min(room, t.socket->bytesAvailable()));
    // Blank lines before a request are allowed and skipped.
    qsizetype start = 0;
    while (start < t.requestHead.size() && std::isspace(uchar(t.requestHead[start])))
        ++start;
    const QByteArray head = t.requestHead.mid(start);
    const qsizetype lineEnd = head.indexOf('\n');
    if (lineEnd < 0)
        return;
    if (!t.lineSeen) {
        t.lineSeen = true;
        t.http10 = head.left(lineEnd).trimmed().endsWith("HTTP/1.0");
    }
    // "Connection: close" (or a list holding it), before the head's end.
    const qsizetype headEnd = head.indexOf("\n\r\n") >= 0 ? head.indexOf("\n\r\n") : head.size();
    for (const QByteArray &line : head.left(headEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "connection")
            continue;
        for (const QByteArray &option : line.mid(colon + 1).split(','))
            if (option.trimmed().toLower() == "close")
                t.connectionClose = true;
    }
}

void GuardedTcpServer::afterRead(QTcpSocket *socket)
{
    Tracked *t = find(socket);
    if (!t || t->phase != Phase::Receiving)
        return;
    // What the HTTP layer took for the request still under way.
    t->requestBytes += std::max<qint64>(0, t->availableBefore - socket->bytesAvailable());
    if (t->requestBytes > m_limits.maxRequestBytes)
        refuse(socket, QByteArrayLiteral("431 Request Header Fields Too Large"));
}

void GuardedTcpServer::requestTaken(QTcpSocket *socket)
{
    Tracked *t = find(socket);
    if (!t)
        return;
    t->phase = Phase::Answering;
    t->proven = true;
    t->written = false;
    t->closeAfter = false;
    t->progress.restart();
}

bool GuardedTcpServer::wantsClose(QTcpSocket *socket) const
{
    const Tracked *t = find(socket);
    return t && (t->http10 || t->connectionClose);
}

void GuardedTcpServer::answerWritten(QTcpSocket *socket, bool closeAfter)
{
    Tracked *t = find(socket);
    if (!t)
        return;
    t->written = true;
    t->closeAfter = closeAfter;
    t->progress.restart();
    if (socket->bytesToWrite() == 0)
        wrote(socket);
}

void GuardedTcpServer::wrote(QTcpSocket *socket)
{
    Tracked *t = find(socket);
    if (!t)
        return;
    t->progress.restart();
    if (t->phase != Phase::Answering || !t->written || socket->bytesToWrite() > 0)
        return;
    if (t->closeAfter) {
        t->closing = true;
        closeGracefully(socket);
        return;
    }
    readNextRequest(*t);
}

void GuardedTcpServer::readNextRequest(Tracked &t)
{
    t.phase = Phase::Waiting;
    t.written = false;
    t.phaseClock.restart();
    QTcpSocket *socket = t.socket;
    if (t.holding) {
        t.holding = false;
        socket->rollbackTransaction();
    }
    // Requests that came while the answer was on its way (or were sent
    // together with the last) are read now: nothing else would tell the
    // HTTP layer that they are there.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(
            socket,
            [this, socket] {
                if (Tracked *again = find(socket); again && again->phase == Phase::Waiting)
                    emit socket->readyRead();
            },
            Qt::QueuedConnection);
}

void GuardedTcpServer::closeGracefully(QTcpSocket *socket)
{
    // Nobody else reads it any more. Only the reading is cut off; the HTTP
    // layer's clean-up on close stays.
    QObject::disconnect(socket, &QIODevice::readyRead, nullptr, nullptr);
    QObject::disconnect(socket, &QIODevice::bytesWritten, this, nullptr);
    if (socket->isTransactionStarted())
        socket->commitTransaction();
    // A close with unread input makes the kernel reset the connection, and
    // the client may lose the answer with it: what still comes is read and
    // dropped, our side is shut once the answer is out, and the client
    // closes (or is cut off after lingerMs).
    connect(socket, &QIODevice::readyRead, socket,
        [socket] { socket->skip(socket->bytesAvailable()); });
    const auto shutIfSent = [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QIODevice::bytesWritten, socket, shutIfSent);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(m_limits.lingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->skip(socket->bytesAvailable());
    shutIfSent();
}

void GuardedTcpServer::refuse(QTcpSocket *socket, const QByteArray &status)
{
    ++m_badRequests;
    if (Tracked *t = find(socket))
        t->closing = true;
    socket->write("HTTP/1.1 " + status
        + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(status.size() + 1) + "\r\n\r\n" + status + "\n");
    closeGracefully(socket);
}

void GuardedTcpServer::sweep()
{
    for (Tracked &t : m_tracked) {
        QTcpSocket *socket = t.socket;
        // A closing one is forgotten when it is deleted.
        if (!socket || t.closing)
            continue;
        if (!t.readWatch) {
            // Our watch is gone: either a WebSocket server took the
            // connection over (and reads it), or the HTTP layer gave up on it.
            if (static_cast<GuardedSocket *>(socket)->isRead()) {
                QObject::disconnect(socket, &QIODevice::bytesWritten, this, nullptr);
                t.socket = nullptr;
            } else if (socket->state() == QAbstractSocket::ConnectedState) {
                refuse(socket, QByteArrayLiteral("400 Bad Request"));
            } else {
                socket->deleteLater();
                t.socket = nullptr;
            }
            continue;
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        const bool firstRequest = !t.proven && t.phase != Phase::Answering;
        if (t.phase == Phase::Receiving || firstRequest) {
            // However slowly it trickles in, a request has this long in all.
            if (t.phaseClock.elapsed() > m_limits.requestDeadlineMs)
                refuse(socket, QByteArrayLiteral("408 Request Timeout"));
        } else if (t.phase == Phase::Waiting) {
            if (t.phaseClock.elapsed() > m_limits.idleMs)
                // Closed by us without the HTTP layer: it frees the socket
                // on disconnected, which disconnectFromHost emits.
                socket->disconnectFromHost();
        } else if (t.written && t.progress.elapsed() > m_limits.idleMs) {
            // Its answer is not taken.
            socket->abort();
        }
    }
    m_tracked.erase(std::remove_if(m_tracked.begin(), m_tracked.end(),
                        [](const Tracked &t) { return !t.socket; }),
        m_tracked.end());
}
