#include "ViewWatchers.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

struct ViewWatchers::Watcher {
    std::unique_ptr<QWebSocket> socket;
    QByteArray waitingFrame;
    QByteArray waitingStatus;
    QElapsedTimer heard; // since the last pong or message
    quint64 sent = 0;
    quint64 dropped = 0;
};

namespace {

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
        watcher->socket->abort();
    }
}

void ViewWatchers::turnAway(
    std::unique_ptr<QWebSocket> socket, int closeCode, const QString &reason)
{
    if (socket)
        closeAndForget(std::move(socket), QWebSocketProtocol::CloseCode(closeCode), reason);
}

bool ViewWatchers::add(std::unique_ptr<QWebSocket> socket)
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
    watcher->heard.start();
    Watcher *w = watcher.get();
    connect(s, &QWebSocket::pong, this, [w] { w->heard.restart(); });
    connect(s, &QWebSocket::textMessageReceived, this, [w] { w->heard.restart(); });
    connect(s, &QWebSocket::binaryMessageReceived, this, [w] { w->heard.restart(); });
    connect(s, &QWebSocket::bytesWritten, this, [this, w] { push(*w); });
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
    std::unique_ptr<QWebSocket> gone = std::move((*it)->socket);
    m_watchers.erase(it);
    gone->disconnect(this);
    // Inside the socket's own signal: it is deleted once that has returned.
    gone.release()->deleteLater();
    emit countChanged(count());
}

void ViewWatchers::checkSilence()
{
    std::vector<QWebSocket *> silent;
    for (auto &w : m_watchers) {
        if (w->heard.elapsed() > m_limits.silenceLimitMs)
            silent.push_back(w->socket.get());
        else
            w->socket->ping();
    }
    for (QWebSocket *socket : silent) {
        qDebug().noquote() << "网页观看：" << socket->peerAddress().toString() << "无应答，断开";
        auto it = std::find_if(m_watchers.begin(), m_watchers.end(),
            [socket](const auto &w) { return w->socket.get() == socket; });
        m_droppedByGone += (*it)->dropped;
        std::unique_ptr<QWebSocket> gone = std::move((*it)->socket);
        m_watchers.erase(it);
        gone->disconnect(this);
        // It answers nothing: no closing handshake to wait for.
        gone->abort();
        gone.release()->deleteLater();
    }
    if (!silent.empty())
        emit countChanged(count());
}

void ViewWatchers::closeAll()
{
    std::vector<std::unique_ptr<Watcher>> all = std::move(m_watchers);
    m_watchers.clear();
    for (auto &w : all) {
        w->socket->disconnect(this);
        closeAndForget(std::move(w->socket), QWebSocketProtocol::CloseCodeGoingAway,
            QStringLiteral("the viewer stopped sharing"));
    }
    if (!all.empty())
        emit countChanged(0);
}
