#pragma once

#include "FrameEncoder.h"
#include "GuardedTcpServer.h"
#include "ServeViewEndpoint.h"
#include "ViewAccess.h"
#include "ViewHttpServer.h"
#include "ViewWatchers.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class InformationCenter;
class QHttpServerResponder;
class QTcpSocket;
class ViewStatus;

// The live picture for any browser that reaches the viewer: an HTTP page
// and a WebSocket feed of the display's finished frames, read-only. It is
// given each frame the window shows (offerFrame, GUI thread); the encoder
// thread makes one JPEG of it for every watcher, and only while someone
// watches. Status facts go to the watchers at most kStatusIntervalMs apart.
class ViewService : public QObject {
    Q_OBJECT
public:
    static constexpr int kStatusIntervalMs = 250;

    struct Settings {
        ServeViewEndpoint endpoint;
        QByteArray token; // empty: anyone who reaches the port may watch
        ViewWatchers::Limits limits;
        GuardedTcpServer::Limits http; // what one HTTP client may hold, and all of them
    };

    // hub may be null (tests): the facts are then empty.
    ViewService(const Settings &settings, InformationCenter *hub, QObject *parent = nullptr);
    ~ViewService() override;

    // Listens; false with the reason in *error when the address cannot be
    // bound. Logs the address to open.
    bool start(QString *error = nullptr);
    void stop();
    bool isServing() const;
    quint16 port() const;
    QString url() const;

    // GUI thread: the picture the window shows now.
    void offerFrame(const QImage &frame);

    int watcherCount() const;
    QList<ViewWatchers::Stats> watcherStats() const;
    quint64 framesOffered() const { return m_framesOffered; }
    quint64 framesEncoded() const;
    // Frames offered to the encoder that a newer one replaced before they
    // reached the watchers.
    quint64 framesSkipped() const;
    quint64 framesSent() const { return m_framesSent; }
    int openHttpConnections() const;
    // Unsent bytes of every HTTP answer together.
    qint64 queuedHttpBytes() const;
    // The status box's facts and the number of watchers, as JSON.
    QByteArray statusJson() const;

signals:
    void watcherCountChanged(int count);

private:
    void takeWebSockets();
    void frameEncoded();
    void pngEncoded();
    void snapshot(
        QHttpServerResponder &&responder, QTcpSocket *socket, ViewHttpServer::Manner manner);
    bool hasRoomFor(qint64 bytes) const;
    void sendStatus();

    Settings m_settings;
    ViewAccess m_access;
    QPointer<InformationCenter> m_hub;
    std::unique_ptr<ViewStatus> m_status;
    std::unique_ptr<ViewWatchers> m_watchers;
    std::unique_ptr<FrameEncoder> m_encoder;
    std::unique_ptr<ViewHttpServer> m_http;
    QPointer<GuardedTcpServer> m_tcp; // owned by m_http
    QImage m_latest;
    quint64 m_framesOffered = 0;
    quint64 m_framesSent = 0;
    QTimer m_statusTimer;
    bool m_statusDirty = false;

    struct PendingSnapshot;
    std::vector<std::unique_ptr<PendingSnapshot>> m_pendingSnapshots;
};
