#include "ViewWatchers.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>

#ifdef __linux__
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <deque>

struct ViewWatchers::Watcher {
    std::unique_ptr<QWebSocket> socket;
    QPointer<QTcpSocket> tcp; // the connection beneath, for what the peer acknowledged
    QByteArray waitingFrame;
    QByteArray waitingStatus;
    QElapsedTimer heard; // since the watcher last took a frame or answered a ping
    qint64 handedOver = 0; // bytes of the connection given to the kernel
    qint64 acknowledged = 0; // of those, acknowledged by the peer
    std::deque<qint64> frameEnds; // where frames sent and not yet acknowledged end
    std::deque<QByteArray> pings; // our pings not yet answered, newest last
    quint64 sent = 0;
    quint64 dropped = 0;
    quint64 taken = 0;
};

namespace {

// What is remembered of frames and pings still unanswered; older ones are
// forgotten (a later one answers for them).
constexpr std::size_t kMaxFrameEnds = 256;
constexpr std::size_t kMaxPings = 4;
constexpr int kKernelSendBuffer = 64 * 1024;

// Bytes given to the kernel that the peer has not acknowledged yet.
qint64 unacknowledged(const QTcpSocket *tcp)
{
#ifdef __linux__
    int queued = 0;
    if (tcp && tcp->socketDescriptor() >= 0
        && ::ioctl(int(tcp->socketDescriptor()), SIOCOUTQ, &queued) == 0)
        return queued;
#else
    Q_UNUSED(tcp);
#endif
    return 0;
}

// A browser has nothing to say to the service but pongs: its messages are
// kept small, so that nobody can fill the viewer's memory through them.
constexpr qint64 kMaxIncomingBytes = 1024;

// The socket goes when the closing handshake ends, or after this at the latest.
constexpr int kCloseGraceMs = 2000;

void closeAndForget(
    std::unique_ptr<QWebSocket> socket, QWebSocketProtocol::CloseCode code, const QString &reason)
{
    QWebSocket *s = socket.release();
    s->disconnect();
    QObject::connect(s, &QWebSocket::disconnected, s, &QObject::deleteLater);
    s->close(code, reason);
    if (s->state() == QAbstractSocket::UnconnectedState) {
        s->deleteLater();
        return;
    }
    QPointer<QWebSocket> guard(s);
    QTimer::singleShot(kCloseGraceMs, s, [guard] {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
    });
}

} // namespace

ViewWatchers::ViewWatchers(const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
{
    m_pingTimer.setInterval(m_limits.pingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &ViewWatchers::checkSilence);
    m_pingTimer.start();
}

ViewWatchers::~ViewWatchers()
{
    for (auto &watcher : m_watchers) {
        watcher->socket->disconnect(this);
        if (watcher->tcp)
            watcher->tcp->disconnect(this);
        watcher->socket->abort();
    }
}

void ViewWatchers::turnAway(
    std::unique_ptr<QWebSocket> socket, int closeCode, const QString &reason)
{
    if (socket)
        closeAndForget(std::move(socket), QWebSocketProtocol::CloseCode(closeCode), reason);
}

bool ViewWatchers::add(std::unique_ptr<QWebSocket> socket, QTcpSocket *connection)
{
    if (!socket)
        return false;
    if (isFull()) {
        qDebug().noquote() << "网页观看：观看者已满" << m_limits.maxWatchers << "，拒绝"
                           << socket->peerAddress().toString();
        turnAway(std::move(socket), kCloseTryAgainLater,
            QStringLiteral("too many watchers (%1); try again later").arg(m_limits.maxWatchers));
        return false;
    }
    auto watcher = std::make_unique<Watcher>();
    QWebSocket *s = socket.get();
    s->setMaxAllowedIncomingFrameSize(kMaxIncomingBytes);
    s->setMaxAllowedIncomingMessageSize(kMaxIncomingBytes);
    s->setReadBufferSize(kMaxIncomingBytes * 4);
    watcher->socket = std::move(socket);
    watcher->tcp = connection;
    watcher->heard.start();
    Watcher *w = watcher.get();
    // Only the answer to a ping of ours shows the watcher read up to it.
    connect(s, &QWebSocket::pong, this, [w](quint64, const QByteArray &payload) {
        const auto it = std::find(w->pings.begin(), w->pings.end(), payload);
        if (it == w->pings.end())
            return;
        w->pings.erase(w->pings.begin(), it + 1);
        w->heard.restart();
    });
    if (w->tcp) {
        // The kernel's share of a slow watcher's backlog stays small too:
        // it gets fewer frames, not an ever longer delay.
        w->tcp->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kKernelSendBuffer);
        connect(w->tcp, &QIODevice::bytesWritten, this, [this, w](qint64 bytes) {
            w->handedOver += bytes;
            noteTaken(*w);
            push(*w);
        });
        // After the WebSocket's own reading: pongs it owes for a flood of
        // pings pile up unsent when the client does not read.
        connect(w->tcp, &QIODevice::readyRead, this, [this, w] {
            if (w->socket->bytesToWrite() > m_limits.hardQueueBytes)
                QMetaObject::invokeMethod(
                    this,
                    [this, s = QPointer<QWebSocket>(w->socket.get())] {
                        if (s)
                            drop(s, "积压过多");
                    },
                    Qt::QueuedConnection);
        });
    } else {
        connect(s, &QWebSocket::bytesWritten, this, [this, w] { push(*w); });
    }
    connect(s, &QWebSocket::disconnected, this, [this, s] { remove(s); });
    m_watchers.push_back(std::move(watcher));
    emit countChanged(count());
    return true;
}

void ViewWatchers::push(Watcher &w)
{
    // Called after every write the connection completed: what waited goes
    // out once the connection has room again.
    if (w.socket->bytesToWrite() > m_limits.maxQueuedBytes)
        return;
    if (!w.waitingStatus.isEmpty())
        w.socket->sendTextMessage(QString::fromUtf8(std::exchange(w.waitingStatus, QByteArray())));
    if (!w.waitingFrame.isEmpty()) {
        w.socket->sendBinaryMessage(std::exchange(w.waitingFrame, QByteArray()));
        ++w.sent;
        if (w.frameEnds.size() >= kMaxFrameEnds)
            w.frameEnds.pop_front();
        w.frameEnds.push_back(streamEnd(w));
    }
}

qint64 ViewWatchers::streamEnd(const Watcher &w)
{
    return w.handedOver + (w.tcp ? w.tcp->bytesToWrite() : 0);
}

void ViewWatchers::noteTaken(Watcher &w)
{
    // A slow link delays the answer to a ping behind the frames queued
    // before it; the frames it acknowledges show it is there meanwhile.
    // Progress counts while a frame is on its way: pings and status alone
    // would be taken into the buffers of a client that never reads.
    if (w.frameEnds.empty() || !w.tcp)
        return;
    const qint64 acknowledged = w.handedOver - unacknowledged(w.tcp);
    if (acknowledged > w.acknowledged)
        w.heard.restart();
    w.acknowledged = acknowledged;
    while (!w.frameEnds.empty() && w.frameEnds.front() <= acknowledged) {
        w.frameEnds.pop_front();
        ++w.taken;
    }
}

void ViewWatchers::sendFrame(const QByteArray &jpeg)
{
    if (jpeg.isEmpty())
        return;
    for (auto &w : m_watchers) {
        if (!w->waitingFrame.isEmpty())
            ++w->dropped;
        w->waitingFrame = jpeg; // shared, not copied
        push(*w);
    }
}

void ViewWatchers::sendStatus(const QByteArray &json)
{
    for (auto &w : m_watchers) {
        w->waitingStatus = json;
        push(*w);
    }
}

QList<ViewWatchers::Stats> ViewWatchers::stats() const
{
    QList<Stats> all;
    for (const auto &w : m_watchers) {
        Stats s;
        s.peer = w->socket->peerAddress();
        s.peerPort = w->socket->peerPort();
        s.framesSent = w->sent;
        s.framesDropped = w->dropped;
        s.framesTaken = w->taken;
        s.queuedBytes
            = w->socket->bytesToWrite() + w->waitingFrame.size() + w->waitingStatus.size();
        all << s;
    }
    return all;
}

quint64 ViewWatchers::framesDropped() const
{
    quint64 dropped = m_droppedByGone;
    for (const auto &w : m_watchers)
        dropped += w->dropped;
    return dropped;
}

void ViewWatchers::remove(QWebSocket *socket)
{
    auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
        [socket](const auto &w) { return w->socket.get() == socket; });
    if (it == m_watchers.end())
        return;
    m_droppedByGone += (*it)->dropped;
    if ((*it)->tcp)
        (*it)->tcp->disconnect(this);
    std::unique_ptr<QWebSocket> gone = std::move((*it)->socket);
    m_watchers.erase(it);
    gone->disconnect(this);
    // Inside the socket's own signal: it is deleted once that has returned.
    gone.release()->deleteLater();
    emit countChanged(count());
}

void ViewWatchers::drop(QWebSocket *socket, const char *why)
{
    auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
        [socket](const auto &w) { return w->socket.get() == socket; });
    if (it == m_watchers.end())
        return;
    qDebug().noquote() << "网页观看：" << socket->peerAddress().toString() << why << "，断开";
    m_droppedByGone += (*it)->dropped;
    if ((*it)->tcp)
        (*it)->tcp->disconnect(this);
    std::unique_ptr<QWebSocket> gone = std::move((*it)->socket);
    m_watchers.erase(it);
    gone->disconnect(this);
    // It takes nothing: no closing handshake to wait for.
    gone->abort();
    gone.release()->deleteLater();
    emit countChanged(count());
}

void ViewWatchers::checkSilence()
{
    std::vector<QWebSocket *> silent;
    for (auto &w : m_watchers) {
        noteTaken(*w);
        if (w->heard.elapsed() > m_limits.silenceLimitMs) {
            silent.push_back(w->socket.get());
            continue;
        }
        QByteArray payload(8, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(payload.data()), 2);
        if (w->pings.size() >= kMaxPings)
            w->pings.pop_front();
        w->pings.push_back(payload);
        w->socket->ping(payload);
    }
    for (QWebSocket *socket : silent)
        drop(socket, "无应答");
}

void ViewWatchers::closeAll()
{
    std::vector<std::unique_ptr<Watcher>> all = std::move(m_watchers);
    m_watchers.clear();
    for (auto &w : all) {
        w->socket->disconnect(this);
        if (w->tcp)
            w->tcp->disconnect(this);
        closeAndForget(std::move(w->socket), QWebSocketProtocol::CloseCodeGoingAway,
            QStringLiteral("the viewer stopped sharing"));
    }
    if (!all.empty())
        emit countChanged(0);
}
