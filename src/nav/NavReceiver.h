#pragma once

#include "NavInput.h"
#include "NavSourceSpec.h"
#include "datapath/WhileThread.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <cstdint>

// Reads one navigation source (--nav SOURCE) on a worker thread of its own:
// opens its transport, cuts and reads what arrives, and hands the inputs to
// the GUI thread as copies, a batch at most every kBatchMs. A source that
// fails to open or breaks is opened again after a back-off. At most
// kMaxBatch inputs cross per batch, so a sender flooding the port cannot
// flood the window; the rest are dropped and counted.
class NavReceiver : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr int kBatchMs = 50;
    static constexpr int kMaxBatch = 256;

    explicit NavReceiver(const NavSourceSpec &spec, QObject *parent = nullptr);
    ~NavReceiver() override;

    const NavSourceSpec &spec() const { return m_spec; }
    // The source's name in the sidecar and the status ("nmea-udp:10110").
    QString sourceName() const { return m_sourceName; }

    // Counts since start, readable from any thread.
    uint64_t acceptedCount() const { return m_accepted.load(); }
    uint64_t refusedCount() const { return m_refused.load(); }
    uint64_t droppedCount() const { return m_dropped.load(); }
    // How often the transport has been opened.
    uint64_t openCount() const { return m_opens.load(); }

signals:
    // Emitted from the worker thread; connect with a queued connection (the
    // default across threads).
    void inputsReceived(QVector<NavInput> inputs);
    // The transport opened (true) or failed or broke (false, with the reason).
    void linkChanged(bool up, QString reason);

protected:
    void run() override;

private:
    void serve(class NavTransport &transport, class NavInputDecoder &decoder, bool &delivered);
    void pause(int64_t ms);
    void flush(QVector<NavInput> &batch);

    const NavSourceSpec m_spec;
    const QString m_sourceName;
    std::atomic<uint64_t> m_accepted { 0 };
    std::atomic<uint64_t> m_refused { 0 };
    std::atomic<uint64_t> m_dropped { 0 };
    std::atomic<uint64_t> m_opens { 0 };
};
