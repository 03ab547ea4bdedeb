#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <vector>

// The listening socket of the live-view service. The HTTP layer takes every
// connection from it; this class bounds what a visitor can hold:
//  - at most maxConnections open at once, maxPerAddress from one address,
//    and at most half of them still without a first answered request (a
//    newcomer takes the place of the oldest such one that has had
//    evictAfterMs to send its request);
//  - a request at most maxRequestBytes, arrived within requestDeadlineMs of
//    its first byte (of the connection, for the first request), however
//    slowly it trickles in; a connection silent for idleMs between requests,
//    or taking none of its answer for idleMs, is closed;
//  - one answer in flight per connection: while an answer waits to be
//    written or sent, the connection's further requests stay unread (in the
//    socket and the kernel, which slows the client down), so a client that
//    pipelines requests and never reads holds one answer, not thousands;
//  - what all connections' unsent answers hold together (queuedBytes) is
//    for the service to keep under maxQueuedBytes.
// A request the HTTP layer could not read (malformed, or headers too large)
// gets "400 Bad Request" or "431" and the connection is closed and freed.
// "Connection: close" and HTTP/1.0 requests get their answer, then the
// connection is closed.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    struct Limits {
        int maxConnections = 64;
        int maxPerAddress = 8;
        qint64 maxRequestBytes = 32 * 1024;
        qint64 maxQueuedBytes = 32 * 1024 * 1024;
        int requestDeadlineMs = 10000;
        int idleMs = 15000;
        int evictAfterMs = 2000;
        int lingerMs = 2000;
    };

    explicit GuardedTcpServer(QObject *parent = nullptr);
    explicit GuardedTcpServer(const Limits &limits, QObject *parent = nullptr);

    const Limits &limits() const { return m_limits; }
    // HTTP connections still open (WebSockets taken over by their server not counted).
    int openConnections() const;
    // Unsent answer bytes of every HTTP connection together.
    qint64 queuedBytes() const;
    // The HTTP layer has a whole request from the socket; it is answered next.
    void requestTaken(QTcpSocket *socket);
    // The answer is written to the socket: once it is sent, the next request
    // is read, or the connection closed when closeAfter.
    void answerWritten(QTcpSocket *socket, bool closeAfter);
    // The request under way on the socket asked for the connection to close
    // after its answer (HTTP/1.0, or "Connection: close").
    bool wantsClose(QTcpSocket *socket) const;

    quint64 refusedConnections() const { return m_refused; }
    quint64 refusedRequests() const { return m_badRequests; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    enum class Phase { Waiting, Receiving, Answering };
    struct Tracked {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        // Ours, made first: when the HTTP layer drops every connection of
        // the socket, this one goes too, and the sweep notices.
        QMetaObject::Connection readWatch;
        QMetaObject::Connection afterRead; // made after the HTTP layer's
        Phase phase = Phase::Waiting;
        bool proven = false; // a request of it has been answered
        bool holding = false; // our transaction keeps its input from the HTTP layer
        bool written = false; // the answer is in the socket
        bool closeAfter = false;
        bool closing = false; // its answer is out and it is being closed
        bool http10 = false;
        bool connectionClose = false;
        bool lineSeen = false;
        QByteArray requestHead; // the start of the request under way, for its first line
        qint64 availableBefore = 0;
        qint64 requestBytes = 0;
        QElapsedTimer opened;
        QElapsedTimer phaseClock; // since the phase began (the request's first byte)
        QElapsedTimer progress; // since the client last took answer bytes
    };

    void sweep();
    void beforeRead(QTcpSocket *socket);
    void afterRead(QTcpSocket *socket);
    void wrote(QTcpSocket *socket);
    void readNextRequest(Tracked &t);
    void noteRequestHead(Tracked &t);
    void refuse(QTcpSocket *socket, const QByteArray &status);
    void closeGracefully(QTcpSocket *socket);
    bool evictOldestNewcomer();
    Tracked *find(QTcpSocket *socket);
    const Tracked *find(QTcpSocket *socket) const;

    Limits m_limits;
    std::vector<Tracked> m_tracked;
    QTimer m_sweep;
    quint64 m_refused = 0;
    quint64 m_badRequests = 0;
};
