// The running path as the viewer runs it: frames from the simulated head's
// own frame builder, cut into its packets, pushed through the real packet
// ring at a steady frame rate into a real Processing with a state hub, whose
// pictures reach the GUI thread's event loop. Per rate it reports the
// processing thread's CPU time per frame (its thread CPU clock), the GUI
// thread's, frames shown against frames sent, and the latency from the push
// of a frame's last packet to the moment its picture is handed to the scene.
//
//   bench_liveProcessing [--seconds S] [--rates 20,40,60] [--case sector16|sector8|circle16]
//
// Frames are built before the run (eight of them, renumbered as they go), so
// the sender's own work does not compete for the processor.
#include "FrameBuilder.h"
#include "HeadState.h"
#include "Packetiser.h"
#include "SceneModel.h"
#include "core/InformationCenter.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace KtForwardSDK;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPrebuiltFrames = 8;

struct Options
{
    double seconds = 10;
    std::vector<int> rates{20, 40, 60};
    std::string kind = "sector16";
};

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

long anonResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::stol(line.substr(8));
    return -1;
}

// Every packet of a few frames, ready to push.
struct Prebuilt
{
    std::vector<std::vector<std::vector<uint8_t>>> frames;
};

Prebuilt prebuild(const Options &o)
{
    SimConfig config;
    config.format.beams = 512;
    config.format.samples = 1000;
    config.format.beamSampleCode = o.kind == "sector8" ? 0 : 1;
    if (o.kind == "circle16")
        config.format.aperture = 360;
    config.initial.range = 50;
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    const HeadSettings settings = HeadState::defaults(config);
    Prebuilt p;
    for (int f = 0; f < kPrebuiltFrames; ++f) {
        const BuiltFrame frame = builder.build(settings, uint32_t(f + 1), f * 0.05, 0);
        Packetiser packetiser;
        if (!packetiser.begin(frame)) {
            std::fprintf(stderr, "the head built no frame\n");
            std::exit(2);
        }
        std::vector<std::vector<uint8_t>> packets;
        for (uint16_t k = 0; k < packetiser.packetCount(); ++k) {
            std::vector<uint8_t> datagram(packetiser.datagramSize());
            datagram.resize(packetiser.write(k, datagram.data()));
            packets.push_back(std::move(datagram));
        }
        p.frames.push_back(std::move(packets));
    }
    return p;
}

// Runs the event loop (blocking, as the viewer's does) until the time is up
// or the condition holds.
template<typename Done>
void spin(int maxMs, Done &&done)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer elapsed;
    elapsed.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || elapsed.elapsed() >= maxMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
}

void spin(int ms)
{
    spin(ms, [] { return false; });
}

struct Percentiles
{
    double median = 0, p99 = 0, max = 0;
};

Percentiles percentiles(std::vector<double> v)
{
    Percentiles p;
    if (v.empty())
        return p;
    std::sort(v.begin(), v.end());
    p.median = v[v.size() / 2];
    p.p99 = v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.99))];
    p.max = v.back();
    return p;
}

// What the GUI thread and the worker report back, matched by frame number.
struct Observer
{
    std::mutex lock;
    std::map<uint32_t, Clock::time_point> lastPacketPushed;
    uint32_t lastRecord = 0;  // frame number of the record processing sent last
    uint32_t lastShown = 0;
    int shown = 0;
    // A picture that reached the GUI thread before the worker sent its record.
    bool pictureAwaitsRecord = false;
    Clock::time_point pictureTime;
    void addLatency(uint32_t frame, Clock::time_point shownAt)
    {
        const auto pushed = lastPacketPushed.find(frame);
        if (pushed != lastPacketPushed.end())
            latencyMs.push_back(
                std::chrono::duration<double, std::milli>(shownAt - pushed->second).count());
    }
    std::vector<double> latencyMs;
    std::atomic<bool> workerClockKnown{false};
    clockid_t workerClock{};
};

void runRate(int rate, const Options &o, const Prebuilt &pre, PacketRing &ring, Observer &obs,
             uint32_t &frameNumber)
{
    {
        std::lock_guard<std::mutex> g(obs.lock);
        obs.shown = 0;
        obs.pictureAwaitsRecord = false;
        obs.latencyMs.clear();
        obs.lastPacketPushed.clear();
    }
    const uint64_t lostBefore = ring.processingLost();
    const double workerBefore = cpuSeconds(obs.workerClock);
    const double guiBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const int frames = int(o.seconds * rate);
    std::atomic<bool> done{false};

    std::thread sender([&] {
        const auto period = std::chrono::nanoseconds(int64_t(1e9 / rate));
        auto next = Clock::now();
        for (int f = 0; f < frames; ++f) {
            const auto &packets = pre.frames[std::size_t(f) % pre.frames.size()];
            const uint32_t number = ++frameNumber;
            for (std::size_t k = 0; k < packets.size(); ++k) {
                uint8_t slot[kPacketSlotSize];
                std::memcpy(slot, packets[k].data(), packets[k].size());
                std::memcpy(slot + offsetof(packageInfo, frameSerialNum), &number, sizeof number);
                if (k + 1 == packets.size()) {
                    std::lock_guard<std::mutex> g(obs.lock);
                    obs.lastPacketPushed[number] = Clock::now();
                }
                ring.push(slot, packets[k].size());
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
        done = true;
    });
    spin(int(o.seconds * 1000) + 5000, [&] { return done.load(); });
    sender.join();
    spin(300); // the last frame

    const double worker = cpuSeconds(obs.workerClock) - workerBefore;
    const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiBefore;
    std::lock_guard<std::mutex> g(obs.lock);
    const Percentiles lat = percentiles(obs.latencyMs);
    std::printf("%-9s %3d fps: sent %4d shown %4d (%.1f%%)  processing CPU %6.2f ms/frame"
                " (%5.1f%% of a core)  GUI CPU %5.2f ms/frame  latency median %5.2f p99 %6.2f"
                " max %6.2f ms  ring lost %llu\n",
                o.kind.c_str(), rate, frames, obs.shown, 100.0 * obs.shown / frames,
                1e3 * worker / std::max(obs.shown, 1), 100 * worker / o.seconds,
                1e3 * gui / std::max(obs.shown, 1), lat.median, lat.p99, lat.max,
                (unsigned long long)(ring.processingLost() - lostBefore));
    std::fflush(stdout);
}

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--seconds")
            o.seconds = std::max(1.0, args[++i].toDouble());
        else if (args[i] == "--case")
            o.kind = args[++i].toStdString();
        else if (args[i] == "--rates") {
            o.rates.clear();
            for (const QString &r : args[++i].split(','))
                o.rates.push_back(std::max(1, r.toInt()));
        }
    }
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const Options o = parse(app.arguments());
    if (o.kind != "sector16" && o.kind != "sector8" && o.kind != "circle16") {
        std::fprintf(stderr, "--case sector16|sector8|circle16\n");
        return 2;
    }
    const Prebuilt pre = prebuild(o);

    const long startKiB = anonResidentKiB(); // includes the prebuilt packets
    InformationCenter hub;
    hub.setShowImageWidth(1024);
    hub.setShowImageHeight(768);
    hub.setShowImagePixelRatio(1);
    hub.setIsShowSonarScale(true);
    PacketRing ring{uint16_t(kPacketSlotSize), uint16_t(kRingSlotCount)};
    Processing processing(ring, hub);

    Observer obs;
    QObject::connect(
        &processing, &Processing::sigIsDoaType, &processing,
        [&obs](bool) {
            if (!obs.workerClockKnown.load()) {
                pthread_getcpuclockid(pthread_self(), &obs.workerClock);
                obs.workerClockKnown = true;
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        &processing, &Processing::sig_packageInfo, &processing,
        [&obs](packageInfo r) {
            std::lock_guard<std::mutex> g(obs.lock);
            obs.lastRecord = r.frameSerialNum;
            if (obs.pictureAwaitsRecord) {
                obs.pictureAwaitsRecord = false;
                obs.lastShown = r.frameSerialNum;
                obs.addLatency(r.frameSerialNum, obs.pictureTime);
            }
        },
        Qt::DirectConnection);
    QObject::connect(&processing, &Processing::sigUpdatePixmap, &app, [&obs](const QPixmap &) {
        const auto now = Clock::now();
        std::lock_guard<std::mutex> g(obs.lock);
        ++obs.shown;
        // The worker sends a frame's record right after its picture: a picture
        // whose record has not come yet is that record's frame.
        if (obs.lastRecord == obs.lastShown) {
            obs.pictureAwaitsRecord = true;
            obs.pictureTime = now;
            return;
        }
        obs.lastShown = obs.lastRecord;
        obs.addLatency(obs.lastRecord, now);
    });
    processing.start();

    // Idle: everything made, the scene-side settings read, nothing received.
    spin(500);
    const long idleKiB = anonResidentKiB();

    uint32_t frameNumber = 0;
    {
        // Warm-up: one lap of the ring (its pages become resident, as in a
        // viewer that has run a while), and the maps, layers and pools that
        // the first frames make. The frames also tell us the worker's clock.
        std::atomic<bool> fed{false};
        std::thread feed([&] {
            const std::size_t lap = kRingSlotCount / pre.frames[0].size() + 1;
            uint8_t slot[kPacketSlotSize];
            for (std::size_t f = 0; f < lap; ++f) {
                // Numbers of their own, never matched with the measured frames.
                const uint32_t number = 1000000 + uint32_t(f);
                for (const auto &p : pre.frames[f % pre.frames.size()]) {
                    std::memcpy(slot, p.data(), p.size());
                    std::memcpy(slot + offsetof(packageInfo, frameSerialNum), &number,
                                sizeof number);
                    ring.push(slot, p.size());
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            fed = true;
        });
        spin(60000, [&] { return fed.load(); });
        feed.join();
        // Until the worker has caught up with the lap.
        spin(20000, [&] { return ring.unreadCount() == 0 && obs.workerClockKnown.load(); });
        spin(500);
    }
    const long filledKiB = anonResidentKiB();
    std::printf("frames: %s, %zu packets per frame, picture 1024 x 768\n", o.kind.c_str(),
                pre.frames[0].size());
    for (int rate : o.rates)
        runRate(rate, o, pre, ring, obs, frameNumber);
    const long liveKiB = anonResidentKiB();
    std::printf("anonymous resident memory: before the pipeline %ld KiB, idle %ld KiB, ring filled "
                "%ld KiB, after the runs %ld KiB (growth over idle %.1f MB; the ring is %.1f MB)\n",
                startKiB, idleKiB, filledKiB, liveKiB, (liveKiB - idleKiB) / 1024.0,
                double(kPacketSlotSize) * kRingSlotCount / 1e6);
    processing.stop();
    return 0;
}
