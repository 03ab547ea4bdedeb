/*
 * Tests the two ways a window is captured: ScreenShot saves a PNG in the folder VTShot, and
 * OpenCVCreateVideo records an MP4 file. init() moves the process into a new temporary folder and
 * cleanup() moves it back, so relative paths and leftover files stay within one test. A recording
 * starts with fCreateVideoCtx(), takes frames at 10 per second while the event loop runs, and
 * stops with fReleaseVideoCtx(). The video is then finished on another thread, and sigVideoEnded
 * brings its path, or an empty string if none was kept. Finished videos are read back through
 * OpenCV to check size, codec and content.
 */
#include "display/OpenCVCreateVideo.h"
#include "display/ScreenShot.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QSignalSpy>

#include <opencv2/videoio.hpp>

#include "recording/ExportFile.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <cmath>

namespace {

// A writer whose medium fails after a few frames, as a full disk does.
class FailingWriter : public WindowVideoWriter {
public:
    using WindowVideoWriter::WindowVideoWriter;
    // How many frames still reach the real writer. With 3, the fourth call is the first to fail.
    int goodFrames = 3;

protected:
    bool writeFrame(const QImage &frame) override
    {
        if (goodFrames-- > 0)
            return WindowVideoWriter::writeFrame(frame);
        // The reason travels in errno: the warning checked in failedVideoLeavesNothing() must
        // contain the system's text for this code.
        errno = ENOSPC;
        return false;
    }
};

// Waits for the video being finished on its writer's thread.
QString releaseAndWait(OpenCVCreateVideo &video)
{
    // Connected before the release, so the signal cannot arrive unseen.
    QSignalSpy ended(&video, &OpenCVCreateVideo::sigVideoEnded);
    video.fReleaseVideoCtx();
    // The marker differs from an empty string, which is a valid answer and means that no video was
    // kept.
    if (!ended.wait(10000))
        return QStringLiteral("<not ended>");
    return ended.at(0).at(0).toString();
}

// A window whose content is one colour, rendered without a GPU.
struct ColourWindow {
    QQuickWindow window;
    // Showing does not mean exposed yet. Tests that need a picture of the window wait for the
    // exposure themselves.
    explicit ColourWindow(QColor colour, QSize size)
    {
        window.setColor(colour);
        window.resize(size);
        window.show();
    }
};

} // namespace

class tst_WindowCapture : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shotScreenNamesByTime();
    void shotScreenWithNameCountsUp();
    void shotScreenWithNameStaysInFolder();
    void videoPathFromRecordUrl_data();
    void videoPathFromRecordUrl();
    void fitFrameAddsBlackBars();
    void recordsWindowIntoMp4();
    void secondCreateKeepsFirstVideo();
    void unopenableVideoIsRefused();
    void existingVideoIsKept();
    void videoTakesItsNameAtTheEnd();
    void codecAndFallback_data();
    void codecAndFallback();
    void videoWithoutFrameLeavesNothing();
    void videoKeepsRealTimeWhenTheGuiThreadIsBusy();
    void failedVideoLeavesNothing_data();
    void failedVideoLeavesNothing();

private:
    // Created and deleted around each test, since one test object serves all slots and every test
    // needs an empty folder.
    QTemporaryDir *m_dir = nullptr;
    QString m_oldDir;
};

void tst_WindowCapture::init()
{
    m_dir = new QTemporaryDir;
    m_oldDir = QDir::currentPath();
    // ScreenShot writes to a path relative to the current directory, so this is what keeps its
    // files out of the real working folder.
    QDir::setCurrent(m_dir->path());
}

void tst_WindowCapture::cleanup()
{
    // Leaves the folder before it is deleted, because some platforms refuse to remove the current
    // directory.
    QDir::setCurrent(m_oldDir);
    delete m_dir;
}

void tst_WindowCapture::shotScreenNamesByTime()
{
    ColourWindow w(Qt::red, QSize(320, 240));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    ScreenShot shot;
    const QString reported = shot.shotScreen(&w.window);
    const QStringList files = QDir(QStringLiteral("VTShot")).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The caller learns the full path of the file, to tell the user.
    QCOMPARE(reported, QDir(QStringLiteral("VTShot")).absoluteFilePath(files.first()));
    // Date and time with milliseconds, then the offset from UTC, which may be missing: "UTC",
    // "UTC+8" and "UTC+05:30" all match. The parts of the time are joined by dashes, as a colon is
    // not allowed in file names everywhere.
    QVERIFY2(QRegularExpression(QStringLiteral("^VTShot_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-"
                                               "\\d{3}_UTC([+-]\\d+(:\\d\\d)?)?\\.PNG$"))
                 .match(files.first())
                 .hasMatch(),
        qPrintable(files.first()));
    const QImage saved(QStringLiteral("VTShot/") + files.first(), "PNG");
    // The picture is saved in device pixels, hence the factor.
    QCOMPARE(saved.size(), QSize(320, 240) * w.window.devicePixelRatio());
    QCOMPARE(saved.pixelColor(10, 10), QColor(Qt::red));
}

void tst_WindowCapture::shotScreenWithNameCountsUp()
{
    ColourWindow w(Qt::blue, QSize(100, 80));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    ScreenShot shot;
    // Opening a file for writing does not create its folder.
    QDir().mkpath(QStringLiteral("VTShot"));
    // Numbers 0 and 1 are taken, so the shot has to land on S1_2.png.
    for (const char *existing : { "VTShot/S1_0.png", "VTShot/S1_1.png" }) {
        QFile f(QString::fromLatin1(existing));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // An announced message that never comes fails the test. The two equal lines therefore check
    // that the counter steps over exactly the two taken names.
    QTest::ignoreMessage(QtDebugMsg, "文件已存在，+1");
    QTest::ignoreMessage(QtDebugMsg, "文件已存在，+1");
    QTest::ignoreMessage(QtDebugMsg, "截图: \"./VTShot/S1_2.png\"");
    shot.shotScreenWithName(&w.window, QStringLiteral("S1"));
    QCOMPARE(QImage(QStringLiteral("VTShot/S1_2.png")).pixelColor(5, 5), QColor(Qt::blue));
}

void tst_WindowCapture::shotScreenWithNameStaysInFolder()
{
    // The name is the sonar's device name: it must not lead out of the folder.
    ColourWindow w(Qt::blue, QSize(100, 80));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    ScreenShot shot;
    shot.shotScreenWithName(&w.window, QStringLiteral("../../evil"));
    // The slashes turn into underscores while the dots stay, which leaves one plain file name
    // inside VTShot.
    QVERIFY(QFile::exists(QStringLiteral("VTShot/.._.._evil_0.png")));
    // This is where the unchanged name would have led: out of VTShot and then out of the test's
    // folder.
    QVERIFY(!QFile::exists(QStringLiteral("../evil_0.png")));
}

void tst_WindowCapture::videoPathFromRecordUrl_data()
{
    // The input may be a file URL or a plain path. The result is a plain path either way, because
    // the encoder opens files and not URLs.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("video");
    QTest::newRow("file url") << "file:///home/crew/rec/run.DB"
                              << "/home/crew/rec/run.mp4";
    QTest::newRow("chinese name") << "file:///data/记录/测试.DB"
                                  << "/data/记录/测试.mp4";
    QTest::newRow("plain path") << "/tmp/a.DB"
                                << "/tmp/a.mp4";
    // The suffix is recognised in either case.
    QTest::newRow("lower case") << "file:///tmp/a.db"
                                << "/tmp/a.mp4";
    // A name without ".DB" keeps its last characters and gets the suffix.
    QTest::newRow("no suffix") << "file:///x"
                               << "/x.mp4";
    // A foreign suffix is kept and ".mp4" is added behind it, so nothing of the name is lost.
    QTest::newRow("other suffix") << "/tmp/run.bin"
                                  << "/tmp/run.bin.mp4";
    // Just the end of the path counts: ".DB" in a folder name is left as it is.
    QTest::newRow("DB in folder only") << "/r.DB/run"
                                       << "/r.DB/run.mp4";
}

void tst_WindowCapture::videoPathFromRecordUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, video);
    QCOMPARE(OpenCVCreateVideo::videoPathFor(url), video);
}

void tst_WindowCapture::fitFrameAddsBlackBars()
{
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The 200 x 100 picture shrinks to 100 x 50 to keep its proportions, which leaves 25 black
    // rows above and 25 below. Rows 5 and 95 are in the bars, row 50 in the picture.
    const QImage frame = OpenCVCreateVideo::fitFrame(wide, 100, 100);
    QCOMPARE(frame.size(), QSize(100, 100));
    // Blue, green, red is the channel order OpenCV expects.
    QCOMPARE(frame.format(), QImage::Format_BGR888);
    QCOMPARE(frame.pixelColor(50, 5), QColor(Qt::black));
    QCOMPARE(frame.pixelColor(50, 50), QColor(Qt::red));
    QCOMPARE(frame.pixelColor(50, 95), QColor(Qt::black));
}

void tst_WindowCapture::recordsWindowIntoMp4()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    // The path is absolute and starts with a slash, so the URL gets its three slashes.
    const QString url = QStringLiteral("file://") + m_dir->path() + QStringLiteral("/run.DB");
    QVERIFY(video.fCreateVideoCtx(url, &w.window));
    QVERIFY(video.isCapturing());
    // Waiting runs the event loop, which lets the frame ticks arrive: about four in this time.
    QTest::qWait(450);
    // A wider window keeps the video size: it is fitted with bars above and below.
    w.window.resize(320, 120);
    QTest::qWait(450);
    QTest::ignoreMessage(QtDebugMsg, "清空编码器");
    QCOMPARE(releaseAndWait(video), m_dir->path() + QStringLiteral("/run.mp4"));
    QVERIFY(!video.isCapturing());

    cv::VideoCapture capture((m_dir->path() + QStringLiteral("/run.mp4")).toStdString());
    QVERIFY(capture.isOpened());
    // The size is fixed when the recording starts, so it is still 160 x 120 although the window is
    // now twice as wide.
    QCOMPARE(int(capture.get(cv::CAP_PROP_FRAME_WIDTH)), 160);
    QCOMPARE(int(capture.get(cv::CAP_PROP_FRAME_HEIGHT)), 120);
    QCOMPARE(capture.get(cv::CAP_PROP_FPS), 10.0);
    cv::Mat frame, last;
    int frames = 0;
    while (capture.read(frame)) {
        ++frames;
        // The copy matters: read() may reuse the buffer of "frame", and a plain assignment would
        // share it.
        last = frame.clone();
    }
    // About nine frames are due in 900 ms. The low limit leaves room for a slow machine.
    QVERIFY2(frames >= 5, qPrintable(QString::number(frames)));
    // Last frame: BGR green in the middle, black bars at the top.
    const cv::Vec3b middle = last.at<cv::Vec3b>(60, 80);
    const cv::Vec3b top = last.at<cv::Vec3b>(3, 80);
    // The codec is lossy, so the colours are compared with wide margins.
    QVERIFY(middle[1] > 200 && middle[0] < 60 && middle[2] < 60);
    QVERIFY(top[0] < 30 && top[1] < 30 && top[2] < 30);
}

void tst_WindowCapture::secondCreateKeepsFirstVideo()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/first.DB"), &w.window));
    // A second call during a recording reports success but starts nothing: the first video goes on
    // under its own name.
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/second.DB"), &w.window));
    QTest::qWait(250);
    QCOMPARE(releaseAndWait(video), m_dir->path() + QStringLiteral("/first.mp4"));
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/second.mp4")));

    // Releasing without a video only logs.
    QTest::ignoreMessage(QtDebugMsg, "清空编码器");
    video.fReleaseVideoCtx();
}

void tst_WindowCapture::unopenableVideoIsRefused()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    OpenCVCreateVideo video;
    // Just the start of the message is matched; what follows is left open.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^打开mp4 容器失败")));
    // The refusal comes from the call itself, so this test needs neither an exposed window nor a
    // wait.
    QVERIFY(!video.fCreateVideoCtx(QStringLiteral("/no/such/folder/run.DB"), &w.window));
    QVERIFY(!video.isCapturing());
}

void tst_WindowCapture::existingVideoIsKept()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const QString old = m_dir->path() + QStringLiteral("/kept.mp4");
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.write("earlier video") > 0);
    // Closed so that the bytes are in the file before the recording looks for a free name.
    f.close();
    OpenCVCreateVideo video;
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/kept.DB"), &w.window));
    QTest::qWait(250);
    QTest::ignoreMessage(QtDebugMsg, "清空编码器");
    // The taken name gets a number, and the caller learns the name really used.
    QCOMPARE(releaseAndWait(video), m_dir->path() + QStringLiteral("/kept_1.mp4"));
    QVERIFY(QFile(m_dir->path() + QStringLiteral("/kept_1.mp4")).size() > 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier video"));
}

namespace {

QStringList entriesIn(const QString &path)
{
    // Hidden entries are included because an unfinished video has a name that starts with a dot.
    // Without the flag a leftover would go unnoticed.
    return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString fourccOf(const QString &path)
{
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    const int code = int(capture.get(cv::CAP_PROP_FOURCC));
    QString text;
    // The code packs four characters into one integer, the first in the lowest byte. Shifting by
    // 0, 8, 16 and 24 bits returns them in reading order, such as "avc1".
    for (int i = 0; i < 4; ++i)
        text += QChar(char((code >> (8 * i)) & 0xff));
    return text;
}

} // namespace

void tst_WindowCapture::videoTakesItsNameAtTheEnd()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/run.DB"), &w.window));
    QTest::qWait(350);
    // While it records, the video is a hidden temporary file: a player or a
    // copy never meets a half-written run.mp4.
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/run.mp4")));
    const QStringList writing = entriesIn(m_dir->path());
    QCOMPARE(writing.size(), 1);
    QVERIFY2(writing.first().startsWith(QStringLiteral(".run.partial-"))
            && writing.first().endsWith(QStringLiteral(".mp4")),
        qPrintable(writing.first()));
    // Meanwhile another program takes the name: the video takes the next.
    QFile taken(m_dir->path() + QStringLiteral("/run.mp4"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    // The free name is sought at the end and not at the start, so a file that appeared during the
    // recording is not overwritten.
    QCOMPARE(releaseAndWait(video), m_dir->path() + QStringLiteral("/run_1.mp4"));
    // The complete listing also shows that the hidden temporary file is gone.
    QCOMPARE(entriesIn(m_dir->path()), (QStringList { "run.mp4", "run_1.mp4" }));
    QCOMPARE(QFileInfo(taken).size(), 0);
    // No codec was set in this test, so this is the default, H.264.
    QCOMPARE(fourccOf(m_dir->path() + QStringLiteral("/run_1.mp4")), QStringLiteral("avc1"));
}

void tst_WindowCapture::codecAndFallback_data()
{
    QTest::addColumn<QString>("codec");
    // False imitates a machine without an H.264 encoder; the opener below then refuses that codec.
    QTest::addColumn<bool>("h264Opens");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("fourcc");
    QTest::addColumn<QSize>("videoSize");
    QTest::addColumn<bool>("tipped");
    // Odd sides are rounded up, 161 x 121 to 162 x 122, because H.264 with the usual halved colour
    // resolution needs even ones.
    QTest::newRow("h264, odd window")
        << "h264" << true << QSize(161, 121) << "avc1" << QSize(162, 122) << false;
    QTest::newRow("mp4v chosen") << "mp4v" << true << QSize(160, 120) << "mp4v" << QSize(160, 120)
                                 << false;
    QTest::newRow("no h264 encoder")
        << "h264" << false << QSize(160, 120) << "mp4v" << QSize(160, 120) << true;
}

void tst_WindowCapture::codecAndFallback()
{
    QFETCH(QString, codec);
    QFETCH(bool, h264Opens);
    QFETCH(QSize, window);
    QFETCH(QString, fourcc);
    QFETCH(QSize, videoSize);
    QFETCH(bool, tipped);
    ColourWindow w(Qt::green, window);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    QSignalSpy codecChanged(&video, &OpenCVCreateVideo::codecChanged);
    video.setCodec(codec);
    QCOMPARE(video.codec(), codec);
    // H.264 is the codec from the start, so choosing it again is no change and sends no signal.
    QCOMPARE(codecChanged.count(), codec == QLatin1String("h264") ? 0 : 1);
    // A word the setting does not know leaves the codec as it was.
    video.setCodec(QStringLiteral("hevc"));
    QCOMPARE(video.codec(), codec);
    // Set before the recording starts, because the encoder is opened inside fCreateVideoCtx().
    // Other codes go on to the real opener, so the fallback writes a genuine mp4v file.
    video.setEncoderOpener([h264Opens](cv::VideoWriter &writer, const QString &path, int code,
                               double fps, QSize size) {
        if (!h264Opens && code == VideoCodec(VideoCodec::H264).fourcc())
            return false;
        return VideoEncoder::openWithFfmpeg(writer, path, code, fps, size);
    });
    QSignalSpy tips(&video, &OpenCVCreateVideo::sigTipsCMD);
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/w.DB"), &w.window));
    // The tip is sent during the call above, so it can be counted without waiting.
    QCOMPARE(tips.count(), tipped ? 1 : 0);
    if (tipped)
        QCOMPARE(tips.first().first().toString(),
            QStringLiteral("H.264 编码器无法打开，窗口录像改用 mp4v 编码：网页浏览器无法播放它"));
    QTest::qWait(350);
    const QString path = m_dir->path() + QStringLiteral("/w.mp4");
    QCOMPARE(releaseAndWait(video), path);
    QCOMPARE(fourccOf(path), fourcc);
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    QCOMPARE(QSize(int(capture.get(cv::CAP_PROP_FRAME_WIDTH)),
                 int(capture.get(cv::CAP_PROP_FRAME_HEIGHT))),
        videoSize);
}

void tst_WindowCapture::videoWithoutFrameLeavesNothing()
{
    // The recording ends before the first frame was due: no empty video.
    ColourWindow w(Qt::green, QSize(160, 120));
    OpenCVCreateVideo video;
    // The event loop does not run between this call and the release, so no frame tick can get in.
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/short.DB"), &w.window));
    QCOMPARE(releaseAndWait(video), QString());
    QCOMPARE(entriesIn(m_dir->path()), QStringList());
}

// A GUI thread held up for a while misses frame ticks; the video still
// lasts as long as the recording did (the picture before repeats), so it
// plays in real time.
void tst_WindowCapture::videoKeepsRealTimeWhenTheGuiThreadIsBusy()
{
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    QElapsedTimer clock;
    // Started just before the recording and read just before its release, so the measured time
    // closely matches what the video should last.
    clock.start();
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/busy.DB"), &w.window));
    QTest::qWait(250);
    // The busy GUI thread: seven ticks are due while it does not return.
    QThread::msleep(700);
    QTest::qWait(250);
    const double seconds = clock.elapsed() / 1000.0;
    const QString path = releaseAndWait(video);
    QCOMPARE(path, m_dir->path() + QStringLiteral("/busy.mp4"));
    cv::VideoCapture capture(path.toStdString(), cv::CAP_FFMPEG);
    QVERIFY(capture.isOpened());
    int frames = 0;
    cv::Mat frame;
    while (capture.read(frame))
        ++frames;
    // Ten frames are due per second, so about 1.2 s gives 12. Without the repeated pictures the
    // blocked 700 ms would be missing, far more than the 1.5 frames allowed.
    QVERIFY2(std::abs(frames - seconds * 10.0) <= 1.5,
        qPrintable(QStringLiteral("%1 frames for %2 s").arg(frames).arg(seconds)));
}

// A video whose writes fail (the disk filled) or whose file does not read
// back leaves nothing behind, not a broken file under its final name, and
// the warning says why.
void tst_WindowCapture::failedVideoLeavesNothing_data()
{
    QTest::addColumn<bool>("writeFails");
    QTest::addColumn<QString>("reason");
    // The system's own text for ENOSPC, the code FailingWriter sets.
    QTest::newRow("write fails") << true << QStringLiteral("No space left on device");
    QTest::newRow("file damaged") << false << QStringLiteral("视频文件不完整");
}

void tst_WindowCapture::failedVideoLeavesNothing()
{
    QFETCH(bool, writeFails);
    QFETCH(QString, reason);
    ColourWindow w(Qt::green, QSize(160, 120));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    OpenCVCreateVideo video;
    // The failing writer is put in before the recording starts. Encoder, target file and callback
    // are passed on unchanged, so the rest of the path is the real one.
    if (writeFails)
        video.setWriterMaker(
            [](std::unique_ptr<VideoEncoder> encoder, std::unique_ptr<ExportFile> target,
                double fps, WindowVideoWriter::Done done) -> std::unique_ptr<WindowVideoWriter> {
                return std::make_unique<FailingWriter>(
                    std::move(encoder), std::move(target), fps, std::move(done));
            });
    QSignalSpy warnings(&video, &OpenCVCreateVideo::sigTipsWarning);
    QVERIFY(video.fCreateVideoCtx(m_dir->path() + QStringLiteral("/full1.DB"), &w.window));
    // About five ticks, enough to get past the three frames that FailingWriter lets through.
    QTest::qWait(550);
    if (!writeFails) {
        // The file the encoder finishes is not what it wrote, as when a
        // medium drops writes: the encoder writes on into the unlinked file,
        // and an empty one takes its name.
        const QStringList writing = entriesIn(m_dir->path());
        // The temporary name has a varying part, so the file is found as the sole entry of the
        // folder.
        QCOMPARE(writing.size(), 1);
        QFile partial(QDir(m_dir->path()).filePath(writing.first()));
        QVERIFY(partial.remove());
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.close();
    }
    QCOMPARE(releaseAndWait(video), QString());
    // The temporary file has to go as well, which is why the hidden entries count here.
    QCOMPARE(entriesIn(m_dir->path()), QStringList());
    // One warning per video, however many frames failed.
    QCOMPARE(warnings.count(), 1);
    const QString tip = warnings.at(0).at(0).toString();
    // The warning names the file the user expected, not the temporary one.
    QVERIFY2(tip.contains(m_dir->path() + QStringLiteral("/full1.mp4")) && tip.contains(reason),
        qPrintable(tip));
}

int main(int argc, char **argv)
{
    // Set before QGuiApplication is constructed, so that the windows render without a GPU from the
    // start.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    tst_WindowCapture test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WindowCapture.moc"
