#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <memory>
#include <vector>

// The browsers watching the live picture, each on a WebSocket. Every frame
// goes to every watcher as the same shared bytes. A watcher whose connection
// still holds more than maxQueuedBytes unsent gets no new frame; the newest
// one waits for it instead (replacing, and counting as dropped, any older
// one that waited), and goes out as soon as the connection has room. So a
// slow or stalled watcher holds at most maxQueuedBytes plus one frame, and
// the others and the viewer never wait for it.
//
// A watcher shows it is there by taking what it is sent: a frame its side
// of the connection has acknowledged, or an answer to one of our pings
// (their contents are random, so only a client that read up to the ping can
// answer it; a pong nobody asked for counts for nothing). A watcher that
// shows nothing for silenceLimitMs is closed: a browser that vanished from
// the network, or a client that never reads, goes within a few seconds,
// while one on a slow link gets fewer frames but stays. A watcher whose
// connection holds more than hardQueueBytes unsent (answers to a flood of
// its own pings) is closed at once.
class ViewWatchers : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int maxWatchers = 16;
        qint64 maxQueuedBytes = 256 * 1024;
        int pingIntervalMs = 2000;
        int silenceLimitMs = 6000;
        qint64 hardQueueBytes = 4 * 1024 * 1024;
    };
    // What the service knows of one watcher.
    struct Stats {
        QHostAddress peer;
        quint16 peerPort = 0;
        quint64 framesSent = 0;
        quint64 framesDropped = 0;
        quint64 framesTaken = 0; // sent and acknowledged by the watcher's side
        qint64 queuedBytes = 0; // unsent bytes in the connection plus the waiting frame
    };
    // WebSocket close code 1013 "Try Again Later".
    static constexpr int kCloseTryAgainLater = 1013;

    explicit ViewWatchers(const Limits &limits, QObject *parent = nullptr);
    ~ViewWatchers() override;

    // Takes a connected socket, and the TCP connection beneath it when
    // known (what its peer acknowledged shows that it reads). Refused
    // (closed with the reason) when the bound is reached; returns whether
    // it was taken.
    bool add(std::unique_ptr<QWebSocket> socket, QTcpSocket *connection = nullptr);
    // Closes a socket that may not watch (wrong path or token) with a reason.
    static void turnAway(std::unique_ptr<QWebSocket> socket, int closeCode, const QString &reason);

    void sendFrame(const QByteArray &jpeg);
    void sendStatus(const QByteArray &json);

    int count() const { return int(m_watchers.size()); }
    bool isFull() const { return count() >= m_limits.maxWatchers; }
    const Limits &limits() const { return m_limits; }
    QList<Stats> stats() const;
    quint64 framesDropped() const;
    void closeAll();

signals:
    void countChanged(int count);

private:
    struct Watcher;
    void push(Watcher &watcher);
    void remove(QWebSocket *socket);
    void drop(QWebSocket *socket, const char *why);
    void checkSilence();
    static void noteTaken(Watcher &watcher);
    static qint64 streamEnd(const Watcher &watcher);

    Limits m_limits;
    std::vector<std::unique_ptr<Watcher>> m_watchers;
    QTimer m_pingTimer;
    quint64 m_droppedByGone = 0;
};
