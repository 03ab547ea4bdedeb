/*
 * Runs the converter executable as a child process and judges it from outside: by its exit code,
 * its two output streams and the files it leaves in temporary folders. Tests build synthetic
 * recordings as bytes, write them to disk, run the tool through a helper that returns code and
 * text together, then compare folder listings taken before and after. Many tests are table driven,
 * with a _data slot supplying the rows the test of the same name fetches. A few drive the process
 * themselves, to send it a signal, to put it in a private mount namespace or to start the
 * inspector. The expected codes are 0 for success, 1 for a failed conversion, 2 for bad usage and
 * 128 plus the signal number after an interruption.
 */
#include "EvdFixtures.h"
#include "RecordFixtures.h"
#include "VideoProbe.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace KtForwardSDK;
using EvdFixtures::Frame;

namespace {

// The defaults give a frame of 64 beams by 200 rows; tests pass smaller sizes when they need many
// frames, or another size to tell frames apart.
Frame beamFrame(uint32_t serial, uint16_t beams = 64, uint32_t rows = 200)
{
    Frame f;
    f.serial = serial;
    f.beams = beams;
    f.rows = rows;
    // Milliseconds since the epoch, 100 ms apart by serial. Serial 1 gives 1700000000100, the
    // value the continuation test expects as the time of the first ping.
    f.utc = 1700000000000ull + serial * 100;
    return f;
}

// What one run of the tool left behind. The code stays -1 unless the process ended by itself in
// time, so a timeout or a crash cannot be taken for one of the codes the tests expect.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the tool ends, for 60 seconds at most. Callers may therefore look at the output
// folder as soon as this returns. On a timeout the default Run comes back with empty texts, and
// the QProcess destructor kills the child.
Run convert(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool must do without a display: none is given to it.
    env.remove(QStringLiteral("DISPLAY"));
    // A platform plugin chosen in the caller's environment, such as offscreen, would otherwise
    // hide that the tool had come to need a display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VV_CONVERT_PATH), args);
    if (!p.waitForFinished(60000))
        return {};
    // exitCode() means nothing after a crash, so a death by signal is reported as -1 rather than
    // as a number that might match.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

// Every regular file below dir, hidden ones (temporary outputs) included.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to dir and values are whole contents, so comparing two snapshots
    // catches added, missing, renamed and changed files at once. Empty folders do not show;
    // entriesBelow() sees those.
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // isFile() follows links and is false for a FIFO, whose opening for reading would block
        // the test.
        if (QFileInfo(path).isFile())
            files.insert(QDir(dir).relativeFilePath(path), RecordFixtures::readFile(path));
    }
    return files;
}

// Every name below dir, hidden ones and directories included, sorted.
QStringList entriesBelow(const QString &dir)
{
    QStringList names;
    // System is needed for dangling links and FIFOs, which several tests create and which the
    // other filters pass over. Links to folders are listed but not entered, since FollowSymlinks
    // is not given.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare these lists element by element.
    names.sort();
    return names;
}

// The bytes of a whole recording with serials 1 to count. The small default frame keeps it cheap
// for tests that care about names and files rather than content.
QByteArray beamFrames(
    uint32_t count, uint16_t beams = 16, uint32_t rows = 10, uint8_t kind = kBeamData)
{
    QByteArray all;
    for (uint32_t s = 1; s <= count; ++s) {
        Frame f = beamFrame(s, beams, rows);
        f.kind = kind;
        all += EvdFixtures::records(f);
    }
    return all;
}

// One record whose header claims a frame of 65535 full packets (363 MB).
QByteArray lyingRecord(uint32_t serial)
{
    // The record is a single slot, zero filled behind its header. The file thus holds one packet
    // of the 65535 it announces.
    QByteArray record(kPacketSlotSize, '\0');
    packageInfo h {};
    h.packType = kChannelData;
    h.dataWidth = 0;
    // With numPerRow at 1 and kMaxPayloadSize rows, the claimed payload fills a packet exactly.
    // The header is therefore consistent in itself, and only the number of packets makes the frame
    // huge.
    h.numPerRow = 1;
    h.rowNumPerPack = uint16_t(kMaxPayloadSize);
    h.packNumPerFrame = 65535;
    h.frameSerialNum = serial;
    h.workCycle = 0.1f;
    std::memcpy(record.data(), &h, sizeof h);
    return record;
}

// The converter run with `folder` read-only: by its mode for a user, by a
// read-only bind mount in a private mount namespace for root (whom modes do
// not stop). `reason` is what the system says then.
Run convertInReadOnlyFolder(const QString &folder, const QStringList &args, QString *reason)
{
    // The two branches provoke different system errors: EACCES from the folder's mode, EROFS from
    // the mount. The expected text is handed back through `reason` because the caller cannot know
    // beforehand which one applies.
    if (::geteuid() != 0) {
        // Read and execute stay, so the recording inside can still be found and opened; creating a
        // name in the folder is what fails.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        *reason = QString::fromLocal8Bit(std::strerror(EACCES));
        Run run = convert(args);
        // Write permission must come back before the caller's QTemporaryDir goes, or it could not
        // delete what is in the folder.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return run;
    }
    *reason = QString::fromLocal8Bit(std::strerror(EROFS));
    QProcess p;
    // In the script $1 is the folder, bound onto itself because a read-only remount needs a mount
    // point. After the shift, "$@" is the converter with its arguments, and exec makes its exit
    // code that of the whole command. Code 77 says that the mount failed, which the caller turns
    // into a skip.
    p.start(QStringLiteral("unshare"),
        QStringList { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" "
                           "|| exit 77; shift; exec \"$@\""),
            QStringLiteral("sh"), folder, QStringLiteral(VV_CONVERT_PATH) }
            + args);
    if (!p.waitForFinished(60000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

// Sets the modification time of `path` itself (not of what a link points to)
// `hoursAgo` hours back.
bool age(const QString &path, double hoursAgo)
{
    // The first element is the access time, left alone by UTIME_OMIT; the second is the
    // modification time, set to whole seconds.
    struct timespec times[2] {};
    times[0].tv_nsec = UTIME_OMIT;
    // Fractions of an hour work: 0.5 goes back 1800 seconds and 2 goes back 7200. Zero means now.
    times[1].tv_sec = ::time(nullptr) - time_t(hoursAgo * 3600);
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}

} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data fills the table for its
// namesake. There are no members, and each test makes its own temporary folders. The memory bound
// in lyingHeaderCostsLittle() is the exception to this independence: it also covers the children
// of tests that ran before it.
class tst_ConvertTool : public QObject {
    Q_OBJECT
private slots:
    void convertsRecordingWithContinuationFiles();
    void takenNameIsKept();
    void convertsToEveryFormat_data();
    void convertsToEveryFormat();
    void unusableRecordFails_data();
    void unusableRecordFails();
    void cutRecordConvertsWithAWarning_data();
    void cutRecordConvertsWithAWarning();
    void badUsage_data();
    void badUsage();
    void help();
    void videoCodecOption_data();
    void videoCodecOption();
    void interruptedExportLeavesNothing_data();
    void interruptedExportLeavesNothing();
    void videoOntoFullDiskFails();
    void lyingHeaderCostsLittle();
    void outputNamesNeverCollide_data();
    void outputNamesNeverCollide();
    void nonRegularInputIsRefused_data();
    void nonRegularInputIsRefused();
    void failureNamesTheSystemsReason_data();
    void failureNamesTheSystemsReason();
    void leftoversOfKilledExportsAreRemoved_data();
    void leftoversOfKilledExportsAreRemoved();
};

// Names just the first file on the command line and expects the frames of run_1.DB to follow in
// the same output. Serials 1 to 5 have 64 beams and 6 to 8 have 32, so the place where the files
// join can be seen in the result.
void tst_ConvertTool::convertsRecordingWithContinuationFiles()
{
    QTemporaryDir dir;
    QTemporaryDir outDir;
    const QString first = dir.filePath(QStringLiteral("run.DB"));
    QByteArray a;
    for (uint32_t s = 1; s <= 5; ++s)
        a += EvdFixtures::records(beamFrame(s));
    QByteArray b;
    for (uint32_t s = 6; s <= 8; ++s)
        b += EvdFixtures::records(beamFrame(s, 32, 100));
    // The ninth frame is of a kind that cannot become a ping. It counts as read, hence 9 frames in
    // the progress line, but as skipped in the summary, hence 8 pings.
    Frame doa = beamFrame(9);
    doa.kind = kDoaData;
    b += EvdFixtures::records(doa);
    QVERIFY(RecordFixtures::writeFile(first, a));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("run_1.DB")), b));
    // Taken before the run, to prove afterwards that neither recording was altered and that
    // nothing was written beside them when --out is given.
    const auto inputs = snapshot(dir.path());

    const Run run = convert({ QStringLiteral("--to"), QStringLiteral("evd"),
        QStringLiteral("--out"), outDir.path(), first });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(snapshot(dir.path()), inputs);
    QCOMPARE(QDir(outDir.path()).entryList(QDir::Files), QStringList { QStringLiteral("run.evd") });
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(outDir.filePath("run.evd")));
    QVERIFY(evd.ok);
    QCOMPARE(int(evd.pings.size()), 8);
    // Index 4 is serial 5, the last of the first file; index 5 is serial 6, the first of the
    // continuation. The change from 64 to 32 beams shows that the order is kept and that beam
    // counts may vary within one output.
    QCOMPARE(evd.pings[4].beams, 64);
    QCOMPARE(evd.pings[5].beams, 32);
    // fromMSecsSinceEpoch() gives local time here, so the written time is expected in the local
    // zone too. The child inherits this process's environment, and with it any TZ setting.
    QCOMPARE(evd.pings[0].time,
        QDateTime::fromMSecsSinceEpoch(1700000000100ll)
            .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")));
    // Progress lines (not a terminal: plain lines) end at 100 %, then the summary.
    QVERIFY2(run.out.contains(QStringLiteral("run.DB: 100% 9 frames\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral(
                 "8 pings written, 1 frames skipped (1 frame kind without an EVD form)")),
        qPrintable(run.out));
}

// Without --out the result goes next to the input, where take.evd already exists. The earlier file
// must keep its bytes while the new one gets a numbered name.
void tst_ConvertTool::takenNameIsKept()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("take.DB"));
    QVERIFY(RecordFixtures::writeFile(input, EvdFixtures::records(beamFrame(1))));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("take.evd")), "mine"));
    const Run run = convert({ QStringLiteral("--to"), QStringLiteral("evd"), input });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(
        RecordFixtures::readFile(dir.filePath(QStringLiteral("take.evd"))), QByteArray("mine"));
    QVERIFY(
        EvdFixtures::parse(RecordFixtures::readFile(dir.filePath(QStringLiteral("take (1).evd"))))
            .ok);
    // The chosen name differs from the one a user would expect, so the tool has to print it.
    QVERIFY(run.out.contains(dir.filePath(QStringLiteral("take (1).evd"))));
}

void tst_ConvertTool::convertsToEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("evd") << QStringLiteral("evd") << QStringList { QStringLiteral("rec.evd") };
    QTest::newRow("mp4") << QStringLiteral("mp4") << QStringList { QStringLiteral("rec.mp4") };
    // Images go into a subfolder, one file per frame, numbered from 1. The serials in this
    // recording are also 1 to 3, so these rows do not tell whether the number comes from the
    // serial or from a count.
    QTest::newRow("png") << QStringLiteral("png")
                         << QStringList { QStringLiteral("outImage/1.png"),
                                QStringLiteral("outImage/2.png"),
                                QStringLiteral("outImage/3.png") };
    // The upper case spelling checks that the format name is matched without regard to case, while
    // the file extension stays lower case.
    QTest::newRow("jpg") << QStringLiteral("JPG")
                         << QStringList { QStringLiteral("outImage/1.jpg"),
                                QStringLiteral("outImage/2.jpg"),
                                QStringLiteral("outImage/3.jpg") };
}

void tst_ConvertTool::convertsToEveryFormat()
{
    QFETCH(QString, format);
    QFETCH(QStringList, outputs);
    QTemporaryDir dir;
    QByteArray frames;
    for (uint32_t s = 1; s <= 3; ++s)
        frames += EvdFixtures::records(beamFrame(s));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("rec.DB")), frames));
    const Run run
        = convert({ QStringLiteral("--to"), format, dir.filePath(QStringLiteral("rec.DB")) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QStringList found;
    QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dir.path()).relativeFilePath(it.next());
    found.sort();
    QStringList expected = outputs;
    // The recording itself must still be there. As the full list is compared, an extra visible
    // file fails the test just as a missing one does.
    expected << QStringLiteral("rec.DB");
    expected.sort();
    QCOMPARE(found, expected);
    for (const QString &name : outputs)
        QVERIFY(QFileInfo(dir.filePath(name)).size() > 0);
    // Kept this loose because the wording depends on the format: pings for EVD, frames for the
    // others.
    QVERIFY2(run.out.contains(QStringLiteral("3 ")), qPrintable(run.out));
}

void tst_ConvertTool::unusableRecordFails_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QByteArray good;
    for (uint32_t s = 1; s <= 3; ++s)
        good += EvdFixtures::records(beamFrame(s));
    // Thirty records' worth of noise, 174000 bytes, so the length is an exact multiple of the
    // record size and the content alone makes it unusable. The fixed seed gives the same bytes in
    // each run.
    QByteArray noise(5800 * 30, '\0');
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    for (const char *format : { "evd", "mp4", "png" }) {
        // Cut inside its first record: nothing whole to convert.
        QTest::addRow("cut in the first record to %s", format) << QString::fromLatin1(
            format) << good.left(123) << QStringLiteral("holds no frame that");
        QTest::addRow("random bytes to %s", format)
            << QString::fromLatin1(format) << noise << QStringLiteral("holds no frame that");
    }
}

void tst_ConvertTool::unusableRecordFails()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.DB"));
    const QString bad = dir.filePath(QStringLiteral("bad.DB"));
    QVERIFY(RecordFixtures::writeFile(good, EvdFixtures::records(beamFrame(1))));
    QVERIFY(RecordFixtures::writeFile(bad, content));
    const auto before = snapshot(dir.path());

    const Run badOnly = convert({ QStringLiteral("--to"), format, bad });
    // Code 1 stands for a conversion that failed, as against 2 for a command line that was wrong.
    QCOMPARE(badOnly.exitCode, 1);
    QVERIFY2(
        badOnly.err.contains(QStringLiteral("bad.DB: failed: ")) && badOnly.err.contains(message),
        qPrintable(badOnly.err));
    QCOMPARE(snapshot(dir.path()), before);
    // The snapshot holds files alone, so an empty outImage folder left by the failed png export
    // would escape it; this line looks for folders.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // The good file of a batch still converts; the status says one failed.
    const Run both = convert({ QStringLiteral("--to"), QStringLiteral("evd"), bad, good });
    QCOMPARE(both.exitCode, 1);
    auto expected = before;
    // The expected bytes are read from the output itself, so this entry adds just the name. The
    // comparison then shows that good.evd is the sole change, and the parse below judges its
    // content.
    expected.insert(QStringLiteral("good.evd"), RecordFixtures::readFile(dir.filePath("good.evd")));
    QCOMPARE(snapshot(dir.path()), expected);
    QVERIFY(EvdFixtures::parse(expected.value(QStringLiteral("good.evd"))).ok);
}

// Three frames go in and the last is damaged, so each format must report two.
void tst_ConvertTool::cutRecordConvertsWithAWarning_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("written");
    QTest::newRow("evd") << QStringLiteral("evd") << QStringLiteral(": 2 pings written");
    QTest::newRow("mp4") << QStringLiteral("mp4") << QStringLiteral(": 2 frames written");
    QTest::newRow("png") << QStringLiteral("png") << QStringLiteral(": 2 frames written");
}

// A write cut short (a full disk) ends the file: its whole frames convert,
// and a warning names the cut.
void tst_ConvertTool::cutRecordConvertsWithAWarning()
{
    QFETCH(QString, format);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QByteArray good;
    for (uint32_t s = 1; s <= 3; ++s)
        good += EvdFixtures::records(beamFrame(s));
    const QString cut = dir.filePath(QStringLiteral("cut.DB"));
    // Taking 123 bytes off the end leaves the last record at 5677 of 5800 bytes. The third frame
    // is then incomplete, while the first two are untouched.
    QVERIFY(RecordFixtures::writeFile(cut, good.left(good.size() - 123)));
    const Run run = convert({ QStringLiteral("--to"), format, cut });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(written), qPrintable(run.out));
    // The path appears twice, first for the input being converted and then for the file that is
    // cut. This recording has one file, so both are the same.
    QVERIFY2(run.err.contains(cut + QStringLiteral(": warning: ") + cut
                 + QStringLiteral(" ends in a cut record (%1 bytes)").arg(5800 - 123)),
        qPrintable(run.err));
}

// No row creates x.DB. A missing input alone gives code 1, so the code 2 expected here also shows
// that the arguments are checked before the files are looked at.
void tst_ConvertTool::badUsage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no files") << QStringList { QStringLiteral("--to"), QStringLiteral("evd") };
    QTest::newRow("no format") << QStringList { QStringLiteral("x.DB") };
    QTest::newRow("unknown format")
        << QStringList { QStringLiteral("--to"), QStringLiteral("avi"), QStringLiteral("x.DB") };
    QTest::newRow("out not a directory")
        << QStringList { QStringLiteral("--to"), QStringLiteral("evd"), QStringLiteral("--out"),
               QStringLiteral("/nonexistent/dir"), QStringLiteral("x.DB") };
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--frobnicate") };
    QTest::newRow("unknown codec") << QStringList { QStringLiteral("--to"), QStringLiteral("mp4"),
        QStringLiteral("--codec"), QStringLiteral("hevc"), QStringLiteral("x.DB") };
    // mp4v is a valid codec, but an EVD export has no video it could apply to, so the combination
    // is refused rather than ignored.
    QTest::newRow("codec without a video")
        << QStringList { QStringLiteral("--to"), QStringLiteral("evd"), QStringLiteral("--codec"),
               QStringLiteral("mp4v"), QStringLiteral("x.DB") };
}

void tst_ConvertTool::videoCodecOption_data()
{
    // The same codec goes by two names: codecName is what ffprobe reports, summary is what the
    // tool prints. For mp4v these are mpeg4 and mp4v.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("codecName");
    QTest::addColumn<QString>("summary");
    QTest::newRow("default") << QStringList() << "h264"
                             << "(h264)";
    QTest::newRow("h264") << QStringList { "--codec", "h264" } << "h264"
                          << "(h264)";
    QTest::newRow("mp4v") << QStringList { "--codec", "MP4V" } << "mpeg4"
                          << "(mp4v)";
}

void tst_ConvertTool::videoCodecOption()
{
    QFETCH(QStringList, args);
    QFETCH(QString, codecName);
    QFETCH(QString, summary);
    if (VideoProbe::ffprobe().isEmpty())
        QSKIP("ffprobe (package ffmpeg) is not installed");
    QTemporaryDir dir;
    QByteArray frames;
    for (uint32_t s = 1; s <= 4; ++s)
        frames += EvdFixtures::records(beamFrame(s));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("rec.DB")), frames));
    // The codec arguments go between the format and the input. For the default row they are empty,
    // and h264 is expected.
    const Run run = convert(QStringList { QStringLiteral("--to"), QStringLiteral("mp4") } + args
        + QStringList { dir.filePath(QStringLiteral("rec.DB")) });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("4 frames written ") + summary), qPrintable(run.out));
    // No fallback happened: nothing to warn of.
    QVERIFY2(!run.err.contains(QStringLiteral("warning")), qPrintable(run.err));
    // ffprobe reads the finished file independently of the tool's own summary, so a wrong claim in
    // the summary would show. The values are compared as text, including the count of frames that
    // could be read back.
    const auto stream = VideoProbe::stream(dir.filePath(QStringLiteral("rec.mp4")));
    QCOMPARE(stream.value(QStringLiteral("codec_name")), codecName);
    QCOMPARE(stream.value(QStringLiteral("pix_fmt")), QStringLiteral("yuv420p"));
    QCOMPARE(stream.value(QStringLiteral("nb_read_frames")), QStringLiteral("4"));
}

void tst_ConvertTool::badUsage()
{
    QFETCH(QStringList, args);
    const Run run = convert(args);
    // The message must be on the error stream as well. Its wording is left open here;
    // failureNamesTheSystemsReason() checks some of these texts exactly.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

void tst_ConvertTool::help()
{
    const Run run = convert({ QStringLiteral("--help") });
    // Asking for help is not an error: the code is 0 and the text goes to standard output.
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("--to")));
    QVERIFY(run.out.contains(QStringLiteral("Exit status")));
    QVERIFY(run.out.contains(QStringLiteral("--codec")));
    QVERIFY(run.out.contains(QStringLiteral("--clean <DIR>")));
}

void tst_ConvertTool::interruptedExportLeavesNothing_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("kind");
    // Fan images: each EVD ping resamples them into 768 beams, which keeps
    // that export running long enough to be met mid-way.
    QTest::newRow("evd, SIGINT") << QStringLiteral("evd") << int(SIGINT) << int(kFanImage);
    QTest::newRow("mp4, SIGINT") << QStringLiteral("mp4") << int(SIGINT) << int(kBeamData);
    QTest::newRow("png, SIGINT") << QStringLiteral("png") << int(SIGINT) << int(kBeamData);
    QTest::newRow("mp4, SIGTERM") << QStringLiteral("mp4") << int(SIGTERM) << int(kBeamData);
}

void tst_ConvertTool::interruptedExportLeavesNothing()
{
    QFETCH(QString, format);
    QFETCH(int, signal);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("long.DB"));
    // A thousand frames make the export long enough to be caught while it is still running.
    QVERIFY(RecordFixtures::writeFile(input, beamFrames(1000, 64, 86, uint8_t(kind))));
    // Names of all entries, not just files, because the png export makes a folder that has to
    // vanish again too.
    const QStringList before = entriesBelow(dir.path());

    QProcess p;
    p.start(QStringLiteral(VV_CONVERT_PATH), { QStringLiteral("--to"), format, input });
    QVERIFY(p.waitForStarted());
    // Mid-export: something has been written under a temporary name.
    QElapsedTimer waited;
    waited.start();
    bool writing = false;
    // Three ways out: a temporary file with content was seen, the process ended, or 30 seconds
    // passed. The check after the loop accepts the first alone.
    while (!writing && p.state() == QProcess::Running && waited.elapsed() < 30000) {
        // Temporary names start with a dot, hence Hidden, and images are written in a subfolder,
        // hence Subdirectories.
        QDirIterator it(dir.path(), { QStringLiteral(".*.partial-*") }, QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        // A file renamed or removed between being listed and being measured has size 0, so it
        // merely does not count.
        while (it.hasNext())
            writing = writing || QFileInfo(it.next()).size() > 0;
        // Waiting on the process (not sleeping) lets its end be noticed.
        if (!writing)
            p.waitForFinished(1);
    }
    QVERIFY2(writing, "the export ended before anything was seen of it");
    // A process that has ended has no id: kill(0) would signal this test's own group.
    const qint64 pid = p.processId();
    QVERIFY2(pid > 0, "the export ended before it could be interrupted");
    QCOMPARE(::kill(pid_t(pid), signal), 0);
    QVERIFY(p.waitForFinished(30000));
    // A process killed by the signal's default action would be reported as a crash. A normal exit
    // shows that the tool handled the signal and ended by itself, which is what lets it clean up.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // The shell convention: 130 for SIGINT, which is 2, and 143 for SIGTERM, which is 15.
    QCOMPARE(p.exitCode(), 128 + signal);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("stopped by")));
    QCOMPARE(entriesBelow(dir.path()), before);
}

void tst_ConvertTool::videoOntoFullDiskFails()
{
    if (::geteuid() != 0)
        QSKIP("a small tmpfs in a private mount namespace needs root");
    QTemporaryDir dir;
    QTemporaryDir mountPoint;
    const QString input = dir.filePath(QStringLiteral("full.DB"));
    // Forty frames make a video that cannot fit the 8 KB file system mounted below, so writing has
    // to fail part of the way through.
    QVERIFY(RecordFixtures::writeFile(input, beamFrames(40, 64, 200)));
    // In the script $1 is the mount point, $2 the converter and $3 the input. The tool's code is
    // saved in rc at once, since echo and ls would overwrite $?, and is returned at the end. Code
    // 77 is kept for a mount that failed.
    QProcess p;
    // The tmpfs exists only in the namespace: list it there before it goes.
    p.start(QStringLiteral("unshare"),
        { QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("mount -t tmpfs -o size=8k tmpfs \"$1\" || exit 77; "
                           "\"$2\" --to mp4 --out \"$1\" \"$3\"; rc=$?; "
                           "echo '--listing--'; ls -A \"$1\"; exit $rc"),
            QStringLiteral("sh"), mountPoint.path(), QStringLiteral(VV_CONVERT_PATH), input });
    if (!p.waitForStarted())
        QSKIP("unshare is not available");
    QVERIFY(p.waitForFinished(60000));
    // The tool's output and the listing arrive on one stream; the marker line separates them.
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Even root may lack the right to mount, for instance in a container. That says nothing about
    // the converter, so the test is skipped.
    if (p.exitCode() == 77)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs here: ") + err));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(err.contains(QStringLiteral("full.DB: failed: cannot write")), qPrintable(err));
    // The encoder library's own complaints ("[mp4 @ 0x...] ...") only with --verbose.
    QVERIFY2(!err.contains(QStringLiteral(" @ 0x")), qPrintable(err));
    // Nothing under the final name, nor a temporary file left behind.
    QCOMPARE(out.section(QStringLiteral("--listing--\n"), 1), QString());
    // A failed export must not print the success summary as well.
    QVERIFY(!out.contains(QStringLiteral("frames written")));
}

// One record among fifty claims a frame far larger than the file. The tool must drop that one,
// convert the rest and not reserve memory for what was merely announced.
void tst_ConvertTool::lyingHeaderCostsLittle()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("lie.DB"));
    QByteArray records;
    // Serial 10 is the lying one, which leaves 49 real frames, the number expected both in the
    // summary and in the image folder.
    for (uint32_t s = 1; s <= 50; ++s)
        records += s == 10 ? lyingRecord(s) : EvdFixtures::records(beamFrame(s, 16, 10));
    QVERIFY(RecordFixtures::writeFile(input, records));
    const Run run = convert({ QStringLiteral("--to"), QStringLiteral("png"), input });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("49 frames written")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("1 packets refused")), qPrintable(run.out));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("outImage"))).entryList(QDir::Files).size(), 49);
    // The largest of this test's children (videos included): one lying
    // datagram took 1.1 to 1.7 GB; the bound leaves room for a sanitizer build.
    rusage usage {};
    // RUSAGE_CHILDREN covers children that have ended and been waited for, and its ru_maxrss is
    // that of the largest one, not a sum.
    QCOMPARE(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    // Linux gives ru_maxrss in kilobytes, so the limit is 800 MB.
    QVERIFY2(usage.ru_maxrss < 800 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
}

void tst_ConvertTool::outputNamesNeverCollide_data()
{
    QTest::addColumn<QStringList>("present"); // "name" a file, "name->target" a link
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("made");
    // x.evd is taken, so the output of x.DB needs another name. Numbering it as x_1.evd would
    // clash with the output of x_1.DB, the second input, which is why the number goes in brackets.
    QTest::newRow("continuation of a taken name")
        << QStringList { QStringLiteral("x.evd") } << QStringLiteral("evd")
        << QStringList { QStringLiteral("x.DB"), QStringLiteral("x_1.DB") }
        << QStringList { QStringLiteral("x (1).evd"), QStringLiteral("x_1.evd") };
    // A check that follows links would call this name free, as the target does not exist, and
    // writing there would create elsewhere.evd. The link itself has to count as taken.
    QTest::newRow("dangling link under the name")
        << QStringList { QStringLiteral("x.evd->elsewhere.evd") } << QStringLiteral("evd")
        << QStringList { QStringLiteral("x.DB") } << QStringList { QStringLiteral("x (1).evd") };
    QTest::newRow("dangling link under the video's name")
        << QStringList { QStringLiteral("x.mp4->elsewhere.mp4") } << QStringLiteral("mp4")
        << QStringList { QStringLiteral("x.DB") } << QStringList { QStringLiteral("x (1).mp4") };
    // The target is relative to the link's own folder, so it points to elsewhere.png at the top.
    // Of the two images just the first is renamed; the second keeps its plain number.
    QTest::newRow("dangling link under an image's name")
        << QStringList { QStringLiteral("outImage/1.png->../elsewhere.png") }
        << QStringLiteral("png") << QStringList { QStringLiteral("x.DB") }
        << QStringList { QStringLiteral("outImage/1 (1).png"), QStringLiteral("outImage/2.png") };
}

void tst_ConvertTool::outputNamesNeverCollide()
{
    QFETCH(QStringList, present);
    QFETCH(QString, format);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, made);
    QTemporaryDir dir;
    QStringList args { QStringLiteral("--to"), format };
    for (const QString &name : inputs) {
        QVERIFY(RecordFixtures::writeFile(dir.filePath(name), beamFrames(2)));
        args << dir.filePath(name);
    }
    for (const QString &entry : present) {
        // "x.evd->elsewhere.evd" splits into the name x.evd and the target elsewhere.evd. Without
        // an arrow the second part is empty, which marks an ordinary file.
        const QString name = entry.section(QStringLiteral("->"), 0, 0);
        const QString target = entry.section(QStringLiteral("->"), 1);
        // outImage has to exist before a link can be placed in it; for a name at the top this does
        // nothing.
        QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(name)).path()));
        if (target.isEmpty())
            QVERIFY(RecordFixtures::writeFile(dir.filePath(name), "earlier"));
        else
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                         QFile::encodeName(dir.filePath(name)).constData()),
                0);
    }
    const QStringList before = entriesBelow(dir.path());
    // Dangling links have no content to read and so are missing here. The list of names above
    // covers them.
    const auto earlier = snapshot(dir.path());
    const Run run = convert(args);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Exactly the old entries plus the announced ones: a leftover temporary file or an overwritten
    // link target would add a name.
    QStringList expected = before + made;
    expected.sort();
    QCOMPARE(entriesBelow(dir.path()), expected);
    // What was there is as it was: no file written through a link.
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        QCOMPARE(RecordFixtures::readFile(dir.filePath(it.key())), it.value());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.evd"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.mp4"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.png"))));
}

void tst_ConvertTool::nonRegularInputIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("directory") << QStringLiteral("dir") << QStringLiteral("is a directory");
    QTest::newRow("FIFO") << QStringLiteral("fifo")
                          << QStringLiteral("is not a regular file (a FIFO)");
    // No branch of the test creates this one, so the path simply does not exist.
    QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("no such file");
    QTest::newRow("dangling link")
        << QStringLiteral("link") << QStringLiteral("no such file (a symbolic link to nothing)");
}

void tst_ConvertTool::nonRegularInputIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.DB"));
    if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("link"))
        QCOMPARE(::symlink("gone.DB", QFile::encodeName(path).constData()), 0);
    // What stands at the path must be neither replaced nor removed by the refusal.
    const QStringList before = entriesBelow(dir.path());
    const Run run = convert({ QStringLiteral("--to"), QStringLiteral("evd"), path });
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(path + QStringLiteral(": cannot convert: ") + message),
        qPrintable(run.err));
    QCOMPARE(entriesBelow(dir.path()), before);

    // The inspector asks the same question first: a FIFO would hold it forever.
    QProcess inspect;
    inspect.start(QStringLiteral(VV_INSPECT_PATH), { path });
    // Opening a FIFO that has no writer blocks, so a tool that opened first and asked later would
    // run into this limit. In the converter's case the 60 second limit in convert() would give -1
    // instead of 1.
    QVERIFY(inspect.waitForFinished(20000));
    QCOMPARE(inspect.exitCode(), 1);
    // Both programs are held to the same wording.
    QVERIFY(QString::fromUtf8(inspect.readAllStandardError()).contains(message));
}

void tst_ConvertTool::failureNamesTheSystemsReason_data()
{
    // The rows come in two groups: outputs that cannot be created, which fail with 1 while
    // converting, and --out values that are no folder, which are refused with 2 as bad usage.
    QTest::addColumn<QStringList>("args"); // DIR stands for the test's folder
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // REASON stands for the read-only folder's reason
    const QString record = QStringLiteral("DIR/ro/rec.DB");
    QTest::newRow("evd into a read-only folder") << QStringList { "--to", "evd",
        record } << true << 1 << "rec.DB: failed: cannot create DIR/ro/rec.evd (REASON)";
    QTest::newRow("mp4 into a read-only folder") << QStringList { "--to", "mp4",
        record } << true << 1 << "rec.DB: failed: cannot create DIR/ro/rec.mp4 (REASON)";
    QTest::newRow("images into a read-only folder") << QStringList { "--to", "png",
        record } << true << 1 << "rec.DB: failed: cannot create DIR/ro/outImage (REASON)";
    // The recording has three frames, and the clip's name gives the first and last as positions
    // from 0, hence 0-2.
    QTest::newRow("clip into a read-only folder") << QStringList { "--to", "db",
        record } << true << 1 << "rec.DB: failed: cannot create DIR/ro/rec-clip-0-2.DB (REASON)";
    QTest::newRow("--out that does not exist") << QStringList { "--to", "evd", "--out", "DIR/none",
        record } << false << 2 << "--out: DIR/none: No such folder";
    QTest::newRow("--out below a file") << QStringList { "--to", "evd", "--out", "DIR/ro/rec.DB/x",
        record } << false << 2 << "--out: DIR/ro/rec.DB/x: No such folder";
    QTest::newRow("--out a file") << QStringList { "--to", "evd", "--out", record, record } << false
                                  << 2 << "--out: DIR/ro/rec.DB: not a folder";
}

void tst_ConvertTool::failureNamesTheSystemsReason()
{
    QFETCH(QStringList, args);
    QFETCH(bool, readOnly);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("ro/rec.DB")), beamFrames(3)));
    // DIR is replaced in the arguments and in the expected text alike, before the run. REASON has
    // to wait until after it, because convertInReadOnlyFolder() decides which system error
    // applies.
    args.replaceInStrings(QStringLiteral("DIR"), dir.path());
    says.replace(QStringLiteral("DIR"), dir.path());
    QString reason;
    const Run run = readOnly
        ? convertInReadOnlyFolder(dir.filePath(QStringLiteral("ro")), args, &reason)
        : convert(args);
    // This code comes from the mount script and not from the converter: the machine does not allow
    // the mount, so there is nothing to judge.
    if (run.exitCode == 77)
        QSKIP(qPrintable(QStringLiteral("cannot make a read-only mount here: ") + run.err));
    says.replace(QStringLiteral("REASON"), reason);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // No output, temporary file or outImage folder may remain. The outer parentheses keep the
    // comma in the braces from splitting the macro's arguments.
    QCOMPARE(entriesBelow(dir.path()), (QStringList { "ro", "ro/rec.DB" }));
}

// Each row that must be kept differs from a removable one in one respect: age, type, name or
// content. An age of 2 hours is old enough to remove and half an hour is not.
void tst_ConvertTool::leftoversOfKilledExportsAreRemoved_data()
{
    QTest::addColumn<QString>("kind"); // what is made, see below
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("hoursAgo");
    QTest::addColumn<bool>("byConversion"); // at a conversion's start instead of --clean
    QTest::addColumn<bool>("removed");
    // The tag after "partial-" has eight characters. The rows below try a tag of seven, no tag and
    // a name without the leading dot, and each of those files has to survive.
    const QString partial = QStringLiteral(".run.partial-Ab3dE6gH.evd");
    const QString staging = QStringLiteral(".clip-x7Yq2B");
    QTest::newRow("old temporary output") << "file" << partial << 2.0 << false << true;
    QTest::newRow("old temporary image") << "file"
                                         << ".17.partial-00000000.png" << 2.0 << false << true;
    QTest::newRow("temporary output being written") << "file" << partial << 0.5 << false << false;
    QTest::newRow("old temporary output, at a conversion's start")
        << "file" << partial << 2.0 << true << true;
    QTest::newRow("new temporary output, at a conversion's start")
        << "file" << partial << 0.0 << true << false;
    QTest::newRow("link of that name") << "link" << partial << 2.0 << false << false;
    QTest::newRow("FIFO of that name") << "fifo" << partial << 2.0 << false << false;
    QTest::newRow("not hidden") << "file"
                                << "run.partial-Ab3dE6gH.evd" << 2.0 << false << false;
    QTest::newRow("tag too short") << "file"
                                   << ".run.partial-Ab3dE6g.evd" << 2.0 << false << false;
    QTest::newRow("someone's own partial") << "file"
                                           << ".run.partial.evd" << 2.0 << false << false;
    QTest::newRow("old staging folder") << "staging" << staging << 2.0 << false << true;
    QTest::newRow("staging folder in use") << "staging" << staging << 0.5 << false << false;
    // The folder is old but one file in it is new, so its own time is not enough: the contents
    // must be old as well.
    QTest::newRow("staging folder with a file written lately")
        << "staging-new-file" << staging << 2.0 << false << false;
    // An export puts plain files into its staging folder. Something else inside, a folder here and
    // a link in the next row, means that the whole folder is left alone.
    QTest::newRow("staging folder holding a folder")
        << "staging-subfolder" << staging << 2.0 << false << false;
    QTest::newRow("staging folder holding a link")
        << "staging-link" << staging << 2.0 << false << false;
    QTest::newRow("link to a folder of that name")
        << "folder-link" << staging << 2.0 << false << false;
    QTest::newRow("folder of another name") << "staging"
                                            << ".clip-x7Yq2B-mine" << 2.0 << false << false;
}

// A conversion or viewer killed outright (SIGKILL, a power cut) leaves its
// temporary output and clip folder; only what is surely its own and
// abandoned is removed, and nothing is reached through a link.
void tst_ConvertTool::leftoversOfKilledExportsAreRemoved()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(double, hoursAgo);
    QFETCH(bool, byConversion);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString path = QDir(out).filePath(name);
    // What a link would lead to: old, and of the pattern too.
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    // Stands outside the cleaned folder and is itself old, so its age would not protect it if the
    // cleaning followed a link.
    QVERIFY(RecordFixtures::writeFile(target, "keep"));
    QVERIFY(age(target, 2));
    const QByteArray bytes(100, 'x');
    if (kind == QLatin1String("file")) {
        QVERIFY(RecordFixtures::writeFile(path, bytes));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(target, path));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder-link")) {
        QVERIFY(QFile::link(elsewhere.path(), path));
    } else {
        // All the staging rows end here: a folder holding a clip and its marks file, to which two
        // of the kinds add one foreign entry.
        QVERIFY(QDir(out).mkdir(name));
        const QString clip = QDir(path).filePath(QStringLiteral("run-clip-0-9.DB"));
        QVERIFY(RecordFixtures::writeFile(clip, bytes));
        QVERIFY(RecordFixtures::writeFile(clip + QStringLiteral(".marks.json"), "{}"));
        QVERIFY(age(clip, hoursAgo));
        // For "staging-new-file" the marks file alone is dated now, while the clip and the folder
        // stay old.
        QVERIFY(age(clip + QStringLiteral(".marks.json"),
            kind == QLatin1String("staging-new-file") ? 0 : hoursAgo));
        if (kind == QLatin1String("staging-subfolder"))
            QVERIFY(QDir(path).mkdir(QStringLiteral("mine")));
        if (kind == QLatin1String("staging-link"))
            QVERIFY(QFile::link(target, QDir(path).filePath(QStringLiteral("link"))));
    }
    // Must come last, because creating entries in a folder renews its modification time. For the
    // link kinds it dates the link itself and not its target.
    QVERIFY(age(path, hoursAgo));
    const QStringList before = entriesBelow(out);

    // The recording lies beside the cleaned folder, not in it, so the listings of that folder show
    // just the leftovers and the output.
    const QString record = dir.filePath(QStringLiteral("rec.DB"));
    QVERIFY(RecordFixtures::writeFile(record, beamFrames(3)));
    const Run run = byConversion ? convert({ QStringLiteral("--to"), QStringLiteral("evd"),
                        QStringLiteral("--out"), out, record })
                                 : convert({ QStringLiteral("--clean"), out });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QStringList after = entriesBelow(out);
    // The conversion's own result is expected there and is taken out before comparing; after
    // --clean this removes nothing.
    after.removeAll(QStringLiteral("rec.evd"));
    if (removed) {
        QCOMPARE(after, QStringList());
        // --clean must print this one line and no more, even for a staging folder with files in
        // it. A conversion prints its progress and summary too, so its text is not compared.
        if (!byConversion)
            QCOMPARE(run.out, QStringLiteral("removed %1\n").arg(path));
    } else {
        // Covers the contents of a staging folder too: it must not be emptied halfway and then
        // kept.
        QCOMPARE(after, before);
        QVERIFY2(!run.out.contains(QStringLiteral("removed")), qPrintable(run.out));
    }
    // Nothing outside the folder is touched.
    QCOMPARE(RecordFixtures::readFile(target), QByteArray("keep"));
}

// Sets up a QCoreApplication without any GUI, so the test itself needs no display either. The moc
// file is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_ConvertTool)
#include "tst_ConvertTool.moc"
