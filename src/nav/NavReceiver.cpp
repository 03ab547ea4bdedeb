/*
 * Runs the worker loop that keeps one source open and moves its inputs to the receiver's thread.
 * run() opens the transport and calls serve(), which reads, decodes and gathers a batch; flush()
 * moves the batch into m_outbox, and deliver() empties that on the receiver's thread and emits.
 * The outbox is shared under the mutex, while the counters are atomic. Losing the link returns
 * control to run(), which backs off and opens again.
 */
#include "NavReceiver.h"

#include "NavBackoff.h"
#include "NavInputDecoder.h"
#include "NavTransport.h"

#include <QDateTime>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kReadSliceMs = 50;
constexpr std::size_t kBufferSize = 65536; // the largest datagram

int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

NavReceiver::NavReceiver(const NavSourceAddress &address, QObject *parent)
    : QObject(parent)
    , WhileThread("vv-nav")
    , m_address(address)
    , m_sourceName(address.toString())
{
    static const bool registered = [] {
        qRegisterMetaType<NavInput>("NavInput");
        qRegisterMetaType<QVector<NavInput>>("QVector<NavInput>");
        return true;
    }();
    (void)registered;
}

NavReceiver::~NavReceiver()
{
    // Stops the worker here, while the members run() uses still exist.
    stop();
}

void NavReceiver::pause(int64_t ms)
{
    // In slices, so that stop() is not held up by a long back-off.
    const int64_t until = steadyMs() + ms;
    while (m_runFlag.load() && steadyMs() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(kReadSliceMs));
}

void NavReceiver::flush(QVector<NavInput> &batch)
{
    if (batch.isEmpty())
        return;
    bool wasEmpty = false;
    {
        const std::lock_guard lock(m_outboxMutex);
        wasEmpty = m_outbox.isEmpty();
        // With 900 waiting and a batch of 200, room is 124: the last 76 are dropped and counted,
        // so the oldest inputs survive.
        const qsizetype room = kMaxOutbox - m_outbox.size();
        if (batch.size() > room) {
            m_dropped.fetch_add(uint64_t(batch.size() - room));
            batch.resize(room);
        }
        if (wasEmpty)
            m_outbox.swap(batch);
        else
            m_outbox.append(batch);
    }
    batch.clear();
    // Only the flush that fills an empty outbox posts deliver(), which takes everything waiting by
    // then. Hence one call is pending at most, however slow the receiver's thread.
    if (wasEmpty)
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void NavReceiver::deliver()
{
    QVector<NavInput> inputs;
    {
        const std::lock_guard lock(m_outboxMutex);
        inputs.swap(m_outbox);
    }
    if (!inputs.isEmpty())
        emit inputsReceived(inputs);
}

void NavReceiver::announceLink(bool up, const QString &reason)
{
    QMetaObject::invokeMethod(
        this, [this, up, reason] { emit linkChanged(up, reason); }, Qt::QueuedConnection);
}

void NavReceiver::serve(NavTransport &transport, NavInputDecoder &decoder, bool &delivered)
{
    std::vector<uint8_t> buffer(kBufferSize);
    const NavSidecarLine::Kind kind = decoder.protocol() == NavInputDecoder::Protocol::Nmea
        ? NavSidecarLine::Kind::Nmea
        : NavSidecarLine::Kind::Mavlink;
    QVector<NavInput> batch;
    int64_t batchStartMs = steadyMs();
    while (m_runFlag.load()) {
        const long n = transport.read(buffer.data(), buffer.size(), kReadSliceMs);
        if (n < 0) {
            flush(batch);
            return;
        }
        if (n > 0) {
            // One time for all inputs cut from this read.
            const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
            auto onInput = [&](std::string_view bytes, const NavReading &reading) {
                if (batch.size() >= kMaxBatch) {
                    m_dropped.fetch_add(1);
                    return;
                }
                NavInput input;
                input.line.utcMs = utcMs;
                input.line.source = m_sourceName;
                input.line.kind = kind;
                input.line.payload = QByteArray(bytes.data(), qsizetype(bytes.size()));
                input.reading = reading;
                batch.append(std::move(input));
            };
            if (transport.isDatagram())
                decoder.feedDatagram(buffer.data(), std::size_t(n), onInput);
            else
                decoder.feedStream(buffer.data(), std::size_t(n), onInput);
            // run() keeps one decoder across reopenings, so its counts are stored here, not added
            // up.
            m_accepted.store(decoder.acceptedCount());
            m_refused.store(decoder.refusedCount());
            if (!batch.isEmpty())
                delivered = true;
        }
        const int64_t now = steadyMs();
        // A full period or a quiet read (n is 0) sends the batch, so a lone input does not wait
        // for the next one.
        if (now - batchStartMs >= kBatchMs || (n == 0 && !batch.isEmpty())) {
            flush(batch);
            batchStartMs = now;
        }
    }
    // Inputs gathered before the stop are still handed over.
    flush(batch);
}

void NavReceiver::run()
{
    const std::unique_ptr<NavTransport> transport = NavTransport::create(m_address);
    NavInputDecoder decoder(m_address.kind == NavSourceAddress::Kind::MavlinkUdp
            ? NavInputDecoder::Protocol::Mavlink
            : NavInputDecoder::Protocol::Nmea);
    NavBackoff backoff;
    while (m_runFlag.load()) {
        QString error;
        if (!transport->open(m_runFlag, error)) {
            announceLink(false, error);
            pause(backoff.next());
            continue;
        }
        m_opens.fetch_add(1);
        announceLink(true, QString());
        bool delivered = false;
        serve(*transport, decoder, delivered);
        transport->close();
        // A wanted stop is not announced as a lost connection.
        if (!m_runFlag.load())
            break;
        announceLink(false, QStringLiteral("%1: connection lost").arg(m_sourceName));
        // Opening alone does not reset the back-off: a port that opens but yields no decoded input
        // keeps it running.
        if (delivered)
            backoff.reset();
        pause(backoff.next());
    }
}
