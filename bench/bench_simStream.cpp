// The simulated head's hot path: building a frame from the scene and cutting
// it into packets, for the frame sizes the head must sustain (512 beams x 1000
// samples of 16-bit data at 20 frames per second or more). The whole stream,
// sockets included, is measured by `sonar-sim --bench`.
#include "FrameBuilder.h"
#include "HeadState.h"
#include "Packetiser.h"
#include "SceneModel.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

using namespace KtForwardSDK;

namespace {

SimConfig configFor(uint8_t dataSource, uint8_t beamCode)
{
    SimConfig c;
    c.format.beams = 512;
    c.format.samples = 1000;
    c.format.beamSampleCode = beamCode;
    c.initial.dataSource = dataSource;
    c.initial.range = 30;
    return c;
}

void buildFrames(benchmark::State &state, uint8_t dataSource, uint8_t beamCode)
{
    const SimConfig config = configFor(dataSource, beamCode);
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    const HeadSettings s = HeadState::defaults(config);
    uint32_t frame = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        ++frame;
        const BuiltFrame f = builder.build(s, frame, frame * 0.05, 0);
        bytes += f.size;
        benchmark::DoNotOptimize(f.data);
    }
    state.SetItemsProcessed(int64_t(frame));
    state.SetBytesProcessed(int64_t(bytes));
}

} // namespace

static void BM_BuildBeamFrame16(benchmark::State &state) { buildFrames(state, 0, 1); }
BENCHMARK(BM_BuildBeamFrame16)->Unit(benchmark::kMillisecond);
static void BM_BuildBeamFrame8(benchmark::State &state) { buildFrames(state, 0, 0); }
BENCHMARK(BM_BuildBeamFrame8)->Unit(benchmark::kMillisecond);
static void BM_BuildChannelFrame(benchmark::State &state) { buildFrames(state, 1, 0); }
BENCHMARK(BM_BuildChannelFrame)->Unit(benchmark::kMillisecond);
static void BM_BuildFanImage(benchmark::State &state) { buildFrames(state, 2, 0); }
BENCHMARK(BM_BuildFanImage)->Unit(benchmark::kMillisecond);
static void BM_BuildPngFrame(benchmark::State &state) { buildFrames(state, 3, 0); }
BENCHMARK(BM_BuildPngFrame)->Unit(benchmark::kMillisecond);
static void BM_BuildJpegFrame(benchmark::State &state) { buildFrames(state, 4, 0); }
BENCHMARK(BM_BuildJpegFrame)->Unit(benchmark::kMillisecond);

// Writing every packet of a 512 x 1000 16-bit frame (200 packets of 5 rows).
static void BM_PacketiseBeamFrame16(benchmark::State &state)
{
    const SimConfig config = configFor(0, 1);
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    const BuiltFrame frame = builder.build(HeadState::defaults(config), 1, 0, 0);
    Packetiser packetiser;
    packetiser.begin(frame);
    std::vector<uint8_t> out(kPacketSlotSize);
    for (auto _ : state) {
        for (uint16_t k = 0; k < packetiser.packetCount(); ++k)
            benchmark::DoNotOptimize(packetiser.write(k, out.data()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * packetiser.packetCount());
    state.SetBytesProcessed(int64_t(state.iterations()) * packetiser.packetCount()
                            * int64_t(packetiser.datagramSize()));
}
BENCHMARK(BM_PacketiseBeamFrame16)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The JPEG encoder is a plugin, found through the application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
