#include "EvdFixtures.h"
#include "RecordFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace KtForwardSDK;
using EvdFixtures::Frame;

namespace {

Frame beamFrame(uint32_t serial, uint16_t beams = 64, uint32_t rows = 200)
{
    Frame f;
    f.serial = serial;
    f.beams = beams;
    f.rows = rows;
    f.utc = 1700000000000ull + serial * 100;
    return f;
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run convert(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tool must do without a display: none is given to it.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VV_CONVERT_PATH), args);
    if (!p.waitForFinished(60000))
        return {};
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(dir).entryList(QDir::Files))
        files.insert(name, RecordFixtures::readFile(QDir(dir).filePath(name)));
    return files;
}

} // namespace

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
};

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
    Frame doa = beamFrame(9);
    doa.kind = kDoaData;
    b += EvdFixtures::records(doa);
    QVERIFY(RecordFixtures::writeFile(first, a));
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("run_1.DB")), b));
    const auto inputs = snapshot(dir.path());

    const Run run = convert({ QStringLiteral("--to"), QStringLiteral("evd"),
        QStringLiteral("--out"), outDir.path(), first });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(snapshot(dir.path()), inputs);
    QCOMPARE(QDir(outDir.path()).entryList(QDir::Files), QStringList { QStringLiteral("run.evd") });
    const auto evd = EvdFixtures::parse(RecordFixtures::readFile(outDir.filePath("run.evd")));
    QVERIFY(evd.ok);
    QCOMPARE(int(evd.pings.size()), 8);
    QCOMPARE(evd.pings[4].beams, 64);
    QCOMPARE(evd.pings[5].beams, 32);
    QCOMPARE(evd.pings[0].time,
        QDateTime::fromMSecsSinceEpoch(1700000000100ll)
            .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz")));
    // Progress lines (not a terminal: plain lines) end at 100 %, then the summary.
    QVERIFY2(run.out.contains(QStringLiteral("run.DB: 100% 9 frames\n")), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral(
                 "8 pings written, 1 frames skipped (1 frame kind without an EVD form)")),
        qPrintable(run.out));
}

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
    QVERIFY(EvdFixtures::parse(RecordFixtures::readFile(dir.filePath(QStringLiteral("take_1.evd"))))
                .ok);
    QVERIFY(run.out.contains(dir.filePath(QStringLiteral("take_1.evd"))));
}

void tst_ConvertTool::convertsToEveryFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("evd") << QStringLiteral("evd") << QStringList { QStringLiteral("rec.evd") };
    QTest::newRow("mp4") << QStringLiteral("mp4") << QStringList { QStringLiteral("rec.mp4") };
    QTest::newRow("png") << QStringLiteral("png")
                         << QStringList { QStringLiteral("outImage/1.png"),
                                QStringLiteral("outImage/2.png"),
                                QStringLiteral("outImage/3.png") };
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
    expected << QStringLiteral("rec.DB");
    expected.sort();
    QCOMPARE(found, expected);
    for (const QString &name : outputs)
        QVERIFY(QFileInfo(dir.filePath(name)).size() > 0);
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
    QCOMPARE(badOnly.exitCode, 1);
    QVERIFY2(
        badOnly.err.contains(QStringLiteral("bad.DB: failed: ")) && badOnly.err.contains(message),
        qPrintable(badOnly.err));
    QCOMPARE(snapshot(dir.path()), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // The good file of a batch still converts; the status says one failed.
    const Run both = convert({ QStringLiteral("--to"), QStringLiteral("evd"), bad, good });
    QCOMPARE(both.exitCode, 1);
    auto expected = before;
    expected.insert(QStringLiteral("good.evd"), RecordFixtures::readFile(dir.filePath("good.evd")));
    QCOMPARE(snapshot(dir.path()), expected);
    QVERIFY(EvdFixtures::parse(expected.value(QStringLiteral("good.evd"))).ok);
}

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
    QVERIFY(RecordFixtures::writeFile(cut, good.left(good.size() - 123)));
    const Run run = convert({ QStringLiteral("--to"), format, cut });
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(written), qPrintable(run.out));
    QVERIFY2(run.err.contains(cut + QStringLiteral(": warning: ") + cut
                 + QStringLiteral(" ends in a cut record (%1 bytes)").arg(5800 - 123)),
        qPrintable(run.err));
}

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
}

void tst_ConvertTool::badUsage()
{
    QFETCH(QStringList, args);
    const Run run = convert(args);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!run.err.isEmpty());
}

void tst_ConvertTool::help()
{
    const Run run = convert({ QStringLiteral("--help") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("--to")));
    QVERIFY(run.out.contains(QStringLiteral("Exit status")));
}

QTEST_GUILESS_MAIN(tst_ConvertTool)
#include "tst_ConvertTool.moc"
