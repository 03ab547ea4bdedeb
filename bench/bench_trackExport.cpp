// The track of a recording: placing frames by recorded NMEA inputs
// (NavTrackChoice: two geodesic problems per frame with mounting offsets),
// and the whole track built from a record file with its sidecar and written
// as GPX. Frames per second.
//
//   build/bench/bench_trackExport --benchmark_min_time=2
#include "export/GpxTrackWriter.h"
#include "export/RecordTrack.h"
#include "nav/NavSidecarWriter.h"
#include "nav/NavTrackChoice.h"
#include "sdk/packageInfo.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int64_t kT0 = 1700000000000;
// The readings stop exactly where the frames do: 20000 frames of 50 ms are 1000 s, so the last
// frame falls on the last fix. Change either constant and every loop below follows.
constexpr int kFrames = 20000; // 20 frames a second: 1000 s
constexpr int kFrameMs = 50;

// A fix a second, moving north-east, with a heading.
NavTrack nmeaTrack()
{
    NavTrack track;
    // The bound is inclusive, so 1001 readings go in and the frames after second 999 still have a
    // later reading.
    for (int s = 0; s <= kFrames * kFrameMs / 1000; ++s) {
        NavReading r;
        r.position = NavGeodesy::Point { 30.0 + s * 1e-5, 122.0 + s * 1e-5 };
        r.altitude = 2.0;
        // Turns 7 degrees a second and wraps below 360: second 52 gives 364, stored as 4.
        r.heading = std::fmod(s * 7.0, 360.0);
        track.add(kT0 + s * 1000, r);
    }
    return track;
}

void BM_PlaceFrames(benchmark::State &state)
{
    const NavTrack nmea = nmeaTrack();
    // This track and the head reading below stay empty, so a position can come only from the NMEA
    // track.
    const NavTrack mavlink;
    const NavTrackChoice choice(nmea, mavlink, { 2.0, 1.0, 0.5 });
    const NavReading head;
    for (auto _ : state) {
        for (int k = 0; k < kFrames; ++k)
            benchmark::DoNotOptimize(choice.at(head, kT0 + k * kFrameMs));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlaceFrames)->Unit(benchmark::kMillisecond);

QString sentence(const QByteArray &body)
{
    // The NMEA checksum is the XOR of the characters between $ and *, written as two hex digits.
    // The zero padding matters for small sums: the body AB gives 0x41 ^ 0x42 = 3, written as
    // $AB*03. The body must hold no % marker, or the second arg call would fill it.
    uint8_t sum = 0;
    for (const char c : body)
        sum ^= uint8_t(c);
    return QStringLiteral("$%1*%2")
        .arg(QString::fromLatin1(body))
        .arg(sum, 2, 16, QLatin1Char('0'));
}

// One record per frame, no fix in the headers; a GGA and an HDT a second beside it.
bool writeRecording(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One buffer serves every record: only the header at its front is rewritten, and the filler
    // behind it stays.
    QByteArray record(int(KtForwardSDK::kPacketSlotSize), '\x5a');
    for (int k = 1; k <= kFrames; ++k) {
        KtForwardSDK::packageInfo h {};
        h.frameSerialNum = uint32_t(k);
        // Each record is a whole frame by itself, so the benchmark can expect one track point per
        // record.
        h.packNumPerFrame = 1;
        h.utcTime = uint64_t(kT0 + k * kFrameMs);
        std::memcpy(record.data(), &h, sizeof h);
        if (f.write(record) != record.size())
            return false;
    }
    NavSidecarWriter writer;
    if (!writer.open(path))
        return false;
    for (int s = 0; s <= kFrames * kFrameMs / 1000; ++s) {
        // 0.0006 minutes is 1e-5 degrees, the same speed as in nmeaTrack. Both %1 markers take the
        // same minutes, zero-padded to 8 characters behind the whole degrees: second 1 gives
        // 3000.00060 and 12200.00060.
        const double minutes = s * 0.0006;
        const QByteArray gga
            = QStringLiteral("GPGGA,000000.00,30%1,N,122%1,E,1,08,0.9,2.0,M,0.0,M,,")
                  .arg(minutes, 8, 'f', 5, QLatin1Char('0'))
                  .toLatin1();
        const QByteArray hdt
            = QStringLiteral("HEHDT,%1,T").arg(std::fmod(s * 7.0, 360.0), 0, 'f', 1).toLatin1();
        if (!writer.writeNmea(
                kT0 + s * 1000, QStringLiteral("nmea-udp:10110"), sentence(gga).toLatin1())
            || !writer.writeNmea(
                kT0 + s * 1000, QStringLiteral("nmea-udp:10110"), sentence(hdt).toLatin1()))
            return false;
    }
    return true;
}

void BM_BuildAndWriteGpx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.DB"));
    if (!writeRecording(path)) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    RecordTrack::Options options;
    options.mounting = { 2.0, 1.0, 0.5 };
    for (auto _ : state) {
        const RecordTrack::Result track = RecordTrack::build(path, { path }, options);
        // The rate below counts kFrames per pass, so a shorter track would look faster than it is.
        // The return is needed because SkipWithError does not leave the loop.
        if (track.points.size() != std::size_t(kFrames)) {
            state.SkipWithError("frames were left without a position");
            return;
        }
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        GpxTrackWriter::write(out, QStringLiteral("run"), track);
        benchmark::DoNotOptimize(out.data().size());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BuildAndWriteGpx)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
