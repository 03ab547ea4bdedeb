#pragma once

#include "ViewAccess.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <functional>

// The HTTP side of the live view: one page and its script and style from
// the resources, "/status.json" and "/snapshot.png". Only GET is answered;
// nothing a request says reaches a setting or the sonar. "/live" is the
// WebSocket the page watches through. Qt HTTP Server 6.4 asks the handler
// before it upgrades a request to a WebSocket, so the token and the bound on
// watchers are checked here, before the upgrade, and a refusal is an
// ordinary HTTP answer (403, 503).
class ViewHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr auto kLivePath = "/live";

    struct Routes {
        std::function<bool()> isFull; // every watcher place is taken
        std::function<QByteArray()> statusJson;
        // Answers later (the PNG is made off the GUI thread) or at once.
        std::function<void(QHttpServerResponder &&, QTcpSocket *)> snapshot;
        std::function<void(QTcpSocket *)> answered;
        int maxWatchers = 0;
    };

    ViewHttpServer(const ViewAccess &access, Routes routes, QObject *parent = nullptr);

    quint64 requestsRefused() const { return m_refused; }

    // The fixed headers of every answer: no caching (the picture and facts
    // are live), no guessing of types, and a page that may only load its
    // own files and talk to this server.
    static void answer(QHttpServerResponder &responder, const QByteArray &body,
        const QByteArray &type, QHttpServerResponder::StatusCode status);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static bool isUpgrade(const QHttpServerRequest &request);
    // 0 when a WebSocket upgrade may go ahead, else the HTTP status refusing it.
    int refusal(const QHttpServerRequest &request) const;
    static QByteArray resource(const QString &name);
    static QByteArray messagePage(const QString &title, const QString &text);

    ViewAccess m_access;
    Routes m_routes;
    quint64 m_refused = 0;
};
