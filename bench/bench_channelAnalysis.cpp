// The per-frame analyses of channel data and DOA frames: the fan resampling
// (one bilinear lookup per output pixel), the strongest-channel search, the
// chart curves and the DOA waterfall step.
#include "datapath/ChannelFanResampler.h"
#include "datapath/ColorPalettes.h"
#include "datapath/DemodulationChartCurves.h"
#include "datapath/DoaWaterfall.h"
#include "datapath/StrongestChannel.h"

#include <benchmark/benchmark.h>

#include <vector>

// Times four analyses, one benchmark each, on synthetic data. Each benchmark prepares its input
// before the loop over state, so the clock covers only the analysis calls. Three of them share one
// generator of rows x channels bytes, while the waterfall fills its own float frame. Results go
// through DoNotOptimize, so the compiler cannot drop the work as unused.
static std::vector<uint8_t> channelBytes(int rows, int channels)
{
    std::vector<uint8_t> bytes(std::size_t(rows) * channels);
    // The shifted term adds one for every 128 bytes. Without it the pattern would repeat after 256
    // bytes: at 128 channels row 2 would equal row 0, whereas now it starts with 2 instead of 0.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + (i >> 7));
    return bytes;
}

static void BM_FanResampling(benchmark::State &state)
{
    const int rows = int(state.range(0)), channels = int(state.range(1));
    const auto bytes = channelBytes(rows, channels);
    const ChannelFanResampler resampler;
    const QList<QRgb> &palette = ColorTable::palette(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(resampler.resample(bytes.data(), rows, channels, 120, palette));
    // Items are output pixels, so the rate stays comparable between the two input sizes.
    state.SetItemsProcessed(
        state.iterations() * ChannelFanResampler::kWidth * ChannelFanResampler::kHeight);
}
BENCHMARK(BM_FanResampling)
    ->ArgNames({ "rows", "channels" })
    ->Args({ 1500, 128 })
    ->Args({ 400, 64 });

static void BM_StrongestChannel(benchmark::State &state)
{
    const int rows = int(state.range(0)), channels = int(state.range(1));
    const auto bytes = channelBytes(rows, channels);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StrongestChannel::fFindStrongestChannel(bytes.data(), rows, channels));
}
BENCHMARK(BM_StrongestChannel)->ArgNames({ "rows", "channels" })->Args({ 1500, 128 });

static void BM_ChartCurves(benchmark::State &state)
{
    const int rows = int(state.range(0)), channels = int(state.range(1));
    const auto bytes = channelBytes(rows, channels);
    // Four raw bytes for each channel byte: 1500 x 128 x 4 = 768000, all of the value 3.
    const std::vector<uint8_t> raw(std::size_t(rows) * channels * 4, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(DemodulationChartCurves::fUpdateDemodulatingChart(
            bytes.data(), rows, channels, 17, raw.data(), raw.size(), channels / 2, rows / 2));
}
BENCHMARK(BM_ChartCurves)->ArgNames({ "rows", "channels" })->Args({ 1500, 128 });

static void BM_DoaWaterfallFrame(benchmark::State &state)
{
    const int bins = int(state.range(0));
    // Four floats per bin: 512 bins give 2048 floats, passed below as 8192 bytes.
    std::vector<float> frame(std::size_t(bins) * 4);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = float(i % 977) * 10.0f;
    DoaWaterfall waterfall;
    for (auto _ : state) {
        benchmark::DoNotOptimize(waterfall.addFrame(
            reinterpret_cast<const uint8_t *>(frame.data()), frame.size() * 4, bins, 0.1f, 0.1f));
        // Fetching the image is timed with each added frame, so the figure covers both calls.
        benchmark::DoNotOptimize(waterfall.image());
    }
}
BENCHMARK(BM_DoaWaterfallFrame)->ArgNames({ "bins" })->Arg(512)->Arg(4096);

BENCHMARK_MAIN();
