/*
 * Brings the pictures the window shows to browsers as a JPEG stream, as single PNGs and with a
 * status text. start() builds the watchers, the encoder and the HTTP server, and stop() takes them
 * down. In between, watched frames go from offerFrame() to the encoder and come back through
 * frameEncoded() to the watchers, while a PNG request waits in m_pendingSnapshots until
 * pngEncoded() answers it. Both results arrive as queued calls, possibly after stop(), so the two
 * slots first check that their objects still exist. Status changes only set m_statusDirty, which
 * the timer turns into a message.
 */
#include "ViewService.h"

#include "GuardedTcpServer.h"
#include "ViewHttpServer.h"
#include "ViewStatus.h"
#include "core/InformationCenter.h"

#include <QDebug>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QWebSocket>

// One /snapshot.png request waiting for its picture. whenGone has to be disconnected when the
// entry leaves the list by any way but its own handler: that handler finds entries by address, and
// a later entry could get the same one.
struct ViewService::PendingSnapshot {
    QPointer<QTcpSocket> socket;
    std::unique_ptr<QHttpServerResponder> responder;
    ViewHttpServer::Manner manner;
    QMetaObject::Connection whenGone;
};

namespace {

const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");

} // namespace

ViewService::ViewService(const Settings &settings, InformationCenter *hub, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_access(settings.token)
    , m_hub(hub)
{
    // Set before start(), because ViewHttpServer holds a ViewAccess of its own and would not see a
    // later change here.
    m_access.setLoopbackOnly(settings.endpoint.address.isLoopback());
    if (hub) {
        m_status = std::make_unique<ViewStatus>(*hub);
        // Only a mark, so a burst of changes within one timer interval costs the watchers one
        // message.
        connect(m_status.get(), &ViewStatus::changed, this, [this] { m_statusDirty = true; });
    }
    m_statusTimer.setInterval(kStatusIntervalMs);
    connect(&m_statusTimer, &QTimer::timeout, this, [this] {
        if (m_statusDirty)
            sendStatus();
    });
}

ViewService::~ViewService()
{
    stop();
}

bool ViewService::start(QString *error)
{
    if (isServing())
        return true;
    m_watchers = std::make_unique<ViewWatchers>(m_settings.limits);
    // The status JSON carries the number of watchers, so a change of the count makes it out of
    // date too.
    connect(m_watchers.get(), &ViewWatchers::countChanged, this, [this](int count) {
        m_statusDirty = true;
        emit watcherCountChanged(count);
    });
    m_encoder = std::make_unique<FrameEncoder>();
    // Queued, so that the slots run on this object's thread, where the sockets are used, and not
    // on the encoder's.
    connect(m_encoder.get(), &FrameEncoder::sigJpegReady, this, &ViewService::frameEncoded,
        Qt::QueuedConnection);
    connect(m_encoder.get(), &FrameEncoder::sigPngReady, this, &ViewService::pngEncoded,
        Qt::QueuedConnection);

    ViewHttpServer::Routes routes;
    routes.isFull = [this] { return m_watchers && m_watchers->isFull(); };
    routes.statusJson = [this] { return statusJson(); };
    routes.snapshot
        = [this](QHttpServerResponder &&responder, QTcpSocket *socket,
              ViewHttpServer::Manner manner) { snapshot(std::move(responder), socket, manner); };
    // m_tcp is empty until the server is bound below and empties itself when m_http deletes it, so
    // these three check it on each call.
    routes.taken = [this](QTcpSocket *socket) {
        if (m_tcp)
            m_tcp->requestTaken(socket);
    };
    routes.written = [this](QTcpSocket *socket, bool close) {
        if (m_tcp)
            m_tcp->answerWritten(socket, close);
    };
    routes.wantsClose = [this](QTcpSocket *socket) { return m_tcp && m_tcp->wantsClose(socket); };
    routes.maxWatchers = m_settings.limits.maxWatchers;
    m_http = std::make_unique<ViewHttpServer>(m_access, std::move(routes));
    // Nobody owns it until bind(), so the failure path deletes it by hand, after its error text
    // has been read.
    auto *tcp = new GuardedTcpServer(m_settings.http);
    if (!tcp->listen(m_settings.endpoint.address, m_settings.endpoint.port)) {
        const QString why
            = QStringLiteral("网页观看无法监听 %1：%2")
                  .arg(m_settings.endpoint.url(m_settings.endpoint.port), tcp->errorString());
        qDebug().noquote() << why;
        if (error)
            *error = why;
        delete tcp;
        // Back to the state before the call: isServing() stays false and a later start() builds
        // everything anew.
        m_http.reset();
        m_encoder.reset();
        m_watchers.reset();
        return false;
    }
    m_http->bind(tcp); // takes it as a child
    m_tcp = tcp;
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this,
        &ViewService::takeWebSockets);
    // Started only once the port is ours, so the failure path above has no running encoder to
    // stop.
    m_encoder->start();
    m_statusTimer.start();
    qDebug().noquote() << "网页观看：" << url()
                       << (m_access.hasToken() ? "（需要 ?token=）"
                                               : "（能连到此端口的人都可观看）");
    return true;
}

// m_http marks a running service, so a second call does nothing. The latest picture and the
// offered and sent counts stay for the next start().
void ViewService::stop()
{
    if (!m_http)
        return;
    m_statusTimer.stop();
    // Answers still waiting for their PNG go unanswered; their connections close.
    for (auto &pending : m_pendingSnapshots) {
        QObject::disconnect(pending->whenGone);
        pending->responder.reset();
    }
    m_pendingSnapshots.clear();
    if (m_watchers)
        m_watchers->closeAll();
    m_encoder->stop();
    // Deletes the listening socket as its child, which also empties m_tcp; port() then gives 0.
    m_http.reset();
    m_encoder.reset();
    m_watchers.reset();
    qDebug().noquote() << "网页观看已停止";
}

bool ViewService::isServing() const
{
    return m_http && m_tcp && m_tcp->isListening();
}

quint16 ViewService::port() const
{
    return m_tcp ? m_tcp->serverPort() : 0;
}

QString ViewService::url() const
{
    // Uses the port really bound, which differs from the setting when that is 0 and the system
    // picks one.
    return m_settings.endpoint.url(port());
}

int ViewService::watcherCount() const
{
    return m_watchers ? m_watchers->count() : 0;
}

QList<ViewWatchers::Stats> ViewService::watcherStats() const
{
    return m_watchers ? m_watchers->stats() : QList<ViewWatchers::Stats>();
}

quint64 ViewService::framesEncoded() const
{
    // This count and the skipped one live in the encoder, so they read 0 after stop(), unlike the
    // offered and sent counts.
    return m_encoder ? m_encoder->framesEncoded() : 0;
}

quint64 ViewService::framesSkipped() const
{
    return m_encoder ? m_encoder->framesSkipped() : 0;
}

int ViewService::openHttpConnections() const
{
    return m_tcp ? m_tcp->openConnections() : 0;
}

qint64 ViewService::queuedHttpBytes() const
{
    return m_tcp ? m_tcp->queuedBytes() : 0;
}

bool ViewService::hasRoomFor(qint64 bytes) const
{
    // The bound itself still fits: with a limit of 8000 bytes and 7500 queued, 500 more pass and
    // 501 do not. Asking for 0 bytes tests whether the limit is already exceeded.
    return m_tcp && m_tcp->queuedBytes() + bytes <= m_settings.http.maxQueuedBytes;
}

void ViewService::offerFrame(const QImage &frame)
{
    // A null image leaves the last good picture in place for snapshots and newcomers.
    if (frame.isNull())
        return;
    m_latest = frame; // shared, not copied
    ++m_framesOffered;
    // Nobody watches: nothing to encode.
    if (m_encoder && m_watchers && m_watchers->count() > 0)
        m_encoder->offer(frame);
}

void ViewService::frameEncoded()
{
    if (!m_encoder || !m_watchers)
        return;
    // Nothing to take and an empty JPEG are treated alike: no frame goes out.
    const QByteArray jpeg = m_encoder->takeJpeg().value_or(QByteArray());
    if (jpeg.isEmpty())
        return;
    // Counts one per watcher, so a JPEG for three watchers adds 3, even if a slow one has it
    // replaced before it is written.
    m_framesSent += quint64(m_watchers->count());
    m_watchers->sendFrame(jpeg);
}

void ViewService::takeWebSockets()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            break;
        // Path, token and the bound were checked before the upgrade (ViewHttpServer).
        QWebSocket *s = socket.get();
        // The WebSocket keeps the connection it was upgraded from, which
        // stays the listening socket's child.
        QTcpSocket *connection = nullptr;
        // Ports and peer address together pick out the connection. Without a match it stays null,
        // and the watcher is paced by the WebSocket's own bytesWritten instead.
        if (m_tcp)
            for (QTcpSocket *candidate : m_tcp->findChildren<QTcpSocket *>())
                if (candidate->peerPort() == s->peerPort()
                    && candidate->localPort() == s->localPort()
                    && candidate->peerAddress() == s->peerAddress())
                    connection = candidate;
        // The bound is checked again here: with one place left, two upgrades may pass before
        // either is added. After false the socket has been given away, so s must not be used.
        if (!m_watchers->add(std::move(socket), connection))
            continue;
        // The newcomer sees the facts and the picture at once, not at the next change.
        s->sendTextMessage(QString::fromUtf8(statusJson()));
        // The JPEG made from this goes to every watcher, so the others get the same picture once
        // more.
        if (!m_latest.isNull())
            m_encoder->offer(m_latest);
    }
}

void ViewService::snapshot(
    QHttpServerResponder &&responder, QTcpSocket *socket, ViewHttpServer::Manner manner)
{
    if (m_latest.isNull()) {
        m_http->reply(responder, socket, QByteArrayLiteral("no picture yet\n"), kText,
            QHttpServerResponder::StatusCode::ServiceUnavailable, manner);
        return;
    }
    // The answers not yet sent are bounded all together: when they fill
    // the bound, a picture is refused rather than queued.
    if (!hasRoomFor(0)) {
        m_http->reply(responder, socket, QByteArrayLiteral("busy; try again shortly\n"), kText,
            QHttpServerResponder::StatusCode::ServiceUnavailable, manner,
            { { QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1") } });
        return;
    }
    auto pending = std::make_unique<PendingSnapshot>();
    pending->socket = socket;
    pending->responder = std::make_unique<QHttpServerResponder>(std::move(responder));
    pending->manner = manner;
    // Used in the handler only for comparison and never dereferenced, so it does no harm if the
    // entry is gone.
    PendingSnapshot *p = pending.get();
    // A client that leaves before its picture is ready: its answer is
    // dropped while the connection still exists.
    pending->whenGone = connect(socket, &QAbstractSocket::disconnected, this, [this, p] {
        auto it = std::find_if(m_pendingSnapshots.begin(), m_pendingSnapshots.end(),
            [p](const auto &q) { return q.get() == p; });
        if (it != m_pendingSnapshots.end())
            m_pendingSnapshots.erase(it);
    });
    m_pendingSnapshots.push_back(std::move(pending));
    m_encoder->requestPng(m_latest);
}

void ViewService::pngEncoded()
{
    if (!m_encoder || !m_http)
        return;
    // Taken already by an earlier call: the waiting answers get the next one.
    const std::optional<QByteArray> taken = m_encoder->takePng();
    if (!taken)
        return;
    const QByteArray &png = *taken;
    // One PNG answers every request waiting now. The list is moved out first, so that a disconnect
    // during the replies cannot change it under the loop.
    std::vector<std::unique_ptr<PendingSnapshot>> ready = std::move(m_pendingSnapshots);
    m_pendingSnapshots.clear();
    for (auto &pending : ready) {
        QObject::disconnect(pending->whenGone);
        QTcpSocket *socket = pending->socket;
        if (!socket || socket->state() != QAbstractSocket::ConnectedState)
            continue;
        QHttpServerResponder &responder = *pending->responder;
        // Room is checked again for each answer, as the ones just written may have used it up. A
        // HEAD answer has no body and skips the check.
        if (png.isEmpty())
            m_http->reply(responder, socket, QByteArrayLiteral("no picture\n"), kText,
                QHttpServerResponder::StatusCode::InternalServerError, pending->manner);
        else if (!pending->manner.headOnly && !hasRoomFor(png.size()))
            m_http->reply(responder, socket, QByteArrayLiteral("busy; try again shortly\n"), kText,
                QHttpServerResponder::StatusCode::ServiceUnavailable, pending->manner,
                { { QByteArrayLiteral("Retry-After"), QByteArrayLiteral("1") } });
        else
            m_http->reply(responder, socket, png, QByteArrayLiteral("image/png"),
                QHttpServerResponder::StatusCode::Ok, pending->manner);
    }
}

void ViewService::sendStatus()
{
    // Cleared even with nobody watching: a newcomer is sent the current facts when it is added.
    m_statusDirty = false;
    if (!m_watchers || m_watchers->count() == 0)
        return;
    m_watchers->sendStatus(statusJson());
}

QByteArray ViewService::statusJson() const
{
    // Without a hub the result is just the count, such as {"watchers":0}.
    QJsonObject facts = m_status ? m_status->facts() : QJsonObject();
    facts[QStringLiteral("watchers")] = watcherCount();
    return QJsonDocument(facts).toJson(QJsonDocument::Compact);
}
