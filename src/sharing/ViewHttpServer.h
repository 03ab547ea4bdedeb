#pragma once

#include "ViewAccess.h"

#include <QAbstractHttpServer>
#include <QHttpServerResponder>

#include <QList>
#include <QPair>

#include <functional>

// The HTTP side of the live view: one page and its script and style from
// the resources, "/status.json" and "/snapshot.png". Only GET and HEAD are
// answered (HEAD with the headers alone); nothing a request says reaches a
// setting or the sonar. "/live" is the
// WebSocket the page watches through. Qt HTTP Server 6.4 asks the handler
// before it upgrades a request to a WebSocket, so the token and the bound on
// watchers are checked here, before the upgrade, and a refusal is an
// ordinary HTTP answer (403, 503).
class ViewHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr auto kLivePath = "/live";

    // How a request wants its answer.
    struct Manner {
        bool headOnly = false; // HEAD: the headers of the GET answer, no body
        bool close = false; // the connection closes after the answer
    };
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Routes {
        std::function<bool()> isFull; // every watcher place is taken
        std::function<QByteArray()> statusJson;
        // Answers later (the PNG is made off the GUI thread) or at once, with reply().
        std::function<void(QHttpServerResponder &&, QTcpSocket *, Manner)> snapshot;
        // A whole request was taken from the socket; its answer comes next.
        std::function<void(QTcpSocket *)> taken;
        // The answer is written (close: the connection goes once it is sent).
        std::function<void(QTcpSocket *, bool close)> written;
        // The request asked for the connection to close after its answer.
        std::function<bool(QTcpSocket *)> wantsClose;
        int maxWatchers = 0;
    };

    ViewHttpServer(const ViewAccess &access, Routes routes, QObject *parent = nullptr);

    quint64 requestsRefused() const { return m_refused; }

    // Writes an answer with the fixed headers of every answer: no caching
    // (the picture and facts are live), no guessing of types, and a page
    // that may only load its own files and talk to this server.
    void reply(QHttpServerResponder &responder, QTcpSocket *socket, const QByteArray &body,
        const QByteArray &type, QHttpServerResponder::StatusCode status, Manner manner,
        const Headers &extra = {});

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static bool isUpgrade(const QHttpServerRequest &request);
    Manner mannerOf(const QHttpServerRequest &request, QTcpSocket *socket) const;
    // 0 when a WebSocket upgrade may go ahead, else the HTTP status refusing it.
    int refusal(const QHttpServerRequest &request) const;
    static QByteArray resource(const QString &name);
    static QByteArray messagePage(const QString &title, const QString &text);

    ViewAccess m_access;
    Routes m_routes;
    quint64 m_refused = 0;
};
