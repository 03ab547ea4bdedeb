// Recording, indexing and playback pacing.
//
//   BM_RecordFromRing   packets written per second by the recorder, the ring
//                       kept full by a writer that waits for it to drain;
//                       with navigation: a full batch of NMEA inputs handed
//                       in per round, kept beside the record
//   BM_IndexRecord      frames indexed per second on a 1 GiB record, with the
//                       page cache warm, and cold (pages dropped each pass)
//   BM_PlaybackPacing   frame interval of a 20 fps record played at 4x, as the
//                       ring's reader sees it (requested 12.5 ms)
#include "core/InformationCenter.h"
#include "datapath/PacketRing.h"
#include "recording/FileRead.h"
#include "recording/FileSave.h"
#include "recording/RecordIndex.h"
#include "recording/RecordSeries.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Size in bytes of one ring slot and equally of one record in the files written here, so a packet
// can go to either unchanged.
constexpr int kRecord = int(KtForwardSDK::kPacketSlotSize);

// Builds one full record: the header at the front, filler bytes behind it. Header fields not set
// here are zero. Time advances 50 ms per frame, in step with the default work cycle of 0.05 s, so
// frame 2 is stamped 100.
QByteArray packet(uint32_t frame, int serial, int count, float workCycle = 0.05f)
{
    KtForwardSDK::packageInfo h {};
    h.frameSerialNum = frame;
    h.packSerialNum = uint16_t(serial);
    h.packNumPerFrame = uint16_t(count);
    h.workCycle = workCycle;
    h.utcTime = uint64_t(frame) * 50;
    QByteArray p(kRecord, '\x5a');
    std::memcpy(p.data(), &h, sizeof h);
    return p;
}

// The folder is made on the first call and shared by all benchmarks in the run; QTemporaryDir
// removes it with its contents when the static is destroyed at exit.
QString benchDir()
{
    // Beside the build, on this machine's disk (not a memory file system).
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-recording-XXXXXX"));
    return dir.path();
}

// This thread plays the network side: it pushes a batch, waits until the recorder has emptied the
// ring, and repeats. Each iteration has its own FileSave, while ring and hub are shared by all of
// them.
void BM_RecordFromRing(benchmark::State &state)
{
    const bool withNavigation = state.range(0) != 0;
    QVector<NavInput> navInputs(256);
    for (int i = 0; i < navInputs.size(); ++i) {
        navInputs[i].line.utcMs = 1000 + i;
        navInputs[i].line.source = QStringLiteral("nmea-udp:10110");
        navInputs[i].line.payload
            = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    }
    uint64_t navWritten = 0;
    PacketRing ring(uint16_t(kRecord), uint16_t(KtForwardSDK::kRingSlotCount));
    InformationCenter hub;
    const QString path = benchDir() + QStringLiteral("/record.DB");
    const int perFrame = 74; // 512 beams x 1000 16-bit samples
    const int batch = 11000;
    uint64_t packets = 0;
    uint64_t lost = 0;
    // Built once; the loop patches only the two serial numbers, which keeps the cost of making
    // packets out of the measurement.
    QByteArray p = packet(1, 0, perFrame);
    uint32_t n = 0;
    for (auto _ : state) {
        FileSave save(ring, hub);
        save.startSaving(QUrl::fromLocalFile(path).toString());
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < batch; ++i, ++n) {
                // n runs on through rounds and iterations, so frames stay consecutive: n = 73 is
                // the last packet of frame 1 (number 73), n = 74 the first of frame 2 (number 0).
                const uint32_t frame = n / perFrame + 1;
                const uint16_t number = uint16_t(n % perFrame);
                std::memcpy(
                    p.data() + offsetof(KtForwardSDK::packageInfo, frameSerialNum), &frame, 4);
                std::memcpy(
                    p.data() + offsetof(KtForwardSDK::packageInfo, packSerialNum), &number, 2);
                ring.push(reinterpret_cast<const uint8_t *>(p.constData()), std::size_t(kRecord));
                // Handed in halfway through the batch, while packets are still being pushed.
                // Twenty rounds make 20 x 256 = 5120 inputs per iteration.
                if (withNavigation && i == batch / 2)
                    save.takeNavInputs(NavSourceChoice::Origin::Nmea, navInputs);
            }
            // Without this wait the next batch could overtake the recorder and overwrite packets
            // it has not taken yet.
            while (ring.hasRecorderPacket())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        packets += uint64_t(20) * batch;
        lost += ring.recorderLost();
        save.stopSaving();
        save.stop();
        navWritten += uint64_t(save.navInputsWritten());
        // The recorder never writes over an earlier recording's files: each
        // round starts from an empty folder, as the first did.
        state.PauseTiming();
        // The patterns match only this benchmark's files; gib.DB and pace.DB in the same folder
        // must stay.
        for (const QString &file :
            QDir(benchDir())
                .entryList({ QStringLiteral("record*.DB"), QStringLiteral("record*.DB.nav") }))
            QFile::remove(benchDir() + QLatin1Char('/') + file);
        state.ResumeTiming();
    }
    state.counters["packets/s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
    state.counters["MB/s"]
        = benchmark::Counter(double(packets) * kRecord / 1e6, benchmark::Counter::kIsRate);
    state.counters["lost"] = double(lost);
    state.counters["nav inputs"] = double(navWritten);
}
// Wall time is needed because this thread sleeps while the ring drains, which CPU time would not
// show. The iteration count is fixed, as each one already records 220000 packets.
BENCHMARK(BM_RecordFromRing)
    ->ArgName("navigation")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The warm and cold runs share one file: a later call finds it and returns at once. An empty path
// means it could not be created.
QString gibRecord()
{
    // 1 GiB of 10-packet frames, written once.
    const QString path = benchDir() + QStringLiteral("/gib.DB");
    if (QFile::exists(path))
        return path;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The division rounds down, so one more record brings the file to at least 1 GiB while keeping
    // it a whole number of records.
    const qint64 records = (qint64(1) << 30) / kRecord + 1;
    QByteArray chunk;
    for (qint64 r = 0; r < records; ++r) {
        chunk += packet(uint32_t(r / 10 + 1), int(r % 10), 10);
        // Writes about 1000 records at a time to bound memory; the second condition writes the
        // shorter remainder after the last record.
        if (chunk.size() >= 1000 * kRecord || r + 1 == records) {
            f.write(chunk);
            chunk.clear();
        }
    }
    // flush() passes Qt's buffer to the kernel and fdatasync puts it on disk. Both matter for the
    // cold run, since POSIX_FADV_DONTNEED does not drop pages that are still dirty.
    f.flush();
    ::fdatasync(int(f.handle()));
    return path;
}

void BM_IndexRecord(benchmark::State &state)
{
    const bool cold = state.range(0) != 0;
    const QString path = gibRecord();
    qint64 frames = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        if (cold) {
            // Dropping the cache is not timed. Offset 0 with length 0 covers the whole file.
            state.PauseTiming();
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
            state.ResumeTiming();
        }
        // Series and index are new in each pass, so opening the record is part of the measured
        // time.
        RecordSeries series;
        if (!series.open({ path })) {
            state.SkipWithError("cannot open the record");
            return;
        }
        std::vector<RecordFrame> index;
        RecordIndex::build(series, index);
        frames += qint64(index.size());
        bytes += series.totalRecords() * kRecord;
        benchmark::DoNotOptimize(index.data());
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IndexRecord)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// A reader thread stamps the arrival of each new frame while FileRead plays the file into the
// ring. The file has 40 frames but the reader collects 82 stamps, so the run relies on playback
// starting over at the end; otherwise the join below would not return.
void BM_PlaybackPacing(benchmark::State &state)
{
    const QString path = benchDir() + QStringLiteral("/pace.DB");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (uint32_t frame = 1; frame <= 40; ++frame)
            for (int k = 0; k < 4; ++k)
                f.write(packet(frame, k, 4, 0.05f));
    }
    PacketRing ring(uint16_t(kRecord), uint16_t(KtForwardSDK::kRingSlotCount));
    InformationCenter hub;
    const int intervals = 80;
    double sum = 0, worst = 0;
    int measured = 0;
    std::vector<double> deviations;
    for (auto _ : state) {
        std::vector<std::chrono::steady_clock::time_point> at;
        std::atomic<bool> done { false };
        std::thread reader([&] {
            QByteArray slot(kRecord, '\0');
            uint32_t last = 0;
            // Runs until there are 82 stamps: 81 intervals, of which the first is left out below,
            // leaving the 80 wanted.
            while (!done && int(at.size()) <= intervals + 1) {
                if (!ring.takePacket(reinterpret_cast<uint8_t *>(slot.data()))) {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    continue;
                }
                uint32_t s;
                std::memcpy(
                    &s, slot.constData() + offsetof(KtForwardSDK::packageInfo, frameSerialNum), 4);
                // Only the first packet of a frame is stamped. Starting from 0 makes frame 1
                // count, and the step from frame 40 back to 1 is a change too.
                if (s != last)
                    at.push_back(std::chrono::steady_clock::now());
                last = s;
            }
        });
        FileRead read(ring, hub);
        // 50 ms per frame at four times the speed gives the 12.5 ms used as the target below.
        read.setRate(4.0);
        read.openAndStart(QUrl::fromLocalFile(path).toString());
        // Playback must keep running until the reader has its stamps, so the join comes before
        // stopReading(). It also makes reading the vector from this thread free of races.
        reader.join();
        read.stopReading();
        // Starting at 2 skips the interval between the first two frames, which may still carry the
        // start of playback.
        for (int i = 2; i < int(at.size()); ++i) {
            const double ms = std::chrono::duration<double, std::milli>(
                at[std::size_t(i)] - at[std::size_t(i) - 1])
                                  .count();
            sum += ms;
            worst = std::max(worst, std::abs(ms - 12.5));
            deviations.push_back(std::abs(ms - 12.5));
            ++measured;
        }
        // The hub's queued reports have nowhere to go here.
        QCoreApplication::removePostedEvents(&hub);
    }
    state.counters["mean_ms"] = measured ? sum / measured : 0;
    state.counters["worst_dev_ms"] = worst;
    // Intervals off by more than 10 % (1.25 ms), and the 95th percentile of the deviation.
    std::sort(deviations.begin(), deviations.end());
    // Two iterations of 80 intervals give 160 values, so index 152 is taken. The rounded-down
    // index stays below the size for any non-empty list.
    state.counters["p95_dev_ms"]
        = deviations.empty() ? 0 : deviations[deviations.size() * 95 / 100];
    // A fraction, not a percentage: 8 of 160 gives 0.05. The lower bound of 1 avoids dividing by
    // zero when nothing was measured.
    state.counters["over_10pct"] = double(std::count_if(deviations.begin(), deviations.end(),
                                       [](double d) { return d > 1.25; }))
        / std::max<std::size_t>(1, deviations.size());
}
BENCHMARK(BM_PlaybackPacing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // The application object must outlive the benchmarks, which use Qt's event posting.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter left out the index benchmark there is no such file, and remove() merely returns
    // false.
    QFile::remove(benchDir() + QStringLiteral("/gib.DB"));
    return 0;
}
