/*
 * Streams simulated sonar frames over UDP from a thread of its own. Each pass takes a snapshot of
 * the head's settings, checks that streaming is on and the receiver is allowed, waits for the next
 * frame time, then builds a frame and sends it in batches. Faults are planned per frame and
 * counted before sending, so the counters tell what a receiver should miss. Other threads
 * influence the loop through HeadState and the running flag.
 */
#include "StreamWorker.h"

#include <QDebug>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>

namespace {
// Packet buffers of a batch leave room for an oversized datagram.
constexpr std::size_t kDatagramStride = 6144;
// Upper limit of each sleep, and so of how long a stop or a changed setting goes unnoticed between
// frames.
constexpr auto kIdlePoll = std::chrono::milliseconds(20);
} // namespace

StreamWorker::StreamWorker(const SimConfig &config, HeadState &state, const SimClock &clock)
    : m_config(config)
    , m_state(state)
    , m_clock(clock)
    , m_scene(config.seed)
    , m_builder(config, m_scene)
    , m_faults(config.streamFaults, config.seed)
    , m_policy(config.network.bindAddress)
    , m_datagrams(kDatagramStride * DatagramSender::kBatch)
{
    // Packet counts are 16 bits wide, so this holds two entries for each possible packet without
    // growing the list mid-stream.
    m_plan.reserve(2 * 65536);
}

StreamWorker::~StreamWorker()
{
    stop();
}

// After a successful start, call stop() before starting again: replacing a thread object that is
// still joinable ends the process.
bool StreamWorker::start()
{
    if (!m_sender.open(m_config.network.bindAddress))
        return false;
    // Set before the thread exists, or run() could see false and return at once.
    m_running = true;
    m_thread = std::make_unique<std::thread>([this] { run(); });
    return true;
}

// Can be called repeatedly or without a start. It waits for the frame in progress to finish.
void StreamWorker::stop()
{
    m_running = false;
    if (m_thread && m_thread->joinable())
        m_thread->join();
    m_thread.reset();
}

double StreamWorker::threadCpuSeconds() const
{
    // Zero stands for no running thread, both before the start and after run() has ended.
    const int64_t id = m_threadClock.load();
    timespec ts{};
    if (id == 0 || clock_gettime(clockid_t(id), &ts) != 0)
        return 0;
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Checks a new receive address once; the head keeps quiet towards a refused one.
bool StreamWorker::destinationUsable(const HeadSettings &s)
{
    // The answer is remembered for refusals as well, so the policy check and the log line come
    // once per address change and not on every pass.
    if (m_hasDestination && s.receiveIp == m_destinationIp && s.receivePort == m_destinationPort)
        return m_destinationAllowed;
    m_hasDestination = true;
    m_destinationIp = s.receiveIp;
    m_destinationPort = s.receivePort;
    const QHostAddress host(quint32(s.receiveIp[0]) << 24 | quint32(s.receiveIp[1]) << 16
                            | quint32(s.receiveIp[2]) << 8 | quint32(s.receiveIp[3]));
    m_destinationAllowed = s.receivePort != 0 && m_policy.allows(host);
    if (m_destinationAllowed) {
        m_sender.setDestination(host, s.receivePort);
        qInfo().noquote() << "stream: sending to"
                          << host.toString() + ":" + QString::number(s.receivePort);
    } else {
        qWarning().noquote() << "stream: receive address"
                             << host.toString() + ":" + QString::number(s.receivePort)
                             << "refused: not a unicast address on the head's own links";
    }
    return m_destinationAllowed;
}

// Works from the plan, not from what was sent. With three packets and the plan 0, 2, 2, one is
// duplicated, one dropped and one lost; if packet 0 is also cut in its header, lost becomes 2
// while dropped stays 1.
void StreamWorker::countFaults()
{
    const uint16_t count = m_packetiser.packetCount();
    enum : uint8_t { Sent = 1, Usable = 2 };
    std::vector<uint8_t> &marks = m_sentMarks;
    marks.assign(count, 0);
    for (const PlannedPacket &p : m_plan) {
        // Guards the marks array against an index beyond the frame's packets.
        if (p.index >= count)
            continue;
        if (marks[p.index] & Sent)
            ++m_counters.duplicated;
        marks[p.index] |= Sent;
        if (p.damage == PlannedPacket::CutInHeader)
            ++m_counters.cutInHeader;
        else
            marks[p.index] |= Usable;
        if (p.damage == PlannedPacket::CutInPayload)
            ++m_counters.cutInPayload;
    }
    m_counters.packets += count;
    m_counters.dropped += uint64_t(std::count(marks.begin(), marks.end(), uint8_t(0)));
    // A packet whose every copy was cut inside its header reaches no frame either.
    m_counters.lost += uint64_t(
        std::count_if(marks.begin(), marks.end(), [](uint8_t m) { return !(m & Usable); }));
}

void StreamWorker::reportStop()
{
    m_streaming = false;
    qInfo().noquote() << QStringLiteral(
        "stream: stopped; frames %1 packets %2 datagrams %3 "
        "dropped %4 duplicated %5 cut-in-header %6 cut-in-payload %7 "
        "lost %8")
                             .arg(m_counters.frames.load())
                             .arg(m_counters.packets.load())
                             .arg(m_counters.datagrams.load())
                             .arg(m_counters.dropped.load())
                             .arg(m_counters.duplicated.load())
                             .arg(m_counters.cutInHeader.load())
                             .arg(m_counters.cutInPayload.load())
                             .arg(m_counters.lost.load());
}

void StreamWorker::sendFrame(const BuiltFrame &frame)
{
    // begin() comes first because packetCount() and write() refer to the frame it was given. If it
    // refuses, nothing is sent or counted.
    if (!m_packetiser.begin(frame))
        return;
    m_faults.plan(m_packetiser.packetCount(), m_plan);
    countFaults();
    uint8_t *buffers[DatagramSender::kBatch];
    std::size_t sizes[DatagramSender::kBatch];
    std::size_t i = 0;
    while (i < m_plan.size()) {
        int n = 0;
        for (; n < DatagramSender::kBatch && i < m_plan.size(); ++n, ++i) {
            uint8_t *slot = m_datagrams.data() + std::size_t(n) * kDatagramStride;
            // Every plan entry is written into its own slot, so damaging one copy of a duplicated
            // packet leaves the other intact.
            const std::size_t size = m_packetiser.write(m_plan[i].index, slot);
            buffers[n] = slot;
            sizes[n] = FaultInjector::damage(m_plan[i].damage, slot, size, kDatagramStride);
        }
        uint64_t bytes = 0;
        m_counters.datagrams += uint64_t(m_sender.send(buffers, sizes, n, bytes));
        m_counters.bytes += bytes;
    }
    ++m_counters.frames;
}

void StreamWorker::run()
{
    clockid_t cpuClock;
    if (pthread_getcpuclockid(pthread_self(), &cpuClock) == 0)
        m_threadClock = int64_t(cpuClock);
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastFrame{};
    while (m_running.load(std::memory_order_relaxed)) {
        const HeadSettings s = m_state.snapshot();
        // The destination check stands last so that it sees an address only once one has been set.
        if (!s.started || !s.udpUpload || !s.hasReceiveAddress || !destinationUsable(s)) {
            if (m_streaming)
                reportStop();
            std::this_thread::sleep_for(kIdlePoll);
            continue;
        }
        const FrameGeometry g = HeadState::geometry(s, m_config);
        // A zero period makes the wait below fall through, so unpaced frames follow each other
        // directly.
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(m_unpaced ? 0.0 : double(g.period)));
        const Clock::time_point now = Clock::now();
        // Settings are read again at least every poll, so a new period applies at once.
        if (now < lastFrame + period) {
            std::this_thread::sleep_for(
                std::min<Clock::duration>(lastFrame + period - now, kIdlePoll));
            continue;
        }
        // Keep the cadence, but after a stall start afresh instead of catching up.
        lastFrame = now - lastFrame > 2 * period ? now : lastFrame + period;
        const uint64_t utc = uint64_t(SimClock::systemMs() + s.clockOffsetMs);
        const BuiltFrame frame = m_builder.build(s, ++m_frameNumber, m_clock.sceneSeconds(), utc);
        sendFrame(frame);
        m_streaming = true;
    }
    // Cleared so that threadCpuSeconds() does not query the clock of a thread that has ended.
    m_threadClock = 0;
}
