/*
 * Exercises the navigation sidecar writer and reader together on real files in a temporary
 * directory. A typical test opens a NavSidecarWriter for a record path, writes timed NMEA or
 * MAVLink entries, then reads the .nav file back with NavSidecarReader and checks the lines and
 * the count of skipped ones. Others damage the file by hand in between, or make the writing fail
 * through a size limit or a killed process. On disk an entry is one text line of four
 * tab-separated fields: time in milliseconds, source, kind letter N or M, and payload, with frames
 * as lower-case hex.
 */
#include "nav/NavSidecarReader.h"
#include "nav/NavSidecarWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Gives an empty array both for a file that cannot be opened and for an empty one, so
// killedWriterLosesAtMostOneLine() can poll with it before the child has created its file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Append mode creates a missing file, which foreignFilesAreLeftAlone() relies on to plant its
// files. A failing check returns from this helper only; the calling test is marked as failed but
// runs on.
void append(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Drains the reader. The tests call it before they look at skippedLines() and endedTorn(), which
// they compare as results for the whole file.
std::vector<NavSidecarLine> readBack(NavSidecarReader &reader)
{
    std::vector<NavSidecarLine> lines;
    NavSidecarLine line;
    while (reader.next(line))
        lines.push_back(line);
    return lines;
}

// 65 bytes without a line end. failedWriteCutsBackToWholeLine() needs an entry with this payload
// to be longer than the 20 bytes of room it leaves.
const QByteArray kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray kHdt = "$HEHDT,274.07,T*19";
// A frame with the bytes a text format would trip over: zero, tab, line end.
const QByteArray kFrame = QByteArray::fromHex("fd0900000001010200000009000a0d00fd0000007fe7");

} // namespace

// Qt Test runs the test slots in the order declared, calls init() before each test function and
// each data row, and uses a slot ending in _data to fill the table for its namesake.
class tst_NavSidecar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void roundTrip();
    void eachLineReachesTheFileAtOnce();
    void continuationFilesFollowTheRecord();
    void tornLastLine_data();
    void tornLastLine();
    void badLinesAreSkipped_data();
    void badLinesAreSkipped();
    void foreignFilesAreLeftAlone();
    void unwritableEntriesAreRefused();
    void failedWriteCutsBackToWholeLine();
    void killedWriterLosesAtMostOneLine();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Only builds a path inside the current m_dir and creates nothing. The path is of no use after
    // the next init(), which replaces the directory.
    QString record(const char *name) const { return m_dir->filePath(QString::fromLatin1(name)); }
};

void tst_NavSidecar::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its files, so tests
    // and rows can reuse a name without meeting an older sidecar.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_NavSidecar::roundTrip()
{
    NavSidecarWriter writer;
    QString error;
    QVERIFY2(writer.open(record("dive1.DB"), &error), qPrintable(error));
    // The suffix is added to the full record name, so the .DB extension stays.
    QCOMPARE(writer.path(), record("dive1.DB.nav"));
    QVERIFY(writer.writeNmea(1734480000123, QStringLiteral("nmea-udp:10110"), kGga));
    QVERIFY(writer.writeMavlink(1734480000150, QStringLiteral("mavlink-udp:14550"),
        reinterpret_cast<const uint8_t *>(kFrame.constData()), int(kFrame.size())));
    // A source name with a tab and a space cannot break the line apart.
    QVERIFY(writer.writeNmea(1734480000200, QStringLiteral("nmea-serial:/dev/tty USB0\t"), kHdt));
    QCOMPARE(writer.linesWritten(), qint64(3));
    writer.close();

    NavSidecarReader reader;
    QVERIFY2(reader.open(record("dive1.DB.nav"), &error), qPrintable(error));
    const auto lines = readBack(reader);
    QCOMPARE(lines.size(), std::size_t(3));
    QCOMPARE(lines[0].utcMs, qint64(1734480000123));
    QCOMPARE(lines[0].source, QStringLiteral("nmea-udp:10110"));
    QCOMPARE(lines[0].kind, NavSidecarLine::Kind::Nmea);
    QCOMPARE(lines[0].payload, kGga);
    QCOMPARE(lines[1].kind, NavSidecarLine::Kind::Mavlink);
    QCOMPARE(lines[1].payload, kFrame);
    QCOMPARE(lines[1].source, QStringLiteral("mavlink-udp:14550"));
    // The space and the tab each became an underscore. The reader cannot undo this, so a source
    // name comes back as written only if it had neither.
    QCOMPARE(lines[2].source, QStringLiteral("nmea-serial:/dev/tty_USB0_"));
    QCOMPARE(lines[2].payload, kHdt);
    QCOMPARE(reader.skippedLines(), qint64(0));
    QVERIFY(!reader.endedTorn());
    // One line per input, after the header.
    QCOMPARE(readAll(record("dive1.DB.nav")).count('\n'), 4);
}

// Reads through a second file handle while the writer is open, with no close or flush by the test,
// so text still held in a buffer of the writer would be missing here.
void tst_NavSidecar::eachLineReachesTheFileAtOnce()
{
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("a.DB")));
    for (int i = 0; i < 3; ++i) {
        QVERIFY(writer.writeNmea(1000 + i, QStringLiteral("nmea-tcp:host:10110"), kHdt));
        // Another reader sees the whole line while the writer still holds the file.
        const QByteArray now = readAll(writer.path());
        QVERIFY(now.endsWith(
            QByteArray::number(1000 + i) + "\tnmea-tcp:host:10110\tN\t" + kHdt + "\n"));
    }
}

// The times 1, 2 and 3 mark which file each entry belongs to: an entry that landed in the wrong
// sidecar would change both the count and the time found there.
void tst_NavSidecar::continuationFilesFollowTheRecord()
{
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("dive1.DB")));
    QVERIFY(writer.writeNmea(1, QStringLiteral("s"), kGga));
    QVERIFY(writer.continueWith(record("dive1_1.DB")));
    QCOMPARE(writer.path(), record("dive1_1.DB.nav"));
    QVERIFY(writer.writeNmea(2, QStringLiteral("s"), kHdt));
    QVERIFY(writer.continueWith(record("dive1_2.DB")));
    QVERIFY(writer.writeNmea(3, QStringLiteral("s"), kHdt));
    writer.close();
    const std::vector<std::pair<const char *, qint64>> expected { { "dive1.DB.nav", 1 },
        { "dive1_1.DB.nav", 2 }, { "dive1_2.DB.nav", 3 } };
    for (const auto &[name, time] : expected) {
        NavSidecarReader reader;
        QVERIFY(reader.open(record(name)));
        const auto lines = readBack(reader);
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(lines[0].utcMs, time);
    }
}

// Each tail lacks a line end, as if writing had stopped at that point of the entry.
void tst_NavSidecar::tornLastLine_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("in the time") << QByteArray("17344800");
    QTest::newRow("after the source") << QByteArray("1734480000300\tnmea-udp:10110\t");
    QTest::newRow("in a sentence") << QByteArray("1734480000300\tnmea-udp:10110\tN\t$GPGGA,1235");
    // All four fields are good here, yet the entry still counts as torn, because only the line end
    // shows that it was written whole.
    QTest::newRow("whole but no line end") << QByteArray("1734480000300\ts\tN\t") + kHdt;
    QTest::newRow("in a frame") << QByteArray("1734480000300\ts\tM\tfd0900");
}

void tst_NavSidecar::tornLastLine()
{
    QFETCH(QByteArray, tail);
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("t.DB")));
    QVERIFY(writer.writeNmea(1, QStringLiteral("s"), kGga));
    QVERIFY(writer.writeNmea(2, QStringLiteral("s"), kHdt));
    writer.close();
    append(record("t.DB.nav"), tail);
    NavSidecarReader reader;
    QVERIFY(reader.open(record("t.DB.nav")));
    const auto lines = readBack(reader);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[1].payload, kHdt);
    QVERIFY(reader.endedTorn());
    // The torn tail also counts as a skipped line, so this is 1 although no complete line was bad.
    QCOMPARE(reader.skippedLines(), qint64(1));
}

void tst_NavSidecar::badLinesAreSkipped_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("three fields") << QByteArray("5\ts\t") + kHdt;
    QTest::newRow("five fields") << QByteArray("5\ts\tN\t") + kHdt + "\tx";
    QTest::newRow("unknown kind") << QByteArray("5\ts\tX\t") + kHdt;
    QTest::newRow("negative time") << QByteArray("-5\ts\tN\t") + kHdt;
    QTest::newRow("time not a number") << QByteArray("5x\ts\tN\t") + kHdt;
    QTest::newRow("source with a space") << QByteArray("5\ts t\tN\t") + kHdt;
    QTest::newRow("empty source") << QByteArray("5\t\tN\t") + kHdt;
    QTest::newRow("odd hex") << QByteArray("5\ts\tM\tfd090");
    QTest::newRow("upper-case hex") << QByteArray("5\ts\tM\tFD09");
    QTest::newRow("not hex") << QByteArray("5\ts\tM\tfdzz");
    // 562 hex digits stand for 281 bytes, a size that writeMavlink() refuses too. The digit a is
    // valid, so only the length is wrong.
    QTest::newRow("frame too long") << QByteArray("5\ts\tM\t") + QByteArray(562, 'a');
    // 83 bytes with the dollar sign, the same length that writeNmea() refuses in
    // unwritableEntriesAreRefused().
    QTest::newRow("sentence too long") << QByteArray("5\ts\tN\t$") + QByteArray(82, 'A');
    // The escape ends after 01 because H is not a hex digit; a letter from A to F in its place
    // would be read as part of the escape.
    QTest::newRow("control character") << QByteArray("5\ts\tN\t$GP\x01HDT");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("huge") << QByteArray(100000, 'x');
}

void tst_NavSidecar::badLinesAreSkipped()
{
    QFETCH(QByteArray, line);
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("b.DB")));
    QVERIFY(writer.writeNmea(1, QStringLiteral("s"), kGga));
    writer.close();
    // The bad line sits between two good ones, so the test also shows that the reader picks up
    // again right after the next line end, even past 100000 bytes.
    append(record("b.DB.nav"), line + "\n" + "2\ts\tN\t" + kHdt + "\n");
    NavSidecarReader reader;
    QVERIFY(reader.open(record("b.DB.nav")));
    const auto lines = readBack(reader);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[0].payload, kGga);
    QCOMPARE(lines[1].payload, kHdt);
    QCOMPARE(reader.skippedLines(), qint64(1));
    QVERIFY(!reader.endedTorn());
}

void tst_NavSidecar::foreignFilesAreLeftAlone()
{
    // A file already there under the sidecar's name.
    const QString taken = record("f.DB.nav");
    append(taken, "someone else's notes\n");
    NavSidecarWriter writer;
    QString error;
    QVERIFY(!writer.open(record("f.DB"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!writer.isOpen());
    // After a refused open() the writer stays closed, and a write reports failure instead of
    // reaching the file.
    QVERIFY(!writer.writeNmea(1, QStringLiteral("s"), kGga));
    QCOMPARE(readAll(taken), QByteArray("someone else's notes\n"));

    // A link under the sidecar's name is not followed.
    const QString target = record("elsewhere.txt");
    append(target, "keep\n");
    QVERIFY(QFile::link(target, record("g.DB.nav")));
    QVERIFY(!writer.open(record("g.DB")));
    QCOMPARE(readAll(target), QByteArray("keep\n"));

    // The reader refuses a file that is not a sidecar.
    NavSidecarReader reader;
    QVERIFY(!reader.open(taken, &error));
    QVERIFY(!reader.open(record("missing.DB.nav"), &error));
}

void tst_NavSidecar::unwritableEntriesAreRefused()
{
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("u.DB")));
    // The caller must strip the line end first: inside a payload it would split one entry into two
    // lines.
    QVERIFY(!writer.writeNmea(1, QStringLiteral("s"), QByteArray("$GPHDT,1.0,T*00\r\n")));
    QVERIFY(!writer.writeNmea(1, QStringLiteral("s"), QByteArray(83, 'A')));
    QVERIFY(!writer.writeNmea(1, QStringLiteral("s"), QByteArray()));
    QVERIFY(!writer.writeNmea(-1, QStringLiteral("s"), kHdt));
    const QByteArray big(281, 'x');
    QVERIFY(!writer.writeMavlink(
        1, QStringLiteral("s"), reinterpret_cast<const uint8_t *>(big.constData()), 281));
    QCOMPARE(writer.linesWritten(), qint64(0));
    // The file equals kHeader exactly, so the header brings its own line end and the refused
    // entries left no byte behind.
    QCOMPARE(readAll(writer.path()), QByteArray(NavSidecarLine::kHeader));
}

// SIGXFSZ would end the process by default. With the signal ignored, a write beyond the limit
// comes back to the writer as an error that it can handle.
void tst_NavSidecar::failedWriteCutsBackToWholeLine()
{
    NavSidecarWriter writer;
    QVERIFY(writer.open(record("full.DB")));
    QVERIFY(writer.writeNmea(1, QStringLiteral("s"), kGga));
    const qint64 whole = QFileInfo(writer.path()).size();
    // A file size limit stands in for a full disk: the next line fits only in part.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit limited = old;
    // The next entry needs 72 bytes: 6 for time, source, kind and tabs, 65 for the sentence, 1 for
    // the line end. Only 20 of them fit. Just the soft limit is lowered, so it can be raised again
    // without privileges.
    limited.rlim_cur = rlim_t(whole + 20);
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &limited) == 0);
    const bool written = writer.writeNmea(2, QStringLiteral("s"), kGga);
    // Restored before the result is checked, because a failing QVERIFY returns at once and the
    // limit holds for the whole process.
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &old) == 0);
    std::signal(SIGXFSZ, SIG_DFL);
    QVERIFY(!written);
    QCOMPARE(writer.failedWrites(), qint64(1));
    QCOMPARE(QFileInfo(writer.path()).size(), whole);
    // Room again: the next line follows the last whole one.
    QVERIFY(writer.writeNmea(3, QStringLiteral("s"), kHdt));
    writer.close();
    NavSidecarReader reader;
    QVERIFY(reader.open(record("full.DB.nav")));
    const auto lines = readBack(reader);
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[1].utcMs, qint64(3));
    // Zero skipped lines shows that the partial entry was cut off, not left in the file for the
    // reader to pass over.
    QCOMPARE(reader.skippedLines(), qint64(0));
}

void tst_NavSidecar::killedWriterLosesAtMostOneLine()
{
    const QString recordPath = record("killed.DB");
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child opens its own writer after the fork and loops until it is killed. It leaves with
    // _exit() if opening fails, so that it does not run the exit handlers copied from the parent.
    if (child == 0) {
        NavSidecarWriter writer;
        if (!writer.open(recordPath))
            ::_exit(1);
        for (qint64 i = 0;; ++i)
            writer.writeNmea(i, QStringLiteral("nmea-udp:10110"), kGga);
    }
    // Wait until the child has written a good number of lines, then kill it mid-stream.
    QTRY_VERIFY_WITH_TIMEOUT(
        readAll(NavSidecarWriter::pathFor(recordPath)).count('\n') > 2000, 20000);
    // SIGKILL cannot be caught, so the writer gets no chance to flush, close or tidy up.
    QCOMPARE(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting for the child also makes sure that the file has stopped growing before it is read.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));

    NavSidecarReader reader;
    QVERIFY(reader.open(NavSidecarWriter::pathFor(recordPath)));
    const auto lines = readBack(reader);
    QVERIFY(lines.size() > 2000);
    // Every line written before the kill is there, in order; at most the last is lost.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The child used its loop counter as the time, so a lost or repeated entry would shift the
        // times against the index.
        QCOMPARE(lines[i].utcMs, qint64(i));
        QCOMPARE(lines[i].payload, kGga);
    }
    // The kill may fall between two writes, leaving nothing torn, or inside one, leaving a single
    // partial line.
    QVERIFY(reader.skippedLines() <= 1);
}

// Runs without an application object. The moc include that follows is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_APPLESS_MAIN(tst_NavSidecar)
#include "tst_NavSidecar.moc"
