// The state hub's per-frame update on the GUI thread: a steady stream where
// only the frame number and the attitude move, as from a sonar at rest on a
// moving platform; and, for contrast, frames where every field moves. Also
// the frame watch that sees every shown record beside the hub.
#include "core/FrameWatch.h"
#include "core/InformationCenter.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QMetaProperty>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using KtForwardSDK::packageInfo;

namespace {

packageInfo steadyHeader()
{
    packageInfo h;
    std::memset(&h, 0, sizeof h);
    h.packType = KtForwardSDK::kBeamData;
    h.numPerRow = 512;
    h.numPerCol = 1000;
    h.rowNumPerPack = 4;
    h.packNumPerFrame = 250;
    std::memcpy(h.deviceName, "VT-S1", 5);
    h.acousticVelocity = 1500.0f;
    h.maxDist = 40.0f;
    h.distReso = 0.04f;
    h.horAngleReso = 130.0f;
    h.verAngleReso = 20.0f;
    h.brightness = 60;
    h.gamma = 0.6f;
    h.press = 1013.0f;
    h.temp1 = 18.0f;
    return h;
}

// A stream of 1024 frame records differing in frame number and attitude.
std::vector<packageInfo> movingAttitude()
{
    std::vector<packageInfo> frames(1024, steadyHeader());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        frames[i].frameSerialNum = uint32_t(i + 1);
        frames[i].yaw = 90.0f + 0.1f * float(i % 50);
        frames[i].pitch = -1.0f + 0.05f * float(i % 40);
        frames[i].roll = 0.5f + 0.05f * float(i % 30);
    }
    return frames;
}

std::vector<packageInfo> everythingMoves()
{
    std::vector<packageInfo> frames(1024, steadyHeader());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto *bytes = reinterpret_cast<uint8_t *>(&frames[i]);
        // Vary every byte the hub reads except the name and the frame kind.
        for (std::size_t b = 1; b < 196; ++b) {
            if (b < 32 || b >= 47)
                bytes[b] = uint8_t(b + i);
        }
    }
    return frames;
}

// The scene binds to most notify signals; a receiver on each makes the
// emissions cost what they cost there, minus the bindings' own work.
class NotifyCounter : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
public slots:
    void count() { ++calls; }
};

void connectEveryNotifySignal(InformationCenter &hub, NotifyCounter &counter)
{
    const QMetaObject *meta = hub.metaObject();
    const QMetaObject *counterMeta = counter.metaObject();
    const QMetaMethod slot = counterMeta->method(counterMeta->indexOfSlot("count()"));
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal())
            QObject::connect(&hub, property.notifySignal(), &counter, slot);
    }
}

void runStream(benchmark::State &state, const std::vector<packageInfo> &frames, bool withReceivers)
{
    InformationCenter hub;
    hub.f_updatePackageInfo(frames.front());
    NotifyCounter counter;
    if (withReceivers)
        connectEveryNotifySignal(hub, counter);
    std::size_t i = 0;
    for (auto _ : state) {
        hub.f_updatePackageInfo(frames[i]);
        i = (i + 1) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
    if (withReceivers)
        state.counters["notifies/frame"] =
            benchmark::Counter(double(counter.calls), benchmark::Counter::kAvgIterations);
}

} // namespace

static void BM_UpdatePackageInfo_FrameAndAttitude(benchmark::State &state)
{
    runStream(state, movingAttitude(), state.range(0) != 0);
}
BENCHMARK(BM_UpdatePackageInfo_FrameAndAttitude)->ArgName("receivers")->Arg(0)->Arg(1);

static void BM_UpdatePackageInfo_EverythingMoves(benchmark::State &state)
{
    runStream(state, everythingMoves(), state.range(0) != 0);
}
BENCHMARK(BM_UpdatePackageInfo_EverythingMoves)->ArgName("receivers")->Arg(0)->Arg(1);

// The frame watch's share of a shown frame, armed (connected and started):
// new frames, and redraws of the last one.
static void BM_FrameWatch_RecordShown(benchmark::State &state)
{
    const bool redraws = state.range(0) != 0;
    const std::vector<packageInfo> frames = movingAttitude();
    InformationCenter hub;
    hub.f_setConnectStatusConnected();
    FrameWatch watch(hub);
    watch.setHeadStarted(true);
    std::size_t i = 0;
    for (auto _ : state) {
        watch.recordShown(frames[i]);
        if (!redraws)
            i = (i + 1) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWatch_RecordShown)->ArgName("redraws")->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The brightness log line of the every-field case is formatted but not printed.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_updatePackageInfo.moc"
