/*
 * Answers the plain HTTP requests of the live view and decides which WebSocket upgrades go ahead.
 * An upgrade is only judged in handleRequest; a declined one arrives in missingHandler, which
 * judges it again to choose the answer. Other requests are reported through the taken route, then
 * pass the checks for host, method, path and token. Answers go out through reply, which reports
 * them through the written route; a snapshot is handed to its own route together with the
 * responder.
 */
#include "ViewHttpServer.h"

#include <QFile>
#include <QHttpServerRequest>

namespace {

using Status = QHttpServerResponder::StatusCode;

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kAllow = QByteArrayLiteral("GET, HEAD");

} // namespace

ViewHttpServer::ViewHttpServer(const ViewAccess &access, Routes routes, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_access(access)
    , m_routes(std::move(routes))
{
}

// Writes one whole answer in the order HTTP needs: status line, headers, body. The written route
// is called last, when all of the answer has been handed to the responder.
void ViewHttpServer::reply(QHttpServerResponder &responder, QTcpSocket *socket,
    const QByteArray &body, const QByteArray &type, QHttpServerResponder::StatusCode status,
    Manner manner, const Headers &extra)
{
    responder.writeStatusLine(status);
    // With no-store a browser keeps no copy of a status or picture that soon goes stale, and
    // nosniff holds it to the stated type. The policy limits the page to its own origin, with
    // blob: added for images only.
    responder.writeHeaders({ { QByteArrayLiteral("Content-Type"), type },
        { QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") },
        { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") },
        { QByteArrayLiteral("Content-Security-Policy"),
            QByteArrayLiteral("default-src 'self'; img-src 'self' blob:; connect-src 'self'; "
                              "frame-ancestors 'none'") } });
    for (const auto &[name, value] : extra)
        responder.writeHeader(name, value);
    // A HEAD answer names the length the GET answer would have.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(body.size()));
    // The same flag goes to the written route below, so what the client is told and what the route
    // hears agree.
    if (manner.close)
        responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    responder.writeBody(manner.headOnly ? QByteArray() : body);
    if (m_routes.written)
        m_routes.written(socket, manner.close);
}

// Read while the request is at hand: the snapshot route is given this result and not the request.
// Without a wantsClose route the answer does not ask for a close.
ViewHttpServer::Manner ViewHttpServer::mannerOf(
    const QHttpServerRequest &request, QTcpSocket *socket) const
{
    Manner manner;
    manner.headOnly = request.method() == QHttpServerRequest::Method::Head;
    manner.close = m_routes.wantsClose && m_routes.wantsClose(socket);
    return manner;
}

// Gives an empty array when the resource cannot be opened, which a caller cannot tell from an
// empty file.
QByteArray ViewHttpServer::resource(const QString &name)
{
    QFile file(QStringLiteral(":/sharing/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both texts are escaped, so callers pass plain text, not markup. One arg call fills both places
// in a single pass, so a "%2" within the title would stay as it is.
QByteArray ViewHttpServer::messagePage(const QString &title, const QString &text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body style=\"background:#001d41;color:#ffff00;font-family:"
                          "sans-serif\"><h1>%1</h1><p>%2</p></body></html>\n")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

bool ViewHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // The path comes without the query, so "/?token=abc" still compares equal to "/".
    const QString path = request.url().path();
    const bool upgrade = isUpgrade(request);
    // Qt HTTP Server 6.4 upgrades a request to a WebSocket when the handler
    // accepts it without answering; one it declines reaches missingHandler.
    if (upgrade)
        return refusal(request) == 0;
    // Reported before anything is written, so taken precedes written for the same request. An
    // accepted upgrade has returned above and causes neither call.
    if (m_routes.taken)
        m_routes.taken(socket);
    const Manner manner = mannerOf(request, socket);
    QHttpServerResponder responder = makeResponder(request, socket);
    // Refers to the local responder, so it must not be used once the snapshot route has been given
    // that responder.
    const auto answer = [&](const QByteArray &body, const QByteArray &type, Status status,
                            const Headers &extra = {}) {
        reply(responder, socket, body, type, status, manner, extra);
    };
    // Comes before the path checks, so the script and style are also kept from a request with a
    // foreign host name.
    if (!m_access.allowsHost(request.value(QByteArrayLiteral("host")))) {
        ++m_refused;
        answer(messagePage(QStringLiteral("403 Forbidden"),
                   QStringLiteral("This view answers to its loopback address only.")),
            kHtml, Status::Forbidden);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get
        && request.method() != QHttpServerRequest::Method::Head) {
        ++m_refused;
        answer(QByteArrayLiteral("only GET and HEAD are answered here\n"), kText,
            Status::MethodNotAllowed, { { QByteArrayLiteral("Allow"), kAllow } });
        return true;
    }
    // The page's script and style hold nothing worth a token.
    if (path == QLatin1String("/view.js")) {
        answer(resource(QStringLiteral("view.js")),
            QByteArrayLiteral("text/javascript; charset=utf-8"), Status::Ok);
        return true;
    }
    if (path == QLatin1String("/view.css")) {
        answer(resource(QStringLiteral("view.css")), QByteArrayLiteral("text/css; charset=utf-8"),
            Status::Ok);
        return true;
    }
    // Needs no token, as the answer only says which protocol to use. Status 426 has to name that
    // protocol in an Upgrade header.
    if (path == QLatin1String(kLivePath) && !upgrade) {
        ++m_refused;
        answer(QByteArrayLiteral("the live picture is a WebSocket\n"), kText,
            Status::UpgradeRequired,
            { { QByteArrayLiteral("Upgrade"), QByteArrayLiteral("websocket") } });
        return true;
    }
    // Unknown paths are sorted out before the token is looked at, so they get 404 with or without
    // one.
    const bool known = path == QLatin1String(kLivePath) || path == QLatin1String("/")
        || path == QLatin1String("/status.json") || path == QLatin1String("/snapshot.png");
    if (!known) {
        ++m_refused;
        answer(messagePage(QStringLiteral("404 Not Found"),
                   QStringLiteral("Nothing here; the live view is at /.")),
            kHtml, Status::NotFound);
        return true;
    }
    if (!m_access.allows(request.url())) {
        ++m_refused;
        answer(messagePage(QStringLiteral("403 Forbidden"),
                   QStringLiteral("This view needs the right ?token=.")),
            kHtml, Status::Forbidden);
        return true;
    }
    if (path == QLatin1String("/")) {
        // The same test turns down upgrades in refusal, so a page handed out now could not start
        // watching. This answer is not counted in m_refused.
        if (m_routes.isFull && m_routes.isFull()) {
            answer(messagePage(QStringLiteral("All places taken"),
                       QStringLiteral("%1 people are watching already, as many as "
                                      "this viewer serves. Try again later.")
                           .arg(m_routes.maxWatchers)),
                kHtml, Status::ServiceUnavailable);
            return true;
        }
        answer(resource(QStringLiteral("index.html")), kHtml, Status::Ok);
    } else if (path == QLatin1String("/status.json")) {
        answer(m_routes.statusJson ? m_routes.statusJson() : QByteArray("{}"),
            QByteArrayLiteral("application/json"), Status::Ok);
    } else if (m_routes.snapshot) {
        // The responder moves to the route, which now owes the answer. Since reply is not called
        // here, the written report is left to the route too.
        m_routes.snapshot(std::move(responder), socket, manner);
    }
    return true;
}

// Compares the whole header value without regard to case: "WebSocket" counts, a list such as
// "websocket, h2c" does not, nor does a missing header.
bool ViewHttpServer::isUpgrade(const QHttpServerRequest &request)
{
    return request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive)
        == 0;
}

// Gives the HTTP status to decline an upgrade with, or 0 to let it through. It runs twice for a
// declined upgrade, so it counts nothing itself; missingHandler does that once.
int ViewHttpServer::refusal(const QHttpServerRequest &request) const
{
    if (request.url().path() != QLatin1String(kLivePath))
        return int(Status::NotFound);
    if (request.method() != QHttpServerRequest::Method::Get)
        return int(Status::MethodNotAllowed);
    if (!m_access.allows(request.url())
        || !m_access.allowsHost(request.value(QByteArrayLiteral("host"))))
        return int(Status::Forbidden);
    // A WebSocket is not bound by the browser's same-origin rule: any page
    // the operator opens could watch a view kept to 127.0.0.1. A browser
    // names the page's origin; only the view's own page may connect.
    // (Scripts send no origin and are let in, as they could read it anyway.)
    const QByteArray origin = request.value(QByteArrayLiteral("origin"));
    const QByteArray host = request.value(QByteArrayLiteral("host"));
    if (!origin.isEmpty() && origin != "http://" + host && origin != "https://" + host)
        return int(Status::Forbidden);
    // Checked last, so a client without the right token gets 403 even when the view is full.
    if (m_routes.isFull && m_routes.isFull())
        return int(Status::ServiceUnavailable);
    return 0;
}

void ViewHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Only declined WebSocket upgrades come here: every other request is answered.
    ++m_refused;
    // For a declined upgrade handleRequest returned before its own report, so it is made here,
    // ahead of the answer.
    if (m_routes.taken)
        m_routes.taken(socket);
    // A refused upgrade ends the connection: the client wanted no HTTP.
    Manner manner = mannerOf(request, socket);
    // Set after mannerOf, so it overrides whatever the client asked for.
    manner.close = true;
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto answer = [&](const QByteArray &body, const QByteArray &type, Status status,
                            const Headers &extra = {}) {
        reply(responder, socket, body, type, status, manner, extra);
    };
    // Judged anew, because handleRequest passes on only that it declined, not why.
    switch (const int status = isUpgrade(request) ? refusal(request) : int(Status::NotFound)) {
    case int(Status::Forbidden):
        answer(QByteArrayLiteral(
                   "forbidden: wrong or missing token, or another site's page or name\n"),
            kText, Status::Forbidden);
        break;
    case int(Status::ServiceUnavailable):
        answer(QStringLiteral("too many watchers (%1); try again later\n")
                   .arg(m_routes.maxWatchers)
                   .toUtf8(),
            kText, Status::ServiceUnavailable);
        break;
    case int(Status::MethodNotAllowed):
        answer(QByteArrayLiteral("only GET is answered here\n"), kText, Status::MethodNotAllowed,
            { { QByteArrayLiteral("Allow"), QByteArrayLiteral("GET") } });
        break;
    default:
        // A 0 would mean the second judgement found nothing to refuse. It is no HTTP status, so
        // 404 is sent in its place.
        answer(QByteArrayLiteral("not found\n"), kText, Status(status ? status : 404));
        break;
    }
}
