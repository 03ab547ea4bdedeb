#pragma once

#include "sdk/CommandProtocol.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <thread>

// Writes one firmware image frame to the command socket on a thread of its
// own, so that a 10 MiB image on a slow link never holds the GUI thread.
// Progress and the outcome reach the owner's thread through its event
// queue; an upload that was cancelled reports nothing more.
class FirmwareUpload : public QObject {
    Q_OBJECT
public:
    // An upload that makes no progress for this long has failed.
    static constexpr int kStallTimeoutMs = 10000;

    explicit FirmwareUpload(QObject *parent = nullptr);
    ~FirmwareUpload() override;

    // False when an upload is already running or the socket is invalid.
    bool start(KtForwardSDK::TYPE_SOCKET socket, QByteArray frame);
    // Stops a running upload; returns once its thread has ended (within
    // one wait slice), so the socket may then be closed.
    void cancel();
    bool isRunning() const { return m_thread.joinable(); }

signals:
    void progress(qint64 sent, qint64 total);
    void finished(bool complete, qint64 sent, qint64 total);

private:
    void run(int fd, QByteArray frame, quint64 generation);
    void post(quint64 generation, bool done, bool complete, qint64 sent, qint64 total);
    void join();

    std::thread m_thread;
    std::atomic<bool> m_cancel { false };
    // GUI thread only: reports of an earlier upload are dropped.
    quint64 m_generation = 0;
};
