#pragma once

#include "NavInput.h"
#include "NavSourceAddress.h"
#include "datapath/WhileThread.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <mutex>

// Reads one navigation source (--nav SOURCE) on a worker thread of its own:
// opens its transport, cuts and reads what arrives, and hands the inputs to
// the GUI thread as copies, a batch at most every kBatchMs. A source that
// fails to open or breaks is opened again after a back-off. At most
// kMaxBatch inputs cross per batch, and at most kMaxOutbox wait for the GUI
// thread, so a sender flooding the port cannot flood the window; the rest
// are dropped and counted.
class NavReceiver : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr int kBatchMs = 50;
    static constexpr int kMaxBatch = 256;
    static constexpr int kMaxOutbox = 4 * kMaxBatch;

    explicit NavReceiver(const NavSourceAddress &address, QObject *parent = nullptr);
    ~NavReceiver() override;

    const NavSourceAddress &address() const { return m_address; }
    // The source's name in the sidecar and the status ("nmea-udp:10110").
    QString sourceName() const { return m_sourceName; }

    // Counts since start, readable from any thread.
    uint64_t acceptedCount() const { return m_accepted.load(); }
    uint64_t refusedCount() const { return m_refused.load(); }
    uint64_t droppedCount() const { return m_dropped.load(); }
    // How often the transport has been opened.
    uint64_t openCount() const { return m_opens.load(); }

signals:
    // Both are emitted on the thread the receiver lives in: the worker hands
    // its batches over under a mutex and asks that thread to send them on.
    void inputsReceived(QVector<NavInput> inputs);
    // The transport opened (true) or failed or broke (false, with the reason).
    void linkChanged(bool up, QString reason);

protected:
    void run() override;

private:
    void serve(class NavTransport &transport, class NavInputDecoder &decoder, bool &delivered);
    void pause(int64_t ms);
    void flush(QVector<NavInput> &batch);
    void announceLink(bool up, const QString &reason);
    // The receiver's thread: sends on what the worker handed over.
    void deliver();

    const NavSourceAddress m_address;
    const QString m_sourceName;
    std::atomic<uint64_t> m_accepted { 0 };
    std::atomic<uint64_t> m_refused { 0 };
    std::atomic<uint64_t> m_dropped { 0 };
    std::atomic<uint64_t> m_opens { 0 };
    // Batches handed over and not yet sent on; bounded, should the
    // receiver's thread stall.
    std::mutex m_outboxMutex;
    QVector<NavInput> m_outbox;
};
