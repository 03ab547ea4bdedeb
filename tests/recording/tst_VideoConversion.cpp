/*
 * Turns small synthetic recordings into videos and frame images and examines the results by
 * reading them back. Helpers build records of known pixels, rate and kind, which the tests write
 * to a temporary folder as .DB files. VideoConversion and FrameImageExport are called directly and
 * return a result; RecordVideoExport runs on an ExportQueue and reports through signals, so its
 * tests set up their signal spies first, start the export and then process events until the queue
 * stops. Folder listings taken before and after show that failed or interrupted work leaves no
 * files behind.
 */
#include "EvdFixtures.h"
#include "RecordFixtures.h"
#include "VideoProbe.h"
#include "common/SonarFrames.h"
#include "datapath/ColorPalettes.h"
#include "datapath/SonarPictureComposer.h"
#include "recording/ExportQueue.h"
#include "recording/FrameImageExport.h"
#include "recording/RecordVideoExport.h"
#include "recording/VideoConversion.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <opencv2/videoio.hpp>

#include <cmath>
#include <memory>

using namespace KtForwardSDK;
using EvdFixtures::Frame;

namespace {

// The waterfall picture is twice this wide, 16 columns: the first 8 show frequency strengths, the
// last 8 angle strengths.
constexpr int kDoaBins = 8;
// The byte a bright DOA strength becomes at the export's scale of 0.001.
constexpr int kDoaBright = 250;

// DOA frames of 8 bins: strong frequency strengths, zero angle strengths,
// frequencies 1 to 8 kHz and angles -40 to 30 degrees.
QByteArray doaRecording(int frames, float workCycle)
{
    QByteArray all;
    for (int i = 1; i <= frames; ++i) {
        // Four arrays of 8 floats take 4 x 8 x 4 = 128 bytes, the same as the 16 rows of 8
        // one-byte samples that the header declares.
        QByteArray data(16 * kDoaBins, '\0');
        float *values = reinterpret_cast<float *>(data.data());
        for (int b = 0; b < kDoaBins; ++b) {
            values[b] = 1000.0f * float(b + 1);
            // 250 x 1000 = 250000, which the scale of 0.001 brings back to 250, the palette index
            // the tests look up.
            values[kDoaBins + b] = kDoaBright * 1000.0f;
            values[2 * kDoaBins + b] = -40.0f + 10.0f * float(b);
            values[3 * kDoaBins + b] = 0.0f;
        }
        packageInfo h {};
        h.packType = kDoaData;
        h.numPerRow = kDoaBins;
        h.rowNumPerPack = 16; // 16 N one-byte samples: the four arrays in one packet
        h.frameSerialNum = uint32_t(i);
        h.workCycle = workCycle;
        // Frames are 100 ms apart whatever the work cycle. A cycle of 0.2 s must still give 5
        // frames per second, which shows that the video's rate comes from the cycle and not from
        // these times.
        h.utcTime = 1700000000000ull + uint64_t(i) * 100;
        h.doaFreq = 4500;
        h.doaFregValue = 3.25f;
        h.doa = 12.5f;
        h.doaValue = 0.8f;
        for (const QByteArray &packet : SonarFrames::packets(h, data))
            all += packet;
    }
    return all;
}

// A record of the kind asked for whose frames carry the work cycle asked for.
QByteArray recording(int frames, float workCycle, uint8_t kind = kBeamData)
{
    if (kind == kDoaData)
        return doaRecording(frames, workCycle);
    QByteArray all;
    for (int i = 1; i <= frames; ++i) {
        Frame f;
        f.kind = kind;
        f.serial = uint32_t(i);
        f.beams = 64;
        f.rows = 80;
        f.utc = 1700000000000ull + uint64_t(i) * 100;
        // A slanted pattern that moves with the frame number, so the fan is never flat and
        // successive frames differ: row 1, beam 2 is 3 + 10 + 11 = 24 in frame 1 and 35 in frame
        // 2.
        f.sample = [i](uint32_t r, uint32_t b) { return (r * 3 + b * 5 + uint32_t(i) * 11) % 256; };
        // A frame can span several slots, each with a header of its own, so both loops below step
        // through all of them. The values go in with memcpy because an offset such as 109 is not
        // aligned for a float.
        QByteArray r = EvdFixtures::records(f);
        // The fixture's work cycle is fixed; the header field sits at byte 109 of every record.
        for (qsizetype at = 0; at < r.size(); at += kPacketSlotSize)
            std::memcpy(r.data() + at + offsetof(packageInfo, workCycle), &workCycle, 4);
        // A range step keeps the fan's scale meaningful.
        const float step = 0.1f;
        for (qsizetype at = 0; at < r.size(); at += kPacketSlotSize)
            std::memcpy(r.data() + at + offsetof(packageInfo, distReso), &step, 4);
        all += r;
    }
    return all;
}

// What a finished video says about itself and what it really holds: frames is the count the
// container states, framesRead the number that decoded. A file that does not open leaves the
// defaults, with opened false.
struct Probe {
    bool opened = false;
    int frames = 0;
    double fps = 0;
    int width = 0;
    int height = 0;
    QString fourcc;
    int framesRead = 0;
    double meanSpread = 0; // how much the first frame varies (overlays, image)
};

Probe probe(const QString &path)
{
    Probe p;
    cv::VideoCapture capture(QFile::encodeName(path).toStdString());
    p.opened = capture.isOpened();
    if (!p.opened)
        return p;
    p.frames = int(capture.get(cv::CAP_PROP_FRAME_COUNT));
    p.fps = capture.get(cv::CAP_PROP_FPS);
    p.width = int(capture.get(cv::CAP_PROP_FRAME_WIDTH));
    p.height = int(capture.get(cv::CAP_PROP_FRAME_HEIGHT));
    const int code = int(capture.get(cv::CAP_PROP_FOURCC));
    // The code packs its four characters lowest byte first, so shifts of 0, 8, 16 and 24 give them
    // in reading order: 'a', 'v', 'c', '1' for avc1.
    for (int i = 0; i < 4; ++i)
        p.fourcc += QChar(char((code >> (8 * i)) & 0xff));
    cv::Mat frame;
    while (capture.read(frame)) {
        // The post-increment counts each decoded frame while only the first is measured. The
        // spread is the sum of the three channels' standard deviations, so a picture of one flat
        // colour gives about 0.
        if (p.framesRead++ == 0) {
            cv::Scalar mean, dev;
            cv::meanStdDev(frame, mean, dev);
            p.meanSpread = dev[0] + dev[1] + dev[2];
        }
    }
    return p;
}

// Decodes the whole video and keeps the last frame, where a waterfall holds the most rows. The
// pixels are copied because a plain Mat assignment would share the buffer that the next read may
// fill again. The result is empty when nothing could be read.
cv::Mat lastFrame(const QString &path)
{
    cv::VideoCapture capture(QFile::encodeName(path).toStdString());
    cv::Mat frame, last;
    while (capture.read(frame))
        frame.copyTo(last);
    return last;
}

// The largest difference of one channel between a BGR pixel and a colour.
int distance(const cv::Mat &frame, int x, int y, QColor expected)
{
    // at() takes the row before the column, and the channels are blue, green, red. The bytes widen
    // to int before the subtraction, so a difference below zero does not wrap: 28 against 30 is a
    // distance of 2.
    const cv::Vec3b p = frame.at<cv::Vec3b>(y, x);
    return std::max({ std::abs(p[0] - expected.blue()), std::abs(p[1] - expected.green()),
        std::abs(p[2] - expected.red()) });
}

// Pixels of row y between x0 and x1 (exclusive) whose every channel is light.
int lightPixels(const cv::Mat &frame, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x < x1; ++x) {
        const cv::Vec3b p = frame.at<cv::Vec3b>(y, x);
        // The smallest channel decides, so white and light grey count but a vivid colour does not:
        // blue 255, green 200, red 0 has the minimum 0.
        n += std::min({ p[0], p[1], p[2] }) > 128;
    }
    return n;
}

} // namespace

class tst_VideoConversion : public QObject {
    Q_OBJECT
private slots:
    void videoOfRecording_data();
    void videoOfRecording();
    void ffprobeReadsVideo_data();
    void ffprobeReadsVideo();
    void h264RefusedFallsBackToMp4v();
    void exporterTellsOfFallback_data();
    void exporterTellsOfFallback();
    void doaVideoShowsWaterfallAndRulers();
    void doaFrameImagesAreTheWaterfall_data();
    void doaFrameImagesAreTheWaterfall();
    void takenNameKeepsItsContent();
    void failedConversionLeavesNothing();
    void otherSizesAreFitted_data();
    void otherSizesAreFitted();
    void frameImagesNamedAfterFrames();
    void exporterConvertsWholeRecordings();
    void exporterEndingEarlySaysSo();
    void destroyedExporterLeavesNothing();
    void imageThatCannotBeSavedCostsOneFrame();
};

void tst_VideoConversion::videoOfRecording_data()
{
    // The expected rate is the inverse of the work cycle, such as 1 / 0.04 = 25. A cycle that is
    // zero, negative, infinite or not a number has no usable inverse and gives 1 frame per second.
    QTest::addColumn<float>("workCycle");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("fourcc");
    const QString h264 = QStringLiteral("h264"), avc1 = QStringLiteral("avc1");
    const QString mp4v = QStringLiteral("mp4v");
    QTest::newRow("10 per second") << 0.1f << 10.0 << 6 << int(kBeamData) << h264 << avc1;
    QTest::newRow("25 per second") << 0.04f << 25.0 << 5 << int(kBeamData) << h264 << avc1;
    QTest::newRow("zero cycle") << 0.0f << 1.0 << 4 << int(kBeamData) << h264 << avc1;
    QTest::newRow("negative cycle") << -0.5f << 1.0 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("cycle not a number")
        << std::nanf("") << 1.0 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("infinite cycle") << INFINITY << 1.0 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("DOA frames") << 0.2f << 5.0 << 5 << int(kDoaData) << h264 << avc1;
    // Rates the encoder refuses as they stand (a time base beyond 65535):
    // hundredths of a frame per second, within [0.01, 600].
    QTest::newRow("cycle 0.015 s") << 0.015f << 66.67 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("cycle 0.013 s") << 0.013f << 76.92 << 3 << int(kBeamData) << h264 << avc1;
    // 1 / 1e-6 would be a million frames per second and is held at 600; 1 / 1000 = 0.001 in the
    // next row is raised to 0.01.
    QTest::newRow("cycle 1e-6 s") << 1e-6f << 600.0 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("cycle 1000 s") << 1000.0f << 0.01 << 3 << int(kBeamData) << h264 << avc1;
    QTest::newRow("mp4v chosen") << 0.1f << 10.0 << 4 << int(kBeamData) << mp4v << mp4v;
    QTest::newRow("mp4v, cycle 0.013 s") << 0.013f << 76.92 << 3 << int(kBeamData) << mp4v << mp4v;
}

void tst_VideoConversion::videoOfRecording()
{
    QFETCH(float, workCycle);
    QFETCH(double, fps);
    QFETCH(int, frames);
    QFETCH(int, kind);
    QFETCH(QString, codec);
    QFETCH(QString, fourcc);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(frames, workCycle, uint8_t(kind))));
    // The parsed codec is dereferenced at once, so the table may hold only names that parse
    // accepts.
    VideoConversion conversion({}, *VideoCodec::parse(codec));
    const auto result = conversion.convert({ input }, VideoConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(VideoConversion::failureText(result)));
    QCOMPARE(result.codec.label(), codec);
    // The rows that ask for h264 therefore need an H.264 encoder that OpenCV can open on the
    // machine running the test; a silent change to mp4v counts as a failure here.
    QVERIFY(!result.fellBack);
    QCOMPARE(result.output, dir.filePath(QStringLiteral("run.mp4")));
    QCOMPARE(result.framesWritten, qint64(frames));
    const Probe p = probe(result.output);
    QVERIFY(p.opened);
    QCOMPARE(p.width, 1024);
    QCOMPARE(p.height, 768);
    QCOMPARE(p.fourcc, fourcc);
    // The tolerance is tight enough to tell the rounded rate from the raw one: 66.67 and 66.6667
    // differ by about 0.0033, more than the 0.001 allowed.
    QVERIFY2(std::fabs(p.fps - fps) < 1e-3, qPrintable(QString::number(p.fps)));
    QCOMPARE(p.framesRead, frames);
    // The picture is drawn, not blank: the fan, its mask and scale, the text.
    QVERIFY(p.meanSpread > 10.0);
}

void tst_VideoConversion::ffprobeReadsVideo_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<float>("workCycle");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("tag");
    // The rate is expected as the reduced fraction ffprobe prints: 1 / 0.4 = 2.5 is 5/2, and 1 /
    // 0.034 = 29.4117... is rounded to 29.41, which is 2941/100.
    QTest::addColumn<QString>("rate");
    QTest::newRow("h264, 5 per second") << "h264" << 0.2f << 7 << "h264"
                                        << "avc1"
                                        << "5/1";
    QTest::newRow("h264, 2.5 per second") << "h264" << 0.4f << 4 << "h264"
                                          << "avc1"
                                          << "5/2";
    QTest::newRow("h264, 29.41 per second") << "h264" << 0.034f << 9 << "h264"
                                            << "avc1"
                                            << "2941/100";
    QTest::newRow("mp4v, 5 per second") << "mp4v" << 0.2f << 7 << "mpeg4"
                                        << "mp4v"
                                        << "5/1";
}

// What a browser or phone checks before it plays: codec, pixel format
// (yuv420p, the one H.264 profile every decoder has), size, rate, frames.
void tst_VideoConversion::ffprobeReadsVideo()
{
    QFETCH(QString, codec);
    QFETCH(float, workCycle);
    QFETCH(int, frames);
    QFETCH(QString, codecName);
    QFETCH(QString, tag);
    QFETCH(QString, rate);
    // The tool is optional. Without it these rows are skipped, not failed, while videoOfRecording
    // still checks size, rate, codec tag and frame count through OpenCV.
    if (VideoProbe::ffprobe().isEmpty())
        QSKIP("ffprobe (package ffmpeg) is not installed");
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("probe.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(frames, workCycle)));
    VideoConversion conversion({}, *VideoCodec::parse(codec));
    const auto result = conversion.convert({ input }, VideoConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(VideoConversion::failureText(result)));
    const auto s = VideoProbe::stream(result.output);
    QCOMPARE(s.value(QStringLiteral("codec_name")), codecName);
    QCOMPARE(s.value(QStringLiteral("codec_tag_string")), tag);
    QCOMPARE(s.value(QStringLiteral("pix_fmt")), QStringLiteral("yuv420p"));
    QCOMPARE(s.value(QStringLiteral("width")), QStringLiteral("1024"));
    QCOMPARE(s.value(QStringLiteral("height")), QStringLiteral("768"));
    QCOMPARE(s.value(QStringLiteral("r_frame_rate")), rate);
    // ffprobe's answers are text, so numbers are compared as strings. nb_read_frames counts the
    // frames ffprobe read from the stream, not the number the container states.
    QCOMPARE(s.value(QStringLiteral("nb_read_frames")), QString::number(frames));
}

void tst_VideoConversion::h264RefusedFallsBackToMp4v()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(3, 0.1f)));
    // Plays a machine without H.264: the opener refuses that one code and passes any other to the
    // real FFmpeg opener, so the mp4v video that follows is a genuine file.
    const auto noH264
        = [](cv::VideoWriter &w, const QString &path, int fourcc, double fps, QSize size) {
              return fourcc != VideoCodec(VideoCodec::H264).fourcc()
                  && VideoEncoder::openWithFfmpeg(w, path, fourcc, fps, size);
          };
    VideoConversion conversion({}, VideoCodec::H264, noH264);
    const auto result = conversion.convert({ input }, VideoConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(VideoConversion::failureText(result)));
    QVERIFY(result.fellBack);
    // The result names the codec that was really used, not the one asked for; fellBack is what
    // tells the two cases apart.
    QCOMPARE(result.codec, VideoCodec(VideoCodec::Mp4v));
    const Probe p = probe(result.output);
    QCOMPARE(p.fourcc, QStringLiteral("mp4v"));
    QCOMPARE(p.framesRead, 3);

    // No encoder at all: a failure, and nothing left behind.
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // An opener that refuses every codec leaves nothing to fall back to. The listing was taken
    // after the first conversion, so run.mp4 belongs to it, and it includes hidden files because
    // an unfinished video has a name that starts with a dot.
    VideoConversion none({}, VideoCodec::H264,
        [](cv::VideoWriter &, const QString &, int, double, QSize) { return false; });
    QCOMPARE(none.convert({ input }, dir.filePath(QStringLiteral("none.mp4"))).failure,
        VideoConversion::Failure::EncoderRefused);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_VideoConversion::exporterTellsOfFallback_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("h264Opens");
    QTest::addColumn<QString>("fourcc");
    QTest::addColumn<bool>("tipped");
    QTest::newRow("h264 opens") << "h264" << true << "avc1" << false;
    QTest::newRow("h264 missing") << "h264" << false << "mp4v" << true;
    QTest::newRow("mp4v chosen") << "mp4v" << true << "mp4v" << false;
    // H.264 was not asked for, so its absence is no fallback and must not give a tip.
    QTest::newRow("mp4v chosen, h264 missing") << "mp4v" << false << "mp4v" << false;
}

// The window's export: a fallback is a success with a tip that names it.
void tst_VideoConversion::exporterTellsOfFallback()
{
    QFETCH(QString, codec);
    QFETCH(bool, h264Opens);
    QFETCH(QString, fourcc);
    QFETCH(bool, tipped);
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.DB"));
    const QString b = dir.filePath(QStringLiteral("b.DB"));
    QVERIFY(RecordFixtures::writeFile(a, recording(2, 0.1f)));
    QVERIFY(RecordFixtures::writeFile(b, recording(3, 0.1f)));
    ExportQueue queue;
    RecordVideoExport exporter(queue);
    exporter.setCodec(*VideoCodec::parse(codec));
    // The opener is set before the export starts and holds its own copy of h264Opens, so it does
    // not depend on the test's local variable.
    exporter.setEncoderOpener(
        [h264Opens](cv::VideoWriter &w, const QString &path, int code, double fps, QSize size) {
            if (!h264Opens && code == VideoCodec(VideoCodec::H264).fourcc())
                return false;
            return VideoEncoder::openWithFfmpeg(w, path, code, fps, size);
        });
    QSignalSpy failed(&exporter, &RecordVideoExport::sigDBToMP4Failed);
    QSignalSpy tips(&exporter, &RecordVideoExport::sigTipsCMD);
    exporter.fStartMp4Export({ a, b });
    QVERIFY(queue.running());
    // QTRY_VERIFY keeps processing events while it waits, so signals that come through the event
    // loop reach the spies before their counts are read.
    QTRY_VERIFY_WITH_TIMEOUT(!queue.running(), 30000);
    QCOMPARE(failed.count(), 0);
    QStringList texts;
    for (const auto &args : tips)
        texts << args.at(0).toString();
    const QString tip
        = QStringLiteral("H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它");
    // Once per export, however many of its videos fell back; before the end.
    QCOMPARE(texts.count(tip), tipped ? 1 : 0);
    // The closing tip names both videos and the sum of their frames, 2 + 3 = 5. As it must be the
    // last text, a fallback tip can only have come before it.
    QCOMPARE(texts.last(),
        QStringLiteral("DB 转 mp4 结束：%1，%2（5 帧）")
            .arg(dir.filePath(QStringLiteral("a.mp4")), dir.filePath(QStringLiteral("b.mp4"))));
    QCOMPARE(probe(dir.filePath(QStringLiteral("a.mp4"))).fourcc, fourcc);
    QCOMPARE(probe(dir.filePath(QStringLiteral("b.mp4"))).fourcc, fourcc);
}

void tst_VideoConversion::doaVideoShowsWaterfallAndRulers()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("doa.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(5, 0.2f, kDoaData)));
    VideoConversion conversion;
    const auto result = conversion.convert({ input }, VideoConversion::outputPathFor(input));
    QVERIFY2(result.ok(), qPrintable(VideoConversion::failureText(result)));
    QCOMPARE(result.framesWritten, qint64(5));
    const cv::Mat frame = lastFrame(result.output);
    QCOMPARE(frame.cols, 1024);
    QCOMPARE(frame.rows, 768);
    // 1024 x 768 at ratio 1: panels 16 px from the sides with 24 px between
    // them, from 8 % x 1.7 of the height below the top, 559 px high, 484 wide.
    const int top = 104, bottom = 663, frequencyLeft = 16, angleLeft = 524, half = 484;
    // The layout numbers follow from the frame size: (1024 - 2 x 16 - 24) / 2 = 484 for a panel's
    // width, 16 + 484 + 24 = 524 for the second panel's left edge, 768 x 0.08 x 1.7 = 104.4 for
    // the top and 104 + 559 = 663 for the bottom. Default settings give the palette, as the
    // conversion was given no others.
    const QList<QRgb> &palette = ColorTable::palette(DisplaySettings {}.colorTable);
    const QColor bright(palette[kDoaBright]);
    const QColor empty(palette[0]);
    // The five frames fill the top five of the 100 rows (newest at the top):
    // bright frequencies, empty angles; the rows below are still empty.
    const int band = top + 559 * 5 / 100 / 2;
    // Points 40 px inside the edges and one in the centre stay clear of the panel's border. The
    // distance of 30 leaves room for lossy video coding. y = 400 falls in row (400 - 104) / 5.59,
    // about 52, far below the five filled rows.
    for (int x : { frequencyLeft + 40, frequencyLeft + half / 2, frequencyLeft + half - 40 }) {
        QVERIFY2(distance(frame, x, band, bright) <= 30, qPrintable(QString::number(x)));
        QVERIFY2(distance(frame, x, 400, empty) <= 30, qPrintable(QString::number(x)));
    }
    // The angle strengths are zero and map to palette entry 0, so the filled rows look the same
    // here as the empty ones below them.
    for (int x : { angleLeft + 40, angleLeft + half / 2, angleLeft + half - 40 }) {
        QVERIFY2(distance(frame, x, band, empty) <= 30, qPrintable(QString::number(x)));
        QVERIFY2(distance(frame, x, 400, empty) <= 30, qPrintable(QString::number(x)));
    }
    // Between and beside the panels, the background.
    QVERIFY(distance(frame, 512, 400, SonarPictureComposer::background()) <= 30);
    // x = 5 lies in the 16 px margin on the left; x = 512 before it lies in the gap between the
    // panels, from 500 to 524.
    QVERIFY(distance(frame, 5, 400, SonarPictureComposer::background()) <= 30);
    // The rulers: 101 white ticks under each panel, none in the gap.
    QVERIFY2(lightPixels(frame, bottom + 3, frequencyLeft, frequencyLeft + half) >= 50,
        qPrintable(
            QString::number(lightPixels(frame, bottom + 3, frequencyLeft, frequencyLeft + half))));
    // 50 is about half of the 101 ticks, so the check still holds when lossy coding darkens some
    // of the thin lines to 128 or less.
    QVERIFY(lightPixels(frame, bottom + 3, angleLeft, angleLeft + half) >= 50);
    // The span from 503 to 520 stays 3 px away from both panels, so an outermost tick that spreads
    // a little is not counted as one in the gap.
    QCOMPARE(lightPixels(frame, bottom + 3, frequencyLeft + half + 3, angleLeft - 3), 0);
    // The DOA read-out in the top right corner, white on the background.
    int text = 0;
    // Only rows above the panels are searched, so no tick or bright strength can add to the count
    // of text pixels.
    for (int y = 0; y < top; ++y)
        text += lightPixels(frame, y, 800, 1024);
    QVERIFY2(text >= 30, qPrintable(QString::number(text)));
}

void tst_VideoConversion::doaFrameImagesAreTheWaterfall_data()
{
    QTest::addColumn<int>("serial");
    QTest::newRow("first frame") << 1;
    QTest::newRow("third frame") << 3;
    QTest::newRow("fifth frame") << 5;
}

void tst_VideoConversion::doaFrameImagesAreTheWaterfall()
{
    QFETCH(int, serial);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("doa.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(5, 0.2f, kDoaData)));
    const QString out = dir.filePath(QStringLiteral("outImage"));
    FrameImageExport exporter;
    const auto result = exporter.convert({ input }, out, QStringLiteral("png"));
    QVERIFY(result.ok());
    QCOMPARE(result.written.size(), 5);
    // Images are named after the frame's serial number: 3.png is the waterfall as it stood after
    // the third frame, with three rows filled.
    const QImage image(QDir(out).filePath(QString::number(serial) + QStringLiteral(".png")));
    // The waterfall unmirrored: 2N columns, 100 rows, row 0 the newest frame;
    // each frame so far is one bright frequency row, its angle half empty.
    QCOMPARE(image.size(), QSize(2 * kDoaBins, 100));
    const QList<QRgb> &palette = ColorTable::palette(DisplaySettings {}.colorTable);
    // The rows and columns lie on both sides of each border. For serial 3 the rows are 0, 2, 3 and
    // 99, of which the first two are lit; columns 7 and 8 are where frequency ends and angle
    // begins. PNG is lossless, so the colours must match exactly.
    for (int row : { 0, serial - 1, serial, 99 })
        for (int column : { 0, kDoaBins - 1, kDoaBins, 2 * kDoaBins - 1 }) {
            const bool lit = row < serial && column < kDoaBins;
            QCOMPARE(QColor(image.pixel(column, row)), QColor(palette[lit ? kDoaBright : 0]));
        }
}

void tst_VideoConversion::takenNameKeepsItsContent()
{
    // The window recording of the same record file took the name already.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, recording(2, 0.1f)));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("run.mp4")), "window video"));
    VideoConversion conversion;
    const auto result = conversion.convert({ input }, VideoConversion::outputPathFor(input));
    QVERIFY(result.ok());
    // Not "run_1.mp4": that is the name of the video of the continuation file run_1.DB.
    QCOMPARE(result.output, dir.filePath(QStringLiteral("run (1).mp4")));
    QCOMPARE(RecordFixtures::readFile(dir.filePath(QStringLiteral("run.mp4"))),
        QByteArray("window video"));
    QCOMPARE(probe(result.output).framesRead, 2);
    // A path that is taken is never opened for writing: the next free name is used.
    const auto again = conversion.convert({ input }, dir.filePath(QStringLiteral("run.mp4")));
    QVERIFY(again.ok());
    // run.mp4 holds the older content and run (1).mp4 the first conversion, so the number goes on
    // to 2. The taken path was handed straight to convert, which shows that convert itself looks
    // for a free name.
    QCOMPARE(again.output, dir.filePath(QStringLiteral("run (2).mp4")));
    QCOMPARE(RecordFixtures::readFile(dir.filePath(QStringLiteral("run.mp4"))),
        QByteArray("window video"));
}

void tst_VideoConversion::failedConversionLeavesNothing()
{
    QTemporaryDir dir;
    // Cut before its first record ended: no whole frame.
    const QString truncated = dir.filePath(QStringLiteral("cut.DB"));
    // 100 bytes end inside the first header, before the work cycle at byte 109.
    QVERIFY(RecordFixtures::writeFile(truncated, recording(3, 0.1f).left(100)));
    const QString noPicture = dir.filePath(QStringLiteral("kind9.DB"));
    // These frames are whole but of kind 9, for which no picture is made, so a file that can be
    // read through also ends in NoFrame.
    QVERIFY(RecordFixtures::writeFile(noPicture, recording(3, 0.1f, 9)));
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    VideoConversion video;
    QCOMPARE(video.convert({ truncated }, VideoConversion::outputPathFor(truncated)).failure,
        VideoConversion::Failure::NoFrame);
    QCOMPARE(video.convert({ noPicture }, VideoConversion::outputPathFor(noPicture)).failure,
        VideoConversion::Failure::NoFrame);
    FrameImageExport images;
    // The listing compared afterwards covers the output folder too: an export without a single
    // picture must not leave an empty outImage behind.
    QCOMPARE(
        images
            .convert({ noPicture }, dir.filePath(QStringLiteral("outImage")), QStringLiteral("png"))
            .failure,
        FrameImageExport::Failure::NoFrame);
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_VideoConversion::otherSizesAreFitted_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("bars");
    // The height fits already, so only 3 columns are left over. Black at both corners means they
    // are split between the two sides, although the bars are just 1 and 2 px wide.
    QTest::newRow("narrower") << QSize(1021, 768) << true;
    QTest::newRow("smaller, same shape") << QSize(512, 384) << false;
    // 768 / 900 scales the width from 600 to 512 and leaves bars of 256 px on each side. The wider
    // picture in the next row is halved to 1024 x 384, with bars of 192 px above and below.
    QTest::newRow("taller") << QSize(600, 900) << true;
    QTest::newRow("wider") << QSize(2048, 768) << true;
    QTest::newRow("same") << QSize(1024, 768) << false;
}

void tst_VideoConversion::otherSizesAreFitted()
{
    QFETCH(QSize, picture);
    QFETCH(bool, bars);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QImage fitted = VideoConversion::fitted(image, 1024, 768);
    // The size is exact even when the shape differs, and the format has the blue, green, red order
    // that OpenCV uses for colour frames.
    QCOMPARE(fitted.size(), QSize(1024, 768));
    QCOMPARE(fitted.format(), QImage::Format_BGR888);
    // Fitted inside, centred: the middle is the picture; a picture of
    // another shape leaves black bars at the corners.
    QCOMPARE(fitted.pixelColor(512, 384), QColor(10, 200, 30));
    QCOMPARE(fitted.pixelColor(0, 0), bars ? QColor(Qt::black) : QColor(10, 200, 30));
    QCOMPARE(fitted.pixelColor(1023, 767), bars ? QColor(Qt::black) : QColor(10, 200, 30));
}

void tst_VideoConversion::frameImagesNamedAfterFrames()
{
    QTemporaryDir dir;
    Frame a;
    a.serial = 17;
    a.beams = 64;
    a.rows = 80;
    Frame b = a;
    b.serial = 18;
    const QString input = dir.filePath(QStringLiteral("img.DB"));
    QVERIFY(RecordFixtures::writeFile(input, EvdFixtures::records(a) + EvdFixtures::records(b)));
    const QString out = dir.filePath(QStringLiteral("outImage"));
    FrameImageExport exporter;
    const auto result = exporter.convert({ input }, out, QStringLiteral("jpg"));
    QVERIFY(result.ok());
    QCOMPARE(QDir(out).entryList(QDir::Files),
        (QStringList { QStringLiteral("17.jpg"), QStringLiteral("18.jpg") }));
    QVERIFY(!QImage(QDir(out).filePath(QStringLiteral("17.jpg"))).isNull());
    // A second export keeps the first one's images.
    const auto second = exporter.convert({ input }, out, QStringLiteral("jpg"));
    QVERIFY(second.ok());
    // Two frames exported twice give 2 x 2 = 4 files; the later ones get a number in brackets
    // instead of replacing the first.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 4);
    QVERIFY(QFileInfo::exists(QDir(out).filePath(QStringLiteral("17 (1).jpg"))));
}

// The window's export reads a recording as the converter does: a file and
// the continuation files that continue it make one video, whichever of them
// was picked, and it is the converter's video byte for byte.
void tst_VideoConversion::exporterConvertsWholeRecordings()
{
    QTemporaryDir dir;
    QTemporaryDir cliDir;
    const QString a = dir.filePath(QStringLiteral("a.DB"));
    const QString a1 = dir.filePath(QStringLiteral("a_1.DB"));
    QVERIFY(RecordFixtures::writeFile(a, recording(3, 0.1f)));
    // The continuation's cycle of 0.5 s alone would mean 2 frames per second. The 10 expected
    // below shows that the first file sets the rate for the whole video.
    QVERIFY(RecordFixtures::writeFile(a1, recording(5, 0.5f)));
    ExportQueue queue;
    RecordVideoExport exporter(queue);
    // The comparison byte for byte at the end needs the same codec on both sides, so the converter
    // is given mp4v as well.
    exporter.setCodec(VideoCodec::Mp4v);
    QSignalSpy ratio(&exporter, &RecordVideoExport::sigDBToMP4ChangedRatio);
    QSignalSpy failed(&exporter, &RecordVideoExport::sigDBToMP4Failed);
    QSignalSpy tips(&exporter, &RecordVideoExport::sigTipsCMD);
    // The continuation is picked first and as a file URL, its start second and as a plain path.
    // Both lead to the same recording, so one video is made and not two.
    exporter.fStartMp4Export({ QUrl::fromLocalFile(a1).toString(), a });
    QTRY_VERIFY_WITH_TIMEOUT(!queue.running(), 30000);
    QCOMPARE(failed.count(), 0);
    // One value per frame (3 + 5) and the final 1.0; the others stay below it.
    QCOMPARE(ratio.count(), 9);
    double last = 0;
    for (int i = 0; i < ratio.count() - 1; ++i) {
        // Progress may stand still but not go back, and since last starts at 0 the first value
        // cannot be negative.
        QVERIFY(ratio.at(i).at(0).toDouble() >= last);
        last = ratio.at(i).at(0).toDouble();
        QVERIFY(last < 1.0);
    }
    QCOMPARE(ratio.last().at(0).toDouble(), 1.0);
    QStringList texts;
    for (const auto &args : tips)
        texts << args.at(0).toString();
    const QString video = dir.filePath(QStringLiteral("a.mp4"));
    // The list is exact, in content and order: the note that a_1.DB continues a.DB, the start, and
    // the end with 3 + 5 = 8 frames. Picking a.DB as well adds no text of its own.
    QCOMPARE(texts,
        (QStringList { QStringLiteral("a_1.DB 是记录 a.DB 的续存文件：从 a.DB 起导出整个记录"),
            QStringLiteral("DB 转 mp4 开始"),
            QStringLiteral("DB 转 mp4 结束：%1（8 帧）").arg(video) }));
    const Probe whole = probe(video);
    QCOMPARE(whole.framesRead, 8);
    QVERIFY(std::fabs(whole.fps - 10.0) < 1e-3);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a_1.mp4"))));

    QProcess convert;
    // The converter gets only a.DB and has to find the continuation itself. It writes to a second
    // folder because a.mp4 is taken in the first, where the video would get another name.
    convert.start(QStringLiteral(VV_CONVERT_PATH),
        { QStringLiteral("--to"), QStringLiteral("mp4"), QStringLiteral("--codec"),
            QStringLiteral("mp4v"), QStringLiteral("--out"), cliDir.path(), a });
    // This also fails when the program could not be started, before its exit code is looked at.
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(convert.exitCode(), 0);
    QCOMPARE(RecordFixtures::readFile(cliDir.filePath(QStringLiteral("a.mp4"))),
        RecordFixtures::readFile(video));
}

void tst_VideoConversion::exporterEndingEarlySaysSo()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.DB"));
    QVERIFY(RecordFixtures::writeFile(good, recording(2, 0.1f)));
    ExportQueue queue;
    RecordVideoExport exporter(queue);
    QSignalSpy ratio(&exporter, &RecordVideoExport::sigDBToMP4ChangedRatio);
    QSignalSpy failed(&exporter, &RecordVideoExport::sigDBToMP4Failed);
    // The good file comes first, so one video is finished by the time the missing file ends the
    // export.
    exporter.fStartMp4Export({ good, dir.filePath(QStringLiteral("missing.DB")) });
    QTRY_VERIFY_WITH_TIMEOUT(!queue.running(), 30000);
    QCOMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QStringLiteral("missing.DB")));
    // A ratio of 1.0 marks an export that went through to the end, so it must not appear here,
    // although the first video was completed.
    for (const auto &args : ratio)
        QVERIFY(args.at(0).toDouble() < 1.0);
    // The failure of a later file does not take back a video already written: both frames of
    // good.mp4 can still be read.
    QCOMPARE(probe(dir.filePath(QStringLiteral("good.mp4"))).framesRead, 2);
}

void tst_VideoConversion::destroyedExporterLeavesNothing()
{
    // The viewer quits while its export runs: the exporter is destroyed mid-file.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("long.DB"));
    // 400 frames keep the export busy long enough for the test to catch it while the video is
    // still being written.
    QVERIFY(RecordFixtures::writeFile(input, recording(400, 0.1f)));
    const QStringList before
        = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    auto queue = std::make_unique<ExportQueue>();
    auto exporter = std::make_unique<RecordVideoExport>(*queue);
    exporter->fStartMp4Export({ input });
    // Frames are being written: the unfinished video has grown.
    const auto partialSize = [&dir] {
        // The folder is listed anew on each call, so the size is the current one. -1 means the
        // partial file does not exist yet, which keeps it apart from one that exists but is still
        // empty.
        const QFileInfoList hidden
            = QDir(dir.path())
                  .entryInfoList({ QStringLiteral(".long.partial-*") }, QDir::Files | QDir::Hidden);
        return hidden.isEmpty() ? qint64(-1) : hidden.first().size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(partialSize() > 0, 30000);
    // Without this check the export could have ended already, and the rest would not show what an
    // interruption does.
    QVERIFY(queue->running());
    // Destroying the queue is what ends the export; the exporter lives on until the end of the
    // scope. The folder is compared right after, with no waiting, so the partial video must be
    // gone by the time the destructor returns.
    queue.reset();
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

void tst_VideoConversion::imageThatCannotBeSavedCostsOneFrame()
{
    // Frame 3 is a channel frame 65535 rows high: JPEG stops at 65500.
    QTemporaryDir dir;
    QByteArray records;
    for (uint32_t serial : { 1u, 2u, 3u, 4u }) {
        Frame f;
        f.serial = serial;
        f.beams = 64;
        f.rows = 80;
        // One beam and 65535 rows make a picture 35 rows above JPEG's limit, while the frames
        // around it can be saved. Having frame 4 after it shows that the export goes on past the
        // failure.
        if (serial == 3) {
            f.kind = kChannelData;
            f.beams = 1;
            f.rows = 65535;
        }
        records += EvdFixtures::records(f);
    }
    const QString input = dir.filePath(QStringLiteral("tall.DB"));
    QVERIFY(RecordFixtures::writeFile(input, records));
    const QString out = dir.filePath(QStringLiteral("outImage"));
    FrameImageExport exporter;
    const auto result = exporter.convert({ input }, out, QStringLiteral("jpg"));
    // The two answers differ on purpose: ok() holds because the export as a whole went through,
    // complete() does not because one frame is missing from it.
    QVERIFY(result.ok());
    QVERIFY(!result.complete());
    QCOMPARE(result.framesNotSaved, qint64(1));
    // The path reported is the one the image would have had, although no such file exists.
    QCOMPARE(result.firstNotSaved, QDir(out).filePath(QStringLiteral("3.jpg")));
    // The good images are kept and named; nothing else is left.
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { QStringLiteral("1.jpg"), QStringLiteral("2.jpg"),
            QStringLiteral("4.jpg") }));
    QCOMPARE(result.written.size(), 3);
}

// Creates a QGuiApplication or QApplication when Qt's Gui or Widgets module is linked. Qt needs
// one before it can draw text with its fonts, which a guiless main would not provide.
QTEST_MAIN(tst_VideoConversion)
#include "tst_VideoConversion.moc"
