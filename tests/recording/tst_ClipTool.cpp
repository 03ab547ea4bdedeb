/*
 * Runs the convert and inspect programs as child processes on small recordings and judges them
 * from outside, by exit code, printed text and the files they leave. The tests write a recording
 * of two files and, where needed, its bookmark file, then have convert cut a clip. Source and clip
 * are both read back through inspect, so the clip is held to the same reading as the recording it
 * came from, and in one test also to the exact bytes expected. Refused selections must leave the
 * folder as it was, and a damaged bookmark file must not make the frames unreadable.
 */
#include "EvdFixtures.h"
#include "RecordFixtures.h"
#include "recording/BookmarkFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using EvdFixtures::Frame;

namespace {

struct Run {
    // Stays -1 when the program did not start, did not finish in time or crashed, so such a run
    // cannot pass for an exit code of 0, 1 or 2.
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const char *tool, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The tools have to work without an X display. Removing the variable makes a dependency on one
    // show on a desktop machine too.
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QString::fromUtf8(tool), args);
    // This is also false when the program could not be started, so a wrong path gives a Run with
    // exit code -1 and empty texts.
    if (!p.waitForFinished(60000))
        return {};
    // After a crash the exit code means nothing, so it is taken only from a normal exit.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

Run convert(const QStringList &args)
{
    return run(VV_CONVERT_PATH, args);
}

// Tests call this again with the same arguments to build the bytes they expect in a clip, so the
// result must depend on the arguments alone.
QByteArray frameRecords(uint32_t serial, uint32_t rows = 10)
{
    Frame f;
    f.serial = serial;
    f.rows = rows;
    // Frames lie 100 ms apart by number: frame 3 has a time ending in 300, which the bookmarks in
    // the tests must repeat to be matched.
    f.utc = 1700000000000ull + serial * 100;
    return EvdFixtures::records(f);
}

// run.DB holds frames 1..5 (index 0..4), run_1.DB frames 6..9 (index 5..8);
// frames 3 and 7 span several records.
QString writeRecording(const QString &dir)
{
    QByteArray a, b;
    for (uint32_t s = 1; s <= 5; ++s)
        a += frameRecords(s, s == 3 ? 400 : 10);
    for (uint32_t s = 6; s <= 9; ++s)
        b += frameRecords(s, s == 7 ? 400 : 10);
    // Only the first file's path is returned. The tools get that one name and have to find
    // run_1.DB themselves, and the frame count of 9 shows that they do.
    const QString first = QDir(dir).filePath(QStringLiteral("run.DB"));
    RecordFixtures::writeFile(first, a);
    RecordFixtures::writeFile(QDir(dir).filePath(QStringLiteral("run_1.DB")), b);
    return first;
}

// What the inspector says of a recording: its frames and its bookmarks.
QJsonObject inspect(const QString &path)
{
    // If the tool fails or prints no valid JSON, the chain below ends in an empty object, so the
    // caller's comparisons fail instead of the program crashing.
    const Run r
        = run(VV_INSPECT_PATH, { QStringLiteral("--json"), QStringLiteral("--frames"), path });
    if (r.exitCode != 0)
        qWarning("inspect failed: %s", qPrintable(r.err));
    return QJsonDocument::fromJson(r.out.toUtf8())
        .object()
        .value(QStringLiteral("recordings"))
        .toArray()
        .at(0)
        .toObject();
}

QStringList filesIn(const QString &dir)
{
    QStringList names;
    // Hidden files and folders are listed as well, so that a temporary or staging copy left behind
    // is noticed.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    // The directory iterator promises no order, and callers compare whole lists.
    names.sort();
    return names;
}

} // namespace

class tst_ClipTool : public QObject {
    Q_OBJECT
private slots:
    void clipIsReadLikeTheSource();
    void clipKeepsFramesApartThatShareANumber();
    void refusedSelections_data();
    void refusedSelections();
    void clipToImagesNamesSourceFrames();
    void damagedBookmarkFileLeavesTheRecordReadable();
    void bookmarkTextIsPrintedEscaped();
};

void tst_ClipTool::clipIsReadLikeTheSource()
{
    QTemporaryDir dir;
    const QString source = writeRecording(dir.path());
    // Marks at frames 2 and 6 (numbers 3 and 7); the second's index is unknown.
    QString error;
    // The second mark has index -1 and must be found by number 7 and its time, which puts it at
    // index 6.
    QVERIFY(BookmarkFile::save(BookmarkFile::pathFor(source),
        { { 2, 3, 1700000000300ull, QStringLiteral("in") },
            { -1, 7, 1700000000700ull, QStringLiteral("out") } },
        &error, { { 1, 30.5, 122.25, 1700000000900ull, QStringLiteral("buoy") } }));
    const QByteArray before = RecordFixtures::readFile(source);

    const Run r = convert({ QStringLiteral("--to"), QStringLiteral("db"), QStringLiteral("--from"),
        QStringLiteral("mark:1"), QStringLiteral("--until"), QStringLiteral("mark:2"), source });
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The name carries the resolved indices, not the marks given: mark:1 is frame 2 and mark:2 is
    // frame 6.
    const QString clip = dir.filePath(QStringLiteral("run-clip-2-6.DB"));
    QVERIFY2(QFileInfo::exists(clip), qPrintable(filesIn(dir.path()).join(' ')));
    QCOMPARE(RecordFixtures::readFile(source), before);

    const QJsonObject all = inspect(source);
    const QJsonObject cut = inspect(clip);
    const QJsonArray sourceFrames = all.value(QStringLiteral("frameList")).toArray();
    const QJsonArray clipFrames = cut.value(QStringLiteral("frameList")).toArray();
    QCOMPARE(sourceFrames.size(), 9);
    QCOMPARE(clipFrames.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // The clip starts at source index 2, so clip frame i is source frame 2 + i. Its index
        // starts again from 0, while number and time stay those of the source.
        const QJsonObject s = sourceFrames.at(2 + i).toObject();
        const QJsonObject c = clipFrames.at(i).toObject();
        QCOMPARE(c.value(QStringLiteral("index")).toInt(), i);
        QCOMPARE(c.value(QStringLiteral("number")), s.value(QStringLiteral("number")));
        QCOMPARE(c.value(QStringLiteral("timeMs")), s.value(QStringLiteral("timeMs")));
    }
    // Whole records, byte for byte: frames 3..5 of the first file, 6..7 of the second.
    QByteArray expected;
    // Frames 3 and 7 need their 400 rows here as in writeRecording. With them the clip begins and
    // ends with a frame of several records, which shows that neither is cut in the middle.
    for (uint32_t s = 3; s <= 7; ++s)
        expected += frameRecords(s, s == 3 || s == 7 ? 400 : 10);
    QCOMPARE(RecordFixtures::readFile(clip), expected);
    // The clip's own bookmarks, counted from its first frame.
    const QJsonArray marks = cut.value(QStringLiteral("bookmarks")).toArray();
    QCOMPARE(marks.size(), 2);
    // Indices are shifted by the clip's start: 2 - 2 = 0 and, for the mark found by number and
    // time, 6 - 2 = 4.
    QCOMPARE(marks.at(0).toObject().value(QStringLiteral("frame")).toInt(), 0);
    QCOMPARE(marks.at(1).toObject().value(QStringLiteral("frame")).toInt(), 4);
    QCOMPARE(
        marks.at(1).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("out"));
    // Pins are places, not frames: the clip keeps them all.
    QCOMPARE(BookmarkFile::load(BookmarkFile::pathFor(clip)).pins,
        std::vector<TargetPin>({ { 1, 30.5, 122.25, 1700000000900ull, QStringLiteral("buoy") } }));

    // Cutting again never replaces the first clip.
    const Run again
        = convert({ QStringLiteral("--to"), QStringLiteral("db"), QStringLiteral("--from"),
            QStringLiteral("#2"), QStringLiteral("--until"), QStringLiteral("0:00.6"), source });
    // 0:00.6 is 600 ms after the first frame, which is frame 6. The range and therefore the name
    // equal those of the first clip, so the new one needs the " (1)".
    QVERIFY2(again.exitCode == 0, qPrintable(again.err));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("run-clip-2-6 (1).DB"))));
    QCOMPARE(RecordFixtures::readFile(clip), expected);
}

void tst_ClipTool::clipKeepsFramesApartThatShareANumber()
{
    // Frame 4 ends the first file and a frame numbered 4 opens the second:
    // the recording counts two frames, and so must its clip.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("r.DB"));
    QVERIFY(RecordFixtures::writeFile(first, frameRecords(3) + frameRecords(4)));
    QVERIFY(RecordFixtures::writeFile(
        dir.filePath(QStringLiteral("r_1.DB")), frameRecords(4) + frameRecords(5)));
    // Without --from and --until the whole recording is taken, indices 0 to 3. In the single clip
    // file the two frames numbered 4 now follow each other directly, with no file boundary to
    // separate them.
    const Run r = convert({ QStringLiteral("--to"), QStringLiteral("db"), first });
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QJsonArray frames = inspect(dir.filePath(QStringLiteral("r-clip-0-3.DB")))
                                  .value(QStringLiteral("frameList"))
                                  .toArray();
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames.at(1).toObject().value(QStringLiteral("number")).toInt(), 4);
    QCOMPARE(frames.at(2).toObject().value(QStringLiteral("number")).toInt(), 4);
}

void tst_ClipTool::refusedSelections_data()
{
    QTest::addColumn<QStringList>("args");
    // 2 is for a text that is no valid end whatever the recording holds, 1 for a valid end or pair
    // of ends that this recording cannot satisfy.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");

    // An empty string leaves the option out altogether, so the row tests a missing end and not an
    // empty argument.
    const auto clip = [](const char *from, const char *until) {
        QStringList a { QStringLiteral("--to"), QStringLiteral("db") };
        if (*from)
            a << QStringLiteral("--from") << QString::fromLatin1(from);
        if (*until)
            a << QStringLiteral("--until") << QString::fromLatin1(until);
        return a;
    };
    QTest::newRow("not an end") << clip("soon", "") << 2 << "expected a frame index";
    QTest::newRow("mark 0") << clip("mark:0", "") << 2 << "bookmarks count from 1";
    QTest::newRow("bad seconds") << clip("", "0:75") << 2 << "below 60";
    // The nine frames have indices 0 to 8, so #9 is one past the end; the last one is at 8 * 100 =
    // 800 ms.
    QTest::newRow("frame beyond the end") << clip("#9", "") << 1 << "last frame is #8";
    QTest::newRow("time beyond the end") << clip("", "2.5") << 1 << "last frame is at 0:00.800";
    QTest::newRow("no bookmarks") << clip("mark:1", "") << 1 << "has no bookmarks";
    QTest::newRow("reversed") << clip("#6", "#2") << 1 << "before it begins at #6";
    QStringList mp4 = clip("#6", "#2");
    // Element 1 is the value after --to. The same reversed range must be refused in the same way
    // when the target is a video.
    mp4[1] = QStringLiteral("mp4");
    QTest::newRow("reversed to mp4") << mp4 << 1 << "before it begins at #6";
}

void tst_ClipTool::refusedSelections()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString source = writeRecording(dir.path());
    const QStringList before = filesIn(dir.path());
    const Run r = convert(args << source);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(says), qPrintable(r.err));
    // The listings match only if no clip, bookmark file or temporary copy was left behind.
    QCOMPARE(filesIn(dir.path()), before);
}

void tst_ClipTool::clipToImagesNamesSourceFrames()
{
    QTemporaryDir dir;
    // The images get a folder of their own, so that its listing holds nothing but the tool's
    // output. The range #4 to #5 also crosses from run.DB into run_1.DB.
    QTemporaryDir out;
    const QString source = writeRecording(dir.path());
    const Run r = convert({ QStringLiteral("--to"), QStringLiteral("png"), QStringLiteral("--out"),
        out.path(), QStringLiteral("--from"), QStringLiteral("#4"), QStringLiteral("--until"),
        QStringLiteral("#5"), source });
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Frames #4 and #5 are numbers 5 and 6; the staging copy is gone.
    QCOMPARE(filesIn(out.path()),
        (QStringList { QStringLiteral("outImage"), QStringLiteral("outImage/5.png"),
            QStringLiteral("outImage/6.png") }));
}

void tst_ClipTool::damagedBookmarkFileLeavesTheRecordReadable()
{
    QTemporaryDir dir;
    const QString source = writeRecording(dir.path());
    const QString marks = BookmarkFile::pathFor(source);
    // The text breaks off inside a key, so it is not valid JSON, though it starts like a real
    // bookmark file.
    QVERIFY(RecordFixtures::writeFile(marks, "{\"format\":\"vantorviewer-marks\",\"ver"));

    const Run listed = run(VV_INSPECT_PATH, { source });
    // The damage is told on the error output only: the exit code stays 0 and the nine frames are
    // still listed.
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.err.contains(QStringLiteral("bookmark file")) && listed.err.contains(marks)
            && listed.err.contains(QStringLiteral("mend or remove it")),
        qPrintable(listed.err));
    QVERIFY(listed.out.contains(QStringLiteral("frames:                 9")));

    const Run byIndex = convert({ QStringLiteral("--to"), QStringLiteral("db"),
        QStringLiteral("--until"), QStringLiteral("#1"), source });
    // Ends given by index need no bookmarks, so the clip is made and the damage is only a warning.
    // An end given as mark:1 cannot be resolved, and the next run has to fail.
    QCOMPARE(byIndex.exitCode, 0);
    QVERIFY2(byIndex.err.contains(QStringLiteral("is damaged")), qPrintable(byIndex.err));
    const Run byMark = convert({ QStringLiteral("--to"), QStringLiteral("db"),
        QStringLiteral("--from"), QStringLiteral("mark:1"), source });
    QCOMPARE(byMark.exitCode, 1);
    // The damaged file is left as it was.
    QCOMPARE(
        RecordFixtures::readFile(marks), QByteArray("{\"format\":\"vantorviewer-marks\",\"ver"));
}

// A bookmark's text is stored as typed (control characters aside, which
// become spaces); printed, a bidirectional override cannot turn the rest of
// the line around.
void tst_ClipTool::bookmarkTextIsPrintedEscaped()
{
    QTemporaryDir dir;
    const QString source = writeRecording(dir.path());
    // U+202E overrides the direction to right-to-left, and U+2066 and U+2069 open and close an
    // isolated run. U+05D0 is an ordinary Hebrew letter.
    const QString typed = QString::fromUtf16(u"exe.\u202Etxt \u2066\u05D0\u2069");
    QString error;
    QVERIFY(BookmarkFile::save(
        BookmarkFile::pathFor(source), { { 2, 3, 1700000000300ull, typed } }, &error));
    const Run text = run(VV_INSPECT_PATH, { source });
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.out.contains(QStringLiteral("mark:1 #2 number 3 at "))
            && text.out.contains(QString::fromUtf16(u" \"exe.\\u202etxt \\u2066\u05D0\\u2069\"\n")),
        qPrintable(text.out));
    QVERIFY(!text.out.contains(QChar(0x202e)) && !text.out.contains(QChar(0x2066)));
    // The escaping belongs to the printed listing alone: the stored text, and the text parsed from
    // the JSON output below, equal what was typed.
    QCOMPARE(BookmarkFile::load(BookmarkFile::pathFor(source)).marks.at(0).text, typed);
    const QJsonArray marks = inspect(source).value(QStringLiteral("bookmarks")).toArray();
    QCOMPARE(marks.at(0).toObject().value(QStringLiteral("text")).toString(), typed);
}

QTEST_GUILESS_MAIN(tst_ClipTool)
#include "tst_ClipTool.moc"
