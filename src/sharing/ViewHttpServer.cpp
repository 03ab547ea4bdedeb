#include "ViewHttpServer.h"

#include <QFile>
#include <QHttpServerRequest>

namespace {

using Status = QHttpServerResponder::StatusCode;

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QByteArray kText = QByteArrayLiteral("text/plain; charset=utf-8");

} // namespace

ViewHttpServer::ViewHttpServer(const ViewAccess &access, Routes routes, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_access(access)
    , m_routes(std::move(routes))
{
}

void ViewHttpServer::answer(QHttpServerResponder &responder, const QByteArray &body,
    const QByteArray &type, QHttpServerResponder::StatusCode status)
{
    responder.write(body,
        { { QByteArrayLiteral("Content-Type"), type },
            { QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store") },
            { QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff") },
            { QByteArrayLiteral("Content-Security-Policy"),
                QByteArrayLiteral("default-src 'self'; img-src 'self' blob:; connect-src 'self'; "
                                  "frame-ancestors 'none'") } },
        status);
}

QByteArray ViewHttpServer::resource(const QString &name)
{
    QFile file(QStringLiteral(":/sharing/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    if (m_routes.answered)
        m_routes.answered(socket);
    const QString path = request.url().path();
    const bool upgrade = isUpgrade(request);
    // Qt HTTP Server 6.4 upgrades a request to a WebSocket when the handler
    // accepts it without answering; one it declines reaches missingHandler.
    if (upgrade)
        return refusal(request) == 0;
    QHttpServerResponder responder = makeResponder(request, socket);
    if (!m_access.allowsHost(request.value(QByteArrayLiteral("host")))) {
        ++m_refused;
        answer(responder,
            messagePage(QStringLiteral("403 Forbidden"),
                QStringLiteral("This view answers to its loopback address only.")),
            kHtml, Status::Forbidden);
        return true;
    }
    if (request.method() != QHttpServerRequest::Method::Get) {
        ++m_refused;
        responder.write(QByteArrayLiteral("only GET is answered here\n"),
            { { QByteArrayLiteral("Content-Type"), kText },
                { QByteArrayLiteral("Allow"), QByteArrayLiteral("GET") } },
            Status::MethodNotAllowed);
        return true;
    }
    // The page's script and style hold nothing worth a token.
    if (path == QLatin1String("/view.js")) {
        answer(responder, resource(QStringLiteral("view.js")),
            QByteArrayLiteral("text/javascript; charset=utf-8"), Status::Ok);
        return true;
    }
    if (path == QLatin1String("/view.css")) {
        answer(responder, resource(QStringLiteral("view.css")),
            QByteArrayLiteral("text/css; charset=utf-8"), Status::Ok);
        return true;
    }
    if (path == QLatin1String(kLivePath) && !upgrade) {
        ++m_refused;
        responder.write(QByteArrayLiteral("the live picture is a WebSocket\n"),
            { { QByteArrayLiteral("Content-Type"), kText },
                { QByteArrayLiteral("Upgrade"), QByteArrayLiteral("websocket") } },
            Status::UpgradeRequired);
        return true;
    }
    const bool known = path == QLatin1String(kLivePath) || path == QLatin1String("/")
        || path == QLatin1String("/status.json") || path == QLatin1String("/snapshot.png");
    if (!known) {
        ++m_refused;
        answer(responder,
            messagePage(QStringLiteral("404 Not Found"),
                QStringLiteral("Nothing here; the live view is at /.")),
            kHtml, Status::NotFound);
        return true;
    }
    if (!m_access.allows(request.url())) {
        ++m_refused;
        answer(responder,
            messagePage(QStringLiteral("403 Forbidden"),
                QStringLiteral("This view needs the right ?token=.")),
            kHtml, Status::Forbidden);
        return true;
    }
    if (path == QLatin1String("/")) {
        if (m_routes.isFull && m_routes.isFull()) {
            answer(responder,
                messagePage(QStringLiteral("All places taken"),
                    QStringLiteral("%1 people are watching already, as many as "
                                   "this viewer serves. Try again later.")
                        .arg(m_routes.maxWatchers)),
                kHtml, Status::ServiceUnavailable);
            return true;
        }
        answer(responder, resource(QStringLiteral("index.html")), kHtml, Status::Ok);
    } else if (path == QLatin1String("/status.json")) {
        answer(responder, m_routes.statusJson ? m_routes.statusJson() : QByteArray("{}"),
            QByteArrayLiteral("application/json"), Status::Ok);
    } else if (m_routes.snapshot) {
        m_routes.snapshot(std::move(responder), socket);
    }
    return true;
}

bool ViewHttpServer::isUpgrade(const QHttpServerRequest &request)
{
    return request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive)
        == 0;
}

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
    if (m_routes.isFull && m_routes.isFull())
        return int(Status::ServiceUnavailable);
    return 0;
}

void ViewHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Only declined WebSocket upgrades come here: every other request is answered.
    ++m_refused;
    QHttpServerResponder responder = makeResponder(request, socket);
    switch (const int status = isUpgrade(request) ? refusal(request) : int(Status::NotFound)) {
    case int(Status::Forbidden):
        answer(responder,
            QByteArrayLiteral("forbidden: wrong or missing token, or another site's page or name\n"), kText,
            Status::Forbidden);
        break;
    case int(Status::ServiceUnavailable):
        answer(responder,
            QStringLiteral("too many watchers (%1); try again later\n")
                .arg(m_routes.maxWatchers)
                .toUtf8(),
            kText, Status::ServiceUnavailable);
        break;
    case int(Status::MethodNotAllowed):
        answer(responder, QByteArrayLiteral("only GET is answered here\n"), kText,
            Status::MethodNotAllowed);
        break;
    default:
        answer(responder, QByteArrayLiteral("not found\n"), kText, Status(status ? status : 404));
        break;
    }
}
