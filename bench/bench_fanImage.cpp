// Fan-image formation per frame with cached maps (the steady state), and the
// map rebuild that a geometry change costs.
#include "sdk/KtForwardImage.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace KtForwardSDK;

// Times the forming of fan images from synthetic beam data, with the geometry either constant or
// changed on every call. Both benchmarks take their header from one helper, which spreads a range
// of 50 over the samples, so 1000 samples are 0.05 apart. The former, the input and the output
// buffer outlive the loop, so maps kept from one call can serve the next.
static packageInfo header(int beams, int samples, float aperture, uint8_t code)
{
    packageInfo h{};
    h.packType = kBeamData;
    h.dataWidth = code;
    h.numPerRow = uint16_t(beams);
    h.dataHeight = uint32_t(samples);
    h.maxDist = 50;
    h.distReso = 50.0f / float(samples);
    h.horAngleReso = aperture;
    return h;
}

static void BM_FanImageFrame(benchmark::State &state)
{
    const packageInfo h = header(int(state.range(0)), int(state.range(1)), float(state.range(2)),
                                 uint8_t(state.range(3)));
    KtForwardImage former(968, 512);
    // A non-zero code means two bytes per sample: 512 x 1000 samples take 1024000 bytes.
    std::vector<uint8_t> data(std::size_t(h.numPerRow) * h.dataHeight * (h.dataWidth ? 2 : 1));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 31 + (i >> 9));
    // Square, because a full-circle image is 968 x 968; a sector fills only 968 x 512 of it.
    std::vector<uint8_t> image(968 * 968);
    for (auto _ : state)
        benchmark::DoNotOptimize(former.generateForwardImage(h, data.data(), data.size(), image.data()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FanImageFrame)
    ->ArgNames({"beams", "samples", "aperture", "code"})
    ->Args({512, 1000, 120, 1})
    ->Args({512, 1000, 120, 0})
    ->Args({256, 600, 360, 0})
    ->Unit(benchmark::kMicrosecond);

static void BM_FanImageMapRebuild(benchmark::State &state)
{
    packageInfo h = header(512, 1000, float(state.range(0)), 0);
    KtForwardImage former(968, 512);
    std::vector<uint8_t> data(512 * 1000);
    std::vector<uint8_t> image(968 * 968);
    float range = 50;
    for (auto _ : state) {
        // The first call sees 51, the next 50, and so on, so no call repeats the geometry before
        // it. Both values are exact in a float, which makes the comparison reliable.
        range = range == 50 ? 51 : 50; // a new geometry every frame
        h.maxDist = range;
        benchmark::DoNotOptimize(former.generateForwardImage(h, data.data(), data.size(), image.data()));
    }
}
BENCHMARK(BM_FanImageMapRebuild)->ArgName("aperture")->Arg(120)->Arg(360)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
