// Playback with navigation: the cost per shown frame of placing the sonar
// from an hour of recorded NMEA (10 fixes and 10 headings a second), i.e.
// the interpolation in the recorded track and the state the window shows.
#include "nav/NavControl.h"
#include "nav/NavReplay.h"
#include "nav/NavSidecarWriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int64_t kT0 = 1766000000000;
constexpr int kFixes = 36000; // an hour at 10 Hz

QByteArray withChecksum(const QByteArray &body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// A fix moving north at about 1 m/s.
QByteArray gga(int i)
{
    const double minutes = 0.5 + i * 0.1 / 1852.0;
    return withChecksum("GPGGA,120000,30"
        + QByteArray::number(minutes, 'f', 5).rightJustified(8, '0')
        + ",N,12200.00000,E,1,08,0.9,12.0,M,0.0,M,,");
}

QByteArray hdt(int i)
{
    return withChecksum("GPHDT," + QByteArray::number((i % 3600) * 0.1, 'f', 1) + ",T");
}

} // namespace

static void BM_ReplayFrame(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("dive.DB"));
    {
        NavSidecarWriter writer;
        if (!writer.open(record)) {
            state.SkipWithError("sidecar not written");
            return;
        }
        for (int i = 0; i < kFixes; ++i) {
            writer.writeNmea(kT0 + i * 100, QStringLiteral("nmea-udp:10110"), gga(i));
            writer.writeNmea(kT0 + i * 100 + 5, QStringLiteral("nmea-udp:10110"), hdt(i));
        }
    }
    NavControl control;
    NavReplay replay(control);
    bool read = false;
    QEventLoop loop;
    QObject::connect(&replay, &NavReplay::tracksRead, &loop, [&] {
        read = true;
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    replay.open({ record });
    loop.exec();
    if (!read) {
        state.SkipWithError("sidecar not read");
        return;
    }
    KtForwardSDK::packageInfo header;
    std::memset(&header, 0, sizeof header);
    // Frames at 20 a second through the hour, round and round.
    int64_t frame = 0;
    for (auto _ : state) {
        header.utcTime = uint64_t(kT0 + (frame % (kFixes * 2)) * 50);
        replay.showFrame(header);
        ++frame;
    }
    benchmark::DoNotOptimize(control.state().position());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayFrame);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
