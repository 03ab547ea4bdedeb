/*
 * Checks how codec names are parsed, how frame sizes are made even, what ends up in the written
 * file and in which order codecs and widths are tried when an open fails. The test slots are
 * data-driven except the last, and take their rows from the `_data` method of the same name. The
 * encoder receives its opener as a function, so the fallback test can make chosen codecs or widths
 * fail while the rest really opens through FFmpeg. Results are judged by reading the file back
 * with ffprobe or OpenCV's own capture, after the encoder has released it.
 */
#include "VideoProbe.h"
#include "recording/VideoEncoder.h"

#include <QTemporaryDir>
#include <QTest>

#include <opencv2/videoio.hpp>

namespace {

// An opener that refuses the entries of `refused` ("avc1", or "mp4v@1021"
// for that codec at that width) and opens everything else for real.
VideoEncoder::Opener refusing(const QStringList &refused)
{
    // The list is captured by copy, so the returned opener stays valid after the caller's list is
    // gone.
    return [refused](cv::VideoWriter &w, const QString &path, int fourcc, double fps, QSize size) {
        QString code;
        // A fourcc keeps its first character in the lowest byte: for "avc1", shift 0 gives 'a' and
        // shift 24 gives '1'.
        for (int i = 0; i < 4; ++i)
            code += QChar(char((fourcc >> (8 * i)) & 0xff));
        // The width compared is the one the encoder asks for, after its own rounding. "mp4v"
        // refuses that codec at any width, "mp4v@1022" at 1022 alone, so a retry at 1024 gets
        // through.
        if (refused.contains(code)
            || refused.contains(code + QLatin1Char('@') + QString::number(size.width())))
            return false;
        return VideoEncoder::openWithFfmpeg(w, path, fourcc, fps, size);
    };
}

// A frame of the encoder's size with a bright square that moves with n.
QImage frameFor(QSize size, int n)
{
    // The encoder takes BGR888 frames; refusesFramesOfAnotherSize() shows the same picture in
    // RGB32 being turned down.
    QImage frame(size, QImage::Format_BGR888);
    frame.fill(QColor(0, 29, 65));
    // The limits keep the square inside frames smaller than 8 pixels, and the modulo wraps it at
    // the right edge: at width 160 with n = 155, x = 7 lands in column 2.
    for (int y = 0; y < std::min(8, size.height()); ++y)
        for (int x = 0; x < std::min(8, size.width()); ++x)
            frame.setPixelColor((x + n) % size.width(), y, Qt::white);
    return frame;
}

} // namespace

class tst_VideoEncoder : public QObject {
    Q_OBJECT
private slots:
    void parseCodec_data();
    void parseCodec();
    void encodedSize_data();
    void encodedSize();
    void ffprobeReadsWhatWasWritten_data();
    void ffprobeReadsWhatWasWritten();
    void fallbackOrder_data();
    void fallbackOrder();
    void refusesFramesOfAnotherSize();
};

void tst_VideoEncoder::parseCodec_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label"); // empty: refused
    QTest::addColumn<QString>("fourcc");
    QTest::newRow("h264") << "h264"
                          << "h264"
                          << "avc1";
    QTest::newRow("upper case") << "H264"
                                << "h264"
                                << "avc1";
    QTest::newRow("dotted") << "H.264"
                            << "h264"
                            << "avc1";
    // The four-character code is accepted as input too, but the label comes back in the one
    // canonical spelling.
    QTest::newRow("four-character code") << "avc1"
                                         << "h264"
                                         << "avc1";
    QTest::newRow("blanks") << "  mp4v \n"
                            << "mp4v"
                            << "mp4v";
    QTest::newRow("mp4v") << "MP4V"
                          << "mp4v"
                          << "mp4v";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("other codec") << "hevc"
                                 << ""
                                 << "";
    QTest::newRow("prefix only") << "h26"
                                 << ""
                                 << "";
    QTest::newRow("trailing text") << "h264x"
                                   << ""
                                   << "";
}

void tst_VideoEncoder::parseCodec()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QString, fourcc);
    const std::optional<VideoCodec> codec = VideoCodec::parse(text);
    // An empty label marks a row that must be refused. The return below it is needed, since an
    // empty optional must not be dereferenced.
    QCOMPARE(codec.has_value(), !label.isEmpty());
    if (!codec)
        return;
    QCOMPARE(codec->label(), label);
    // Four characters are indexed here, so a row with a label must also give a full fourcc.
    const QByteArray f = fourcc.toLatin1();
    QCOMPARE(codec->fourcc(), cv::VideoWriter::fourcc(f[0], f[1], f[2], f[3]));
    // The label reads back as the same codec: what the setting stores.
    QCOMPARE(VideoCodec::parse(codec->label()), codec);
}

void tst_VideoEncoder::encodedSize_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("encoded");
    // Each side is rounded up to the next even number on its own, because 4:2:0 video stores
    // colour at half the resolution in both directions. 1021x768 becomes 1022x768; the even height
    // stays.
    QTest::newRow("h264 even") << "h264" << QSize(1024, 768) << QSize(1024, 768);
    QTest::newRow("h264 odd width") << "h264" << QSize(1021, 768) << QSize(1022, 768);
    QTest::newRow("h264 odd height") << "h264" << QSize(640, 481) << QSize(640, 482);
    QTest::newRow("h264 both odd") << "h264" << QSize(1, 1) << QSize(2, 2);
    QTest::newRow("mp4v odd") << "mp4v" << QSize(161, 121) << QSize(162, 122);
    QTest::newRow("mp4v even") << "mp4v" << QSize(160, 120) << QSize(160, 120);
}

void tst_VideoEncoder::encodedSize()
{
    QFETCH(QString, codec);
    QFETCH(QSize, size);
    QFETCH(QSize, encoded);
    // Dereferenced without a check: the rows may use only names that parse() accepts.
    QCOMPARE(VideoCodec::parse(codec)->encodedSize(size), encoded);
}

void tst_VideoEncoder::ffprobeReadsWhatWasWritten_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QSize>("videoSize");
    QTest::addColumn<QString>("rate");
    QTest::newRow("h264 window 160x120, 10/s")
        << "h264" << QSize(160, 120) << 10.0 << 12 << "h264" << QSize(160, 120) << "10/1";
    QTest::newRow("h264 odd 161x121, 25/s")
        << "h264" << QSize(161, 121) << 25.0 << 7 << "h264" << QSize(162, 122) << "25/1";
    // A rate below one per second must survive as a fraction: 0.5 is reported as 1/2, not rounded
    // to 0 or 1.
    QTest::newRow("h264 odd 333x97, 0.5/s")
        << "h264" << QSize(333, 97) << 0.5 << 3 << "h264" << QSize(334, 98) << "1/2";
    QTest::newRow("h264 29.97/s") << "h264" << QSize(320, 240) << 29.97 << 5 << "h264"
                                  << QSize(320, 240) << "2997/100";
    // ffprobe calls this stream "mpeg4", so the expected name differs from the label.
    QTest::newRow("mp4v 161x121, 10/s")
        << "mp4v" << QSize(161, 121) << 10.0 << 4 << "mpeg4" << QSize(162, 122) << "10/1";
}

void tst_VideoEncoder::ffprobeReadsWhatWasWritten()
{
    QFETCH(QString, codec);
    QFETCH(QSize, size);
    QFETCH(double, fps);
    QFETCH(int, frames);
    QFETCH(QString, codecName);
    QFETCH(QSize, videoSize);
    QFETCH(QString, rate);
    if (VideoProbe::ffprobe().isEmpty())
        QSKIP("ffprobe (package ffmpeg) is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.mp4"));
    VideoEncoder encoder(*VideoCodec::parse(codec));
    QVERIFY(encoder.open(path, fps, size));
    // Without this, a build whose FFmpeg cannot encode H.264 would show up later as a puzzling
    // codec name.
    QVERIFY(!encoder.fellBack());
    QCOMPARE(encoder.frameSize(), videoSize);
    // Frames are drawn in the encoder's size, not the requested one: for 161x121 that is 162x122.
    for (int n = 0; n < frames; ++n)
        QVERIFY(encoder.write(frameFor(encoder.frameSize(), n)));
    // Must come before the probe, since an MP4 file gets its index when it is closed.
    encoder.release();
    const auto s = VideoProbe::stream(path);
    QCOMPARE(s.value(QStringLiteral("codec_name")), codecName);
    QCOMPARE(s.value(QStringLiteral("pix_fmt")), QStringLiteral("yuv420p"));
    QCOMPARE(
        QSize(s.value(QStringLiteral("width")).toInt(), s.value(QStringLiteral("height")).toInt()),
        videoSize);
    QCOMPARE(s.value(QStringLiteral("r_frame_rate")), rate);
    QCOMPARE(s.value(QStringLiteral("nb_read_frames")), QString::number(frames));
}

void tst_VideoEncoder::fallbackOrder_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("width");
    // The rows together fix the order for a requested width of 1021: H.264 at 1022, H.264 at 1024
    // (the next multiple of 8), then mp4v at 1022 and mp4v at 1024. A change of codec starts again
    // from the merely even width.
    QTest::newRow("h264 opens, width made even")
        << "h264" << QStringList() << true << "h264" << 1022;
    QTest::newRow("h264 wants a multiple of 8")
        << "h264" << QStringList { "avc1@1022" } << true << "h264" << 1024;
    QTest::newRow("no h264: mp4v") << "h264" << QStringList { "avc1" } << true << "mp4v" << 1022;
    QTest::newRow("no h264, mp4v wants a multiple of 8")
        << "h264" << QStringList { "avc1", "mp4v@1022" } << true << "mp4v" << 1024;
    // After a complete failure the encoder reports the wanted codec again, so fellBack() is false.
    // The width 0 is a filler; the test returns before comparing it.
    QTest::newRow("nothing opens")
        << "h264" << QStringList { "avc1", "mp4v" } << false << "h264" << 0;
    // mp4v has nothing to fall back to: no H.264 behind the user's back.
    QTest::newRow("mp4v refused") << "mp4v" << QStringList { "mp4v" } << false << "mp4v" << 0;
}

void tst_VideoEncoder::fallbackOrder()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, refused);
    QFETCH(bool, opens);
    QFETCH(QString, codec);
    QFETCH(int, width);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("v.mp4"));
    VideoEncoder encoder(*VideoCodec::parse(wanted), refusing(refused));
    QCOMPARE(encoder.open(path, 10.0, QSize(1021, 768)), opens);
    QCOMPARE(encoder.isOpen(), opens);
    QCOMPARE(encoder.codec().label(), codec);
    QCOMPARE(encoder.fellBack(), codec != wanted);
    if (!opens)
        return;
    QCOMPARE(encoder.frameSize(), QSize(width, 768));
    QVERIFY(encoder.write(frameFor(encoder.frameSize(), 0)));
    encoder.release();
    // The backend is named so that the file is read by FFmpeg and not by another reader OpenCV
    // might pick.
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    QCOMPARE(int(capture.get(cv::CAP_PROP_FRAME_WIDTH)), width);
    const int fourcc = int(capture.get(cv::CAP_PROP_FOURCC));
    QCOMPARE(fourcc, VideoCodec::parse(codec)->fourcc());
}

void tst_VideoEncoder::refusesFramesOfAnotherSize()
{
    QTemporaryDir dir;
    VideoEncoder encoder;
    QVERIFY(!encoder.write(frameFor(QSize(16, 16), 0))); // nothing open
    // 33x17 is odd both ways, so the size the encoder expects differs from the caller's in width
    // and height.
    QVERIFY(encoder.open(dir.filePath(QStringLiteral("v.mp4")), 10.0, QSize(33, 17)));
    QCOMPARE(encoder.frameSize(), QSize(34, 18));
    // The picture as the caller had it, before the size was made even.
    QVERIFY(!encoder.write(frameFor(QSize(33, 17), 0)));
    // The size is right here, so the refusal can come from the pixel format alone.
    QVERIFY(!encoder.write(frameFor(QSize(34, 18), 0).convertToFormat(QImage::Format_RGB32)));
    // The refused frames before it must leave the encoder open and usable.
    QVERIFY(encoder.write(frameFor(QSize(34, 18), 0)));
}

QTEST_GUILESS_MAIN(tst_VideoEncoder)
#include "tst_VideoEncoder.moc"
