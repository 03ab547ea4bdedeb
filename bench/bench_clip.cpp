// Clip writing: a clip of a 58 MB recording (1000 frames of 10 records)
// written as a new record file, fsync and rename included; bytes/s of
// records written. Arg: frames in the clip.
//
//   build/bench/bench_clip --benchmark_min_time=2
#include "recording/ClipWriter.h"
#include "recording/RecordIndex.h"
#include "recording/RecordSeries.h"
#include "sdk/packageInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Writes a synthetic recording into a temporary directory, indexes it once, then times the writing
// of a centred run of its frames to a new file. The series, the index and the writer are shared by
// all iterations, so only the clip itself is measured. A failure while preparing or writing ends
// the benchmark with an error instead of a figure.
constexpr int kFrames = 1000;
constexpr int kRecordsPerFrame = 10;

bool writeRecording(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // One buffer serves every record: only the header at its front is overwritten, the rest keeps
    // the fill byte.
    QByteArray record(RecordSeries::kRecordSize, '\x5a');
    for (uint32_t frame = 1; frame <= kFrames; ++frame) {
        for (int p = 0; p < kRecordsPerFrame; ++p) {
            KtForwardSDK::packageInfo h {};
            h.frameSerialNum = frame;
            h.packSerialNum = uint16_t(p);
            h.packNumPerFrame = kRecordsPerFrame;
            // All ten records of a frame carry the same time, and each frame is 50 later than the
            // one before.
            h.utcTime = 1700000000000ull + frame * 50;
            std::memcpy(record.data(), &h, sizeof h);
            if (f.write(record) != record.size())
                return false;
        }
    }
    // The file is closed as f goes out of scope, so the caller can open the complete recording.
    return true;
}

void BM_WriteClip(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("run.DB"));
    if (!writeRecording(source)) {
        state.SkipWithError("cannot write the recording");
        return;
    }
    RecordSeries series;
    std::vector<RecordFrame> frames;
    if (!series.open({ source })
        || RecordIndex::build(series, frames) != RecordIndex::Result::Done) {
        state.SkipWithError("cannot index the recording");
        return;
    }
    const int64_t count = state.range(0);
    // Centres the clip: 100 frames start at index 450 and end at 549, the last index being
    // inclusive; 1000 frames cover 0 to 999.
    const int64_t first = (kFrames - count) / 2;
    ClipWriter writer;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString out = dir.filePath(QStringLiteral("clip.DB"));
        const auto r = writer.write(series, frames, first, first + count - 1, out);
        if (!r.ok()) {
            state.SkipWithError(qPrintable(ClipWriter::failureText(r)));
            return;
        }
        bytes += r.records * RecordSeries::kRecordSize;
        // Removing the clip is kept off the clock, and the next iteration finds the name free
        // again.
        state.PauseTiming();
        QFile::remove(r.output);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
    state.counters["records/s"] = benchmark::Counter(
        double(bytes / RecordSeries::kRecordSize), benchmark::Counter::kIsRate);
}
// Wall time, because a thread waiting for the disk uses no CPU time and the fsync would hardly
// show.
BENCHMARK(BM_WriteClip)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
