#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

// The listening socket of the live-view service. The HTTP layer takes every
// connection from it; this class bounds what a visitor can hold: at most
// kMaxConnections open at once, a request at most kMaxRequestBytes, and a
// connection that says nothing for kIdleMs is closed. A request the HTTP
// layer could not read (malformed, or headers too large) gets
// "400 Bad Request" and the connection is closed and freed, instead of being
// left open and forgotten.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 64;
    static constexpr qint64 kMaxRequestBytes = 32 * 1024;
    static constexpr int kIdleMs = 15000;
    static constexpr int kLingerMs = 2000;

    explicit GuardedTcpServer(QObject *parent = nullptr);

    // HTTP connections still open (WebSockets taken over by their server not counted).
    int openConnections() const;
    // The socket's request has been answered: the next may be as large again.
    void requestAnswered(QTcpSocket *socket);
    quint64 refusedConnections() const { return m_refused; }
    quint64 refusedRequests() const { return m_badRequests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void sweep();
    void onReadyRead(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QByteArray &status);

    struct Tracked {
        QPointer<QTcpSocket> socket;
        // Ours, made first: when the HTTP layer drops every connection of
        // the socket, this one goes too, and the sweep notices.
        QMetaObject::Connection readWatch;
        QElapsedTimer idle;
        qint64 requestBytes = 0;
    };
    Tracked *find(QTcpSocket *socket);
    std::vector<Tracked> m_tracked;
    QTimer m_sweep;
    quint64 m_refused = 0;
    quint64 m_badRequests = 0;
};
