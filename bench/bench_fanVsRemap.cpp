// Our fan former beside OpenCV's remap on the same geometry, in one process:
// remap gets fixed-point CV_16SC2 maps (cv::convertMaps) that send every
// pixel to the same beam and sample position our map uses, bilinear
// interpolation, a constant border, one thread. Each round times 10 calls of
// each over 8 rotating input frames and prints the ratio ours / remap; the
// median of the rounds is the figure to compare. Times are the thread's CPU
// time, so other load on the machine does not tilt the comparison.
//
//   bench_fanVsRemap                 the rounds table (15 rounds)
//   bench_fanVsRemap --rounds N      another number of rounds
//   bench_fanVsRemap --portable      our portable kernel instead of the best one
//   bench_fanVsRemap --benchmark_filter=.   also the Google Benchmark timings
#include "sdk/KtForwardImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

using namespace KtForwardSDK;

namespace {

constexpr int kWidth = 968;
constexpr int kHeight = 512;
constexpr int kInputs = 8;
constexpr int kCallsPerRound = 10;
const double kPi = 4.0 * std::atan(1.0);
FanKernel::Kind gKernel = FanKernel::Kind::Avx2; // the best the processor has

struct Case {
    const char *name;
    int beams;
    int samples;
    double aperture;
    uint8_t code; // 0: 8-bit samples, 1: 16-bit
};

const Case kCases[] = {
    { "sector 8-bit", 512, 1000, 120, 0 },
    { "sector 16-bit", 512, 1000, 120, 1 },
    { "full circle 8-bit", 256, 600, 360, 0 },
};

packageInfo headerOf(const Case &c)
{
    packageInfo h {};
    h.packType = kBeamData;
    h.dataWidth = c.code;
    h.numPerRow = uint16_t(c.beams);
    h.dataHeight = uint32_t(c.samples);
    h.maxDist = 50;
    h.distReso = 50.0f / float(c.samples);
    h.horAngleReso = float(c.aperture);
    return h;
}

// Source positions (column = beam, row = sample, zero-based) of every output
// pixel, from the same formulas as our maps; -1 where there is no data.
void remapPositions(const packageInfo &h, cv::Mat &mapX, cv::Mat &mapY)
{
    const int beams = h.numPerRow;
    const int samples = int(h.dataHeight);
    const double range = h.maxDist;
    const bool full = horizontalAperture(h) == 360.0f;
    const int n = std::max(kWidth, kHeight);
    const int rows = full ? n : kHeight;
    const int cols = full ? n : kWidth;
    mapX.create(rows, cols, CV_32F);
    mapY.create(rows, cols, CV_32F);
    mapX.setTo(-1);
    mapY.setTo(-1);
    if (!full) {
        const double s = range / (kHeight * 0.95);
        const double a = horizontalAperture(h) * kPi / 180;
        const double t = a / beams;
        const double centre = (kWidth / 2) - 0.5;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                const double x = (j - centre) * s, y = i * s;
                const double r = std::sqrt(x * x + y * y);
                const double p = (std::atan2(x, y) - (t / 2 - a / 2)) / t + 1;
                const double q = r / h.distReso + 1;
                if (r <= range && p >= 1 && p <= beams && q >= 1 && q <= samples - 1) {
                    mapX.at<float>(i, j) = float(p - 1);
                    mapY.at<float>(i, j) = float(q - 1);
                }
            }
        }
        return;
    }
    const double centre = (n / 2) - 0.5;
    const double step = range / n * 2;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const double x = step * (i - centre), y = step * (j - centre);
            const double p = (kPi + std::atan2(y, x)) / (2 * kPi / beams);
            const double q = std::sqrt(x * x + y * y) / (range / samples);
            if (p >= 0 && p < beams && q >= 0 && q < samples - 1) {
                mapX.at<float>(i, j) = float(p);
                mapY.at<float>(i, j) = float(q);
            }
        }
    }
}

struct Inputs {
    std::vector<std::vector<uint8_t>> frames; // raw frame bytes, as they come from the ring
    std::vector<cv::Mat> mats; // the same bytes seen by OpenCV
};

Inputs makeInputs(const Case &c)
{
    Inputs in;
    std::mt19937 rng(7);
    const std::size_t bytes = std::size_t(c.beams) * c.samples * (c.code ? 2 : 1);
    for (int k = 0; k < kInputs; ++k) {
        std::vector<uint8_t> frame(bytes);
        for (auto &b : frame)
            b = uint8_t(rng());
        // 16-bit echoes mostly below 256, as the head sends them.
        if (c.code)
            for (std::size_t i = 1; i < bytes; i += 2)
                frame[i] = frame[i] < 16 ? 1 : 0;
        in.frames.push_back(std::move(frame));
    }
    for (auto &f : in.frames)
        in.mats.emplace_back(c.samples, c.beams, c.code ? CV_16U : CV_8U, f.data());
    return in;
}

struct Contestants {
    packageInfo header;
    KtForwardImage former { kWidth, kHeight };
    std::vector<uint8_t> image;
    cv::Mat map1, map2, out, out16;
    Inputs inputs;
    int next = 0;

    explicit Contestants(const Case &c)
        : header(headerOf(c))
        , image(std::size_t(kWidth) * kWidth)
        , inputs(makeInputs(c))
    {
        former.setKernel(gKernel);
        cv::Mat mapX, mapY;
        remapPositions(header, mapX, mapY);
        cv::convertMaps(mapX, mapY, map1, map2, CV_16SC2);
        // Maps built once, outside the timing, as ours are.
        former.generateForwardImage(
            header, inputs.frames[0].data(), inputs.frames[0].size(), image.data());
    }

    void ours()
    {
        const auto &f = inputs.frames[next++ % kInputs];
        benchmark::DoNotOptimize(
            former.generateForwardImage(header, f.data(), f.size(), image.data()));
        benchmark::ClobberMemory();
    }

    void remap()
    {
        const cv::Mat &src = inputs.mats[next++ % kInputs];
        if (src.depth() == CV_8U) {
            cv::remap(src, out, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
        } else {
            // The picture is 8-bit: remap's 16-bit result still has to be converted.
            cv::remap(src, out16, map1, map2, cv::INTER_LINEAR, cv::BORDER_CONSTANT);
            out16.convertTo(out, CV_8U);
        }
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
};

// The calling thread's CPU time: on a machine shared with other work the
// time spent descheduled would otherwise land on whoever ran at that moment.
double threadSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

template<typename F> double secondsFor(F &&f)
{
    const double t0 = threadSeconds();
    for (int i = 0; i < kCallsPerRound; ++i)
        f();
    return threadSeconds() - t0;
}

void printRounds(int rounds)
{
    std::printf(
        "%d rounds x %d calls, %d rotating inputs, OpenCV %s, %d thread(s), our %s kernel\n",
        rounds, kCallsPerRound, kInputs, CV_VERSION, cv::getNumThreads(),
        FanKernel::choose(gKernel) == FanKernel::Kind::Avx2 ? "AVX2" : "portable");
    for (const Case &c : kCases) {
        Contestants k(c);
        std::vector<double> ratios;
        double oursTotal = 0, remapTotal = 0;
        std::printf("%-18s", c.name);
        for (int r = 0; r < rounds; ++r) {
            // Alternate who goes first, so neither always meets warm caches.
            double o, m;
            if (r % 2 == 0) {
                o = secondsFor([&] { k.ours(); });
                m = secondsFor([&] { k.remap(); });
            } else {
                m = secondsFor([&] { k.remap(); });
                o = secondsFor([&] { k.ours(); });
            }
            oursTotal += o;
            remapTotal += m;
            ratios.push_back(o / m);
            std::printf(" %.2f", o / m);
        }
        std::sort(ratios.begin(), ratios.end());
        const double calls = double(rounds) * kCallsPerRound;
        std::printf("\n%-18s median ratio %.3f  (ours %.3f ms, remap %.3f ms per call)\n", "",
            ratios[ratios.size() / 2], 1e3 * oursTotal / calls, 1e3 * remapTotal / calls);
    }
}

void BM_Ours(benchmark::State &state)
{
    Contestants k(kCases[state.range(0)]);
    for (auto _ : state)
        k.ours();
    state.SetLabel(kCases[state.range(0)].name);
}
BENCHMARK(BM_Ours)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Remap(benchmark::State &state)
{
    Contestants k(kCases[state.range(0)]);
    for (auto _ : state)
        k.remap();
    state.SetLabel(kCases[state.range(0)].name);
}
BENCHMARK(BM_Remap)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    cv::setNumThreads(1); // one thread, as our former runs
    int rounds = 15;
    bool googleBenchmark = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--portable")
            gKernel = FanKernel::Kind::Portable;
        else if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            googleBenchmark = true;
    }
    printRounds(rounds);
    if (googleBenchmark) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
