// The per-frame bookkeeping between processing and the screen: one frame
// followed from hand-over to presentation, and the latency summary that the
// link-health log takes every ten seconds from a full store.
#include "core/FrameDrawTracker.h"

#include <benchmark/benchmark.h>

static void BM_TrackOneFrame(benchmark::State &state)
{
    FrameDrawTracker tracker;
    int64_t stamp = 1;
    for (auto _ : state) {
        tracker.nextPictureIsFrame(stamp++);
        tracker.pictureArrived(true);
        tracker.picturePainted();
        tracker.frameSwapped();
    }
    benchmark::DoNotOptimize(tracker.drawn());
}
BENCHMARK(BM_TrackOneFrame);

static void BM_LatencySummaryOfFullStore(benchmark::State &state)
{
    int64_t now = 0;
    FrameDrawTracker tracker([&now] { return now; });
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < FrameDrawTracker::kLatencyCapacity; ++i) {
            now += 1000000;
            tracker.nextPictureIsFrame(now - int64_t(i % 97) * 10000);
            tracker.pictureArrived(true);
            tracker.picturePainted();
            tracker.frameSwapped();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(tracker.takeLatency());
    }
}
BENCHMARK(BM_LatencySummaryOfFullStore);

BENCHMARK_MAIN();
