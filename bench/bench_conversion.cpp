// Conversion of records into EVD files and MP4 videos, on a record of
// 512 beams x 1000 samples 16-bit frames at a 0.1 s ping period.
//
//   BM_EvdConversion     whole conversion, record file to EVD file
//   BM_Mp4Conversion/0   whole conversion, record file to MP4 video, H.264 (the default)
//   BM_Mp4Conversion/1   the same in mp4v; counter "bytes": the video's size
//   BM_ReadFrames        the reading and assembling of the frames alone
//   BM_EvdPing           one frame into an EVD ping (decibels and layout)
//   BM_EvdFanPing        one fan image of that size resampled into a 768-beam ping
//   BM_VideoPicture      one frame into its 1024x768 picture (image, colour, overlays, text)
//   BM_VideoEncode/0, /1 one picture fitted and encoded, H.264 and mp4v
//
// Counters: frames/s, and realtime = record duration / conversion time (how
// many times faster than the sonar made the frames).
#include "EvdFixtures.h"
#include "recording/EvdConversion.h"
#include "recording/EvdPingWriter.h"
#include "recording/RecordFrameReader.h"
#include "recording/RecordPictureFormer.h"
#include "recording/VideoConversion.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KtForwardSDK;

namespace {

constexpr int kFrames = 30;
constexpr double kWorkCycle = 0.1;

EvdFixtures::Frame bigFrame(uint32_t serial)
{
    EvdFixtures::Frame f;
    f.serial = serial;
    f.beams = 512;
    f.rows = 1000;
    f.dataWidth = 1;
    f.aperture = 130.0f;
    f.utc = 1700000000000ull + serial * 100;
    f.sample = [serial](uint32_t r, uint32_t b) {
        return uint32_t(3000 + 2500 * std::sin(r * 0.02 + b * 0.05 + serial)) & 0xffff;
    };
    return f;
}

struct Record {
    QTemporaryDir dir;
    QString path;
    Record()
    {
        path = dir.filePath(QStringLiteral("bench.DB"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (uint32_t s = 1; s <= kFrames; ++s) {
            QByteArray r = EvdFixtures::records(bigFrame(s));
            const float cycle = float(kWorkCycle);
            for (qsizetype at = 0; at < r.size(); at += kPacketSlotSize) {
                std::memcpy(r.data() + at + offsetof(packageInfo, workCycle), &cycle, 4);
                const float step = 0.03f;
                std::memcpy(r.data() + at + offsetof(packageInfo, distReso), &step, 4);
            }
            f.write(r);
        }
    }
};

Record &record()
{
    static Record r;
    return r;
}

void setCounters(benchmark::State &state, int framesPerIteration)
{
    state.counters["frames/s"] = benchmark::Counter(
        double(framesPerIteration) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["realtime"] = benchmark::Counter(
        framesPerIteration * kWorkCycle * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_EvdConversion(benchmark::State &state)
{
    const QString out = record().dir.filePath(QStringLiteral("bench.evd"));
    EvdConversion conversion;
    for (auto _ : state) {
        QFile::remove(out);
        const auto r = conversion.convert({ record().path }, out);
        if (!r.ok() || r.pingsWritten != kFrames)
            state.SkipWithError("conversion failed");
    }
    setCounters(state, kFrames);
}

VideoCodec codecOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? VideoCodec::H264 : VideoCodec::Mp4v;
}

void BM_Mp4Conversion(benchmark::State &state)
{
    const QString out = record().dir.filePath(QStringLiteral("bench.mp4"));
    VideoConversion conversion({}, codecOf(state));
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile::remove(out);
        const auto r = conversion.convert({ record().path }, out);
        if (!r.ok() || r.framesWritten != kFrames || r.fellBack)
            state.SkipWithError("conversion failed");
        bytes = QFileInfo(r.output).size();
    }
    setCounters(state, kFrames);
    state.counters["bytes"] = double(bytes);
    state.SetLabel(codecOf(state).label().toStdString());
}

void BM_ReadFrames(benchmark::State &state)
{
    for (auto _ : state) {
        RecordFrameReader reader;
        reader.open({ record().path });
        qint64 frames = 0;
        reader.read([&frames](const packageInfo &, const uint8_t *, std::size_t) {
            ++frames;
            return true;
        });
        benchmark::DoNotOptimize(frames);
    }
    setCounters(state, kFrames);
}

// One assembled frame, as the reader hands it out.
struct OneFrame {
    packageInfo header {};
    std::vector<uint8_t> data;
    OneFrame()
    {
        RecordFrameReader reader;
        reader.open({ record().path });
        reader.read([this](const packageInfo &h, const uint8_t *d, std::size_t size) {
            header = h;
            data.assign(d, d + size);
            return false;
        });
    }
};

class NullDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 len) override { return len; }
};

void BM_EvdPing(benchmark::State &state)
{
    static OneFrame frame;
    EvdPingWriter writer;
    NullDevice out;
    out.open(QIODevice::WriteOnly);
    for (auto _ : state)
        writer.writeFrame(frame.header, frame.data.data(), frame.data.size(), out);
    setCounters(state, 1);
}

// A fan image (kind 2) of the same size: resampled into 768 beams, each
// sample's decibels computed on the way.
void BM_EvdFanPing(benchmark::State &state)
{
    static OneFrame frame;
    packageInfo header = frame.header;
    header.packType = kFanImage;
    EvdPingWriter writer;
    NullDevice out;
    out.open(QIODevice::WriteOnly);
    for (auto _ : state) {
        if (writer.writeFrame(header, frame.data.data(), frame.data.size(), out)
            != EvdPingWriter::Outcome::Written)
            state.SkipWithError("frame skipped");
    }
    setCounters(state, 1);
}

void BM_VideoPicture(benchmark::State &state)
{
    static OneFrame frame;
    RecordPictureFormer former;
    QImage image;
    for (auto _ : state) {
        packageInfo h = frame.header;
        former.colouredImage(h, frame.data.data(), frame.data.size(), image);
        benchmark::DoNotOptimize(former.videoPicture(image, h));
    }
    setCounters(state, 1);
}

void BM_VideoEncode(benchmark::State &state)
{
    static OneFrame frame;
    RecordPictureFormer former;
    QImage image;
    packageInfo h = frame.header;
    former.colouredImage(h, frame.data.data(), frame.data.size(), image);
    const QImage picture = former.videoPicture(image, h);
    const QString out = record().dir.filePath(QStringLiteral("encode.mp4"));
    VideoEncoder encoder(codecOf(state));
    if (!encoder.open(out, 10.0, picture.size()) || encoder.fellBack()) {
        state.SkipWithError("encoder did not open");
        return;
    }
    const QSize size = encoder.frameSize();
    for (auto _ : state) {
        if (!encoder.write(VideoConversion::fitted(picture, size.width(), size.height())))
            state.SkipWithError("frame refused");
    }
    encoder.release();
    setCounters(state, 1);
    state.SetLabel(codecOf(state).label().toStdString());
}

} // namespace

BENCHMARK(BM_EvdConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mp4Conversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EvdPing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EvdFanPing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoPicture)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The overlays draw text: a GUI application without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
