/*
 * Checks the counts made over a recording on two levels. The first test feeds an in-memory series
 * through RecordIndex::build() into RecordStatistics and compares the totals; the others write
 * recordings to a temporary folder, start the inspector at VV_INSPECT_PATH as a child process and
 * judge its exit code, text and JSON. Both levels get their packets from the same helpers below,
 * which choose frame numbers, times and left-out packets. Sidecars, where a test has them, must be
 * complete before the inspector starts.
 */
#include "RecordFixtures.h"
#include "nav/NavSidecarWriter.h"
#include "recording/RecordIndex.h"
#include "recording/RecordStatistics.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace RecordFixtures;

namespace {

// A frame's packets with some left out, others sent twice.
std::vector<QByteArray> frame(
    uint32_t serial, int packets, std::vector<int> sent, uint64_t timeMs, float workCycle = 0.1f)
{
    // The packets argument is what each header claims and sent is what gets written, in that
    // order: frame(1, 4, { 0, 3 }, 1000) gives two datagrams of a frame that claims four, so two
    // count as missing.
    std::vector<QByteArray> out;
    for (int k : sent)
        out.push_back(datagram(serial, k, packets, kRecord, workCycle, timeMs));
    return out;
}

std::vector<QByteArray> concat(std::initializer_list<std::vector<QByteArray>> parts)
{
    std::vector<QByteArray> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One-packet frames 1..20 at 1000, 2000, ... 20000 ms, ten in r.DB and ten
// in its continuation r_1.DB; the frames at `fixTimes` carry a head fix.
bool writeNavRecording(const QString &dir, const QList<int> &fixTimes)
{
    for (int file = 0; file < 2; ++file) {
        std::vector<QByteArray> records;
        for (int n = 1 + 10 * file; n <= 10 + 10 * file; ++n) {
            // A work cycle of 1 s matches the 1000 ms between frames, so the recording has no
            // silence of its own.
            QByteArray d = datagram(uint32_t(n), 0, 1, kRecord, 1.0f, uint64_t(n) * 1000);
            if (fixTimes.contains(n * 1000)) {
                const float latitude = 30.5f, longitude = 122.25f;
                std::memcpy(d.data() + offsetof(KtForwardSDK::packageInfo, latitude), &latitude, 4);
                std::memcpy(
                    d.data() + offsetof(KtForwardSDK::packageInfo, longitude), &longitude, 4);
            }
            records.push_back(d);
        }
        if (!writeFile(dir + (file == 0 ? "/r.DB" : "/r_1.DB"), join(records)))
            return false;
    }
    return true;
}

// One sentence serves for many moments: the tests stamp it with their own times, and the expected
// coverage follows those stamps and not the clock inside the sentence.
const QByteArray kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

} // namespace

class tst_RecordStatistics : public QObject {
    Q_OBJECT

private slots:
    void countsWhatWasLost_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("framesMissing");
        QTest::addColumn<qint64>("packetsMissing");
        QTest::addColumn<qint64>("numberGaps");
        QTest::addColumn<qint64>("numbersSkipped");
        QTest::addColumn<qint64>("timeGaps");
        QTest::addColumn<double>("duration");
        // Duration runs from the first frame's time to the last one's: 1200 - 1000 ms is 0.2 s,
        // though three frames were recorded.
        QTest::newRow("clean") << join(concat({ frame(1, 2, { 0, 1 }, 1000),
            frame(2, 2, { 0, 1 }, 1100), frame(3, 2, { 0, 1 }, 1200) }))
                               << qint64(3) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                               << qint64(0) << 0.2;
        // Frame 1 has two of its four packets and frame 3 one of three, so two frames are
        // incomplete and 2 + 2 packets are missing. The frame numbers run on, so no number gap is
        // counted.
        QTest::newRow("lost packets")
            << join(concat({ frame(1, 4, { 0, 3 }, 1000), frame(2, 3, { 0, 1, 2 }, 1100),
                   frame(3, 3, { 1 }, 1200) }))
            << qint64(3) << qint64(2) << qint64(4) << qint64(0) << qint64(0) << qint64(0) << 0.2;
        // A duplicate is not a found packet.
        QTest::newRow("duplicate") << join(frame(5, 3, { 0, 0, 1 }, 1000)) << qint64(1) << qint64(1)
                                   << qint64(1) << qint64(0) << qint64(0) << qint64(0) << 0.0;
        // From 1 to 4 skips two numbers and from 5 to 9 three: two gaps, five numbers. The same
        // jumps last 300 and 400 ms at a 100 ms cycle, so they count as time gaps too.
        QTest::newRow("skipped frames")
            << join(concat({ frame(1, 1, { 0 }, 1000), frame(4, 1, { 0 }, 1300),
                   frame(5, 1, { 0 }, 1400), frame(9, 1, { 0 }, 1800) }))
            << qint64(4) << qint64(0) << qint64(0) << qint64(2) << qint64(5) << qint64(2) << 0.8;
        // Frames in order, but 250 ms apart at a work cycle of 100 ms.
        QTest::newRow("silence") << join(concat(
            { frame(1, 1, { 0 }, 1000), frame(2, 1, { 0 }, 1250), frame(3, 1, { 0 }, 1450) }))
                                 << qint64(3) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                 << qint64(1) << 0.45;
    }
    void countsWhatWasLost()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, frames);
        QFETCH(qint64, framesMissing);
        QFETCH(qint64, packetsMissing);
        QFETCH(qint64, numberGaps);
        QFETCH(qint64, numbersSkipped);
        QFETCH(qint64, timeGaps);
        QFETCH(double, duration);
        RecordSeries series;
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(file);
        QVERIFY(buffer->open(QIODevice::ReadOnly));
        series.addDevice(std::move(buffer), QStringLiteral("memory"));
        RecordStatistics stats(series);
        std::vector<RecordFrame> index;
        QCOMPARE(RecordIndex::build(series, index, {},
                     [&](const uint8_t *r, const RecordFrame &f, bool s) { stats.add(r, f, s); }),
            RecordIndex::Result::Done);
        stats.finish();
        const RecordStatistics::Summary &t = stats.total();
        QCOMPARE(t.frames, frames);
        QCOMPARE(qint64(index.size()), frames);
        QCOMPARE(t.framesMissingPackets, framesMissing);
        QCOMPARE(t.packetsMissing, packetsMissing);
        QCOMPARE(t.frameNumberGaps, numberGaps);
        QCOMPARE(t.frameNumbersSkipped, numbersSkipped);
        QCOMPARE(t.timeGaps, timeGaps);
        QCOMPARE(t.durationSeconds(), duration);
        // Counted per frame, not per packet: all rows use one kind and one shape, so a single
        // entry in each table holds the whole frame count.
        QCOMPARE(t.kinds.at(int(KtForwardSDK::kBeamData)), frames);
        QCOMPARE(t.shapes.at({ 64, 100 }), frames);
    }

    void inspectTool_data()
    {
        // The folder does not exist yet when the rows are made, so @dir stands for it and the test
        // puts the real path in. An empty stdoutHas leaves the output unchecked.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Exit status";
        // Exit status 2 is for a wrong command line, 1 for a file that cannot be read.
        QTest::newRow("no file") << QStringList {} << 2 << "";
        QTest::newRow("bad option") << QStringList { "--bogus", "x" } << 2 << "";
        QTest::newRow("missing file") << QStringList { "@dir/none.DB" } << 1 << "";
        // Only r.DB is named: the five frames are its two plus three from r_1.DB, which the
        // inspector finds by itself.
        QTest::newRow("series") << QStringList { "@dir/r.DB" } << 0 << "frames:                 5";
        QTest::newRow("json") << QStringList { "--json", "@dir/r.DB" } << 0
                              << "\"frameNumbersSkipped\": 2";
        // One unreadable recording sets the exit status to 1, but the other is still reported.
        QTest::newRow("one missing of two")
            << QStringList { "@dir/r.DB", "@dir/none.DB" } << 1 << "total: ";
    }
    void inspectTool()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QTemporaryDir dir;
        // Frame 2 claims two packets and gets one. The numbers run on across the file boundary,
        // from 2 to 3, so the one number gap, from 3 to 6, lies inside r_1.DB.
        QVERIFY(writeFile(dir.filePath("r.DB"),
            join(concat({ frame(1, 2, { 0, 1 }, 1000), frame(2, 2, { 0 }, 1100) }))));
        QVERIFY(writeFile(dir.filePath("r_1.DB"),
            join(concat({ frame(3, 1, { 0 }, 1200), frame(6, 1, { 0 }, 1500),
                frame(7, 1, { 0 }, 1600) }))));
        for (QString &a : args)
            a.replace(QStringLiteral("@dir"), dir.path());
        QProcess p;
        p.start(QStringLiteral(VV_INSPECT_PATH), args);
        QVERIFY(p.waitForFinished(20000));
        // Checked first, since the exit code means nothing after a crash.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        if (!stdoutHas.isEmpty())
            QVERIFY2(out.contains(stdoutHas), qPrintable(out));
        if (args.contains("--json")) {
            const QJsonObject total = QJsonDocument::fromJson(out.toUtf8())
                                          .object()["recordings"]
                                          .toArray()[0]
                                          .toObject()["total"]
                                          .toObject();
            QCOMPARE(total["frames"].toInt(), 5);
            QCOMPARE(total["packetsMissing"].toInt(), 1);
            QCOMPARE(total["durationSeconds"].toDouble(), 0.6);
        }
    }

    // The navigation found with a recording: the head's own fixes and the
    // inputs kept beside each record file, read through the inspector.
    void inspectToolReportsNavigation_data()
    {
        QTest::addColumn<QList<int>>("headFixTimes");
        // "FILE|TIME|SOURCE|SENTENCE" ("M:HEX" a MAVLink frame), "FILE|raw|BYTES" for a
        // line as it stands, "FILE|foreign|BYTES" for a sidecar of somebody else's.
        QTest::addColumn<QStringList>("sidecarLines");
        QTest::addColumn<QString>("expected"); // the JSON object, @dir for the folder
        QTest::addColumn<QString>("textHas");
        QTest::addColumn<QString>("warning"); // the one warning, @dir for the folder
        // A frame is covered within 3 s of a fix, limits included. The fixes at 1000 and 2000
        // cover 1000 to 5000, the one at 15000 covers 12000 to 18000: 5 + 7 of 20 frames, 0.6. The
        // last gap runs to the last frame. Inputs stay 0 because these fixes come from the frames
        // and not from a sidecar.
        QTest::newRow("head fixes")
            << QList<int> { 1000, 2000, 15000 } << QStringList {}
            << R"({"frames":20,"headFixFrames":3,"sidecars":[],
                  "sources":[{"name":"head","inputs":0,"fixes":3,"refused":{},"refusedInputs":0,
                              "framesCovered":12,"coverage":0.6}],
                  "inputs":0,"fixes":3,"refused":{},"refusedInputs":0,"skippedLines":0,
                  "framesCovered":12,"coverage":0.6,
                  "gaps":[{"fromMs":2000,"untilMs":15000,"seconds":13},
                          {"fromMs":15000,"untilMs":20000,"seconds":5}]})"
            << "source:                 head: inputs 0, fixes 3, refused 0 (-), coverage 60.0 %"
            << "";
        const QString bad = QString::fromLatin1(kGga).replace("*47", "*48");
        // The heading sentence at 3500 is an input that gives no position fix. The raw line at the
        // end goes into skippedLines and not into the inputs.
        QStringList lines { "r.DB|1000|nmea-udp:10110|" + kGga, "r.DB|2000|nmea-udp:10110|" + kGga,
            "r.DB|3000|nmea-udp:10110|" + kGga,
            "r.DB|3500|nmea-tcp:10.0.0.2:2000|$GPHDT,274.07,T*03",
            "r.DB|4000|nmea-udp:10110|" + bad, "r.DB|raw|4500\tnmea-udp:10110\tX\tnonsense\n" };
        for (int t = 12000; t <= 20000; t += 1000)
            lines << QStringLiteral("r_1.DB|%1|nmea-udp:10110|").arg(t) + kGga;
        // Over UDP there are 4 + 9 = 13 inputs, one refused. Fixes up to 3000 cover frames 1 to 6
        // and those from 12000 on cover 9 to 20: 18 of 20. The refused sentence at 4000 covers
        // nothing and does not shorten the gap, which starts at 3000.
        QTest::newRow("NMEA sidecars, a bad checksum and a gap")
            << QList<int> {} << lines
            << R"({"frames":20,"headFixFrames":0,"sidecars":["@dir/r.DB.nav","@dir/r_1.DB.nav"],
                  "sources":[{"name":"nmea-tcp:10.0.0.2:2000","inputs":1,"fixes":0,"refused":{},
                              "refusedInputs":0,"framesCovered":0,"coverage":0},
                             {"name":"nmea-udp:10110","inputs":13,"fixes":12,
                              "refused":{"bad checksum":1},"refusedInputs":1,
                              "framesCovered":18,"coverage":0.9}],
                  "inputs":14,"fixes":12,"refused":{"bad checksum":1},"refusedInputs":1,
                  "skippedLines":1,"framesCovered":18,"coverage":0.9,
                  "gaps":[{"fromMs":3000,"untilMs":12000,"seconds":9}]})"
            << "refused inputs:         1 (bad checksum:1)"
            << "";
        // GLOBAL_POSITION_INT from tests/data/nav/mavlink-frames.txt, and with a bad CRC.
        const QString position = "fd1c000000010121000040e201002937daeba9bb205a2ccfffff48f4ffff"
                                 "6affe600fbff0f6b8ea1";
        QStringList mavlink;
        for (int t = 1000; t <= 10000; t += 1000)
            mavlink << QStringLiteral("r.DB|%1|mavlink-udp:14550|M:").arg(t) + position;
        // The last hex pair a1 becomes a2, which damages the CRC and leaves the message itself
        // intact.
        mavlink << "r.DB|10500|mavlink-udp:14550|M:" + position.left(position.size() - 2) + "a2"
                << "r_1.DB|foreign|not a navigation file\n";
        // Ten fixes up to 10000 cover the frames up to 13000: 13 of 20, 0.65. The refused frame at
        // 10500 counts as an input, yet the gap starts at 10000. The foreign file is absent from
        // the sidecars and adds no skipped lines; a warning is its only trace.
        QTest::newRow("MAVLink sidecar, a bad CRC, a foreign file")
            << QList<int> {} << mavlink
            << R"({"frames":20,"headFixFrames":0,"sidecars":["@dir/r.DB.nav"],
                  "sources":[{"name":"mavlink-udp:14550","inputs":11,"fixes":10,
                              "refused":{"bad CRC":1},"refusedInputs":1,
                              "framesCovered":13,"coverage":0.65}],
                  "inputs":11,"fixes":10,"refused":{"bad CRC":1},"refusedInputs":1,
                  "skippedLines":0,"framesCovered":13,"coverage":0.65,
                  "gaps":[{"fromMs":10000,"untilMs":20000,"seconds":10}]})"
            << "coverage:               65.0 % of 20 frames within 3 s of a fix"
            << "the navigation file @dir/r_1.DB.nav is not read (not a navigation sidecar)";
        QTest::newRow("none") << QList<int> {} << QStringList {} << "{}"
                              << "navigation:               no navigation\n"
                              << "";
    }
    void inspectToolReportsNavigation()
    {
        QFETCH(QList<int>, headFixTimes);
        QFETCH(QStringList, sidecarLines);
        QFETCH(QString, expected);
        QFETCH(QString, textHas);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        QVERIFY(writeNavRecording(dir.path(), headFixTimes));
        std::map<QString, std::unique_ptr<NavSidecarWriter>> writers;
        for (const QString &entry : sidecarLines) {
            const QStringList f = entry.split('|');
            const QString record = dir.filePath(f[0]);
            if (f[1] == "foreign") {
                QVERIFY(writeFile(NavSidecarWriter::pathFor(record), f[2].toLatin1()));
                continue;
            }
            // A reference into the map, so the writer made below is kept there and serves the
            // later lines of the same record file.
            auto &writer = writers[record];
            if (!writer) {
                writer = std::make_unique<NavSidecarWriter>();
                QVERIFY(writer->open(record));
            }
            if (f[1] == "raw") {
                // Appended through a second handle, past the writer, so the text arrives as it
                // stands; the handle closes with this block.
                QFile raw(NavSidecarWriter::pathFor(record));
                QVERIFY(raw.open(QIODevice::Append));
                QVERIFY(raw.write(f[2].toLatin1()) == f[2].size());
            } else if (f[3].startsWith("M:")) {
                const QByteArray frame = QByteArray::fromHex(f[3].mid(2).toLatin1());
                QVERIFY(writer->writeMavlink(f[1].toLongLong(), f[2],
                    reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size())));
            } else {
                QVERIFY(writer->writeNmea(f[1].toLongLong(), f[2], f[3].toLatin1()));
            }
        }
        // Destroys the writers, so none still holds a sidecar when the inspector reads it.
        writers.clear();
        // QVERIFY returns without a value and so cannot be used in this lambda; a timeout or a bad
        // exit gives empty output, which the comparisons below then meet.
        const auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral(VV_INSPECT_PATH), args);
            if (!p.waitForFinished(20000) || p.exitCode() != 0)
                return QByteArray();
            return p.readAllStandardOutput();
        };
        const QJsonObject recording
            = QJsonDocument::fromJson(run({ "--json", dir.filePath("r.DB") }))
                  .object()["recordings"]
                  .toArray()[0]
                  .toObject();
        const QJsonObject navigation = recording["navigation"].toObject();
        const QJsonArray warnings = recording["warnings"].toArray();
        QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty())
            QCOMPARE(warnings[0].toString(), QString(warning).replace("@dir", dir.path()));
        QJsonParseError error;
        const QJsonObject want = QJsonDocument::fromJson(
            QString(expected).replace("@dir", dir.path()).toUtf8(), &error)
                                     .object();
        // A typing error in the expected text would parse to an empty object, which is just what
        // the last row expects, so the parse is checked first.
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Spacing and key order do not matter here, but array order does: nmea-tcp must come
        // before nmea-udp though its input arrived later.
        QCOMPARE(navigation, want);
        const QString text = QString::fromUtf8(run({ dir.filePath("r.DB") }));
        QVERIFY2(text.contains(textHas), qPrintable(text));
    }

    // The head's UTC frame times, in the PC's zone with the zone named.
    void inspectToolShowsTimesInThePcZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // Frame times count from the epoch, so 1000 ms is 00:00:01 UTC, 08:00:01 at UTC+8 and
        // 19:00:01 of the day before at UTC-5.
        QTest::newRow("UTC") << "UTC"
                             << "1970-01-01 00:00:01 UTC"
                             << "1970-01-01 00:00:02 UTC";
        QTest::newRow("Shanghai") << "Asia/Shanghai"
                                  << "1970-01-01 08:00:01 UTC+8"
                                  << "1970-01-01 08:00:02 UTC+8";
        QTest::newRow("New York") << "America/New_York"
                                  << "1969-12-31 19:00:01 UTC-5"
                                  << "1969-12-31 19:00:02 UTC-5";
    }
    void inspectToolShowsTimesInThePcZone()
    {
        QFETCH(QString, zone);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("r.DB"),
            join(concat({ frame(1, 1, { 0 }, 1000), frame(2, 1, { 0 }, 2100) }))));
        QProcess p;
        // Set in the child's environment alone: the test's own zone stays as it is, and the rest
        // of the system environment is still passed on.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), zone);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VV_INSPECT_PATH), { dir.filePath("r.DB") });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The line break closes the match, so a plain UTC cannot be met by UTC+8.
        QVERIFY2(out.contains("first frame time:       " + first + "\n"), qPrintable(out));
        QVERIFY2(out.contains("last frame time:        " + last + "\n"), qPrintable(out));
    }

    // A crash's zeroed record, a cut final record and a missing continuation:
    // counted apart from the frames, and each named in a warning.
    void inspectToolReportsDamage()
    {
        QTemporaryDir dir;
        QByteArray first
            = join(concat({ frame(1, 2, { 0, 1 }, 1000), frame(2, 2, { 0, 1 }, 1100) }));
        // A whole record of zeros, then 700 bytes of frame 3: the first counts as a record, the
        // second just as trailing bytes.
        first += QByteArray(kRecord, '\0');
        first += record(datagram(3, 0, 2)).left(700);
        QVERIFY(writeFile(dir.filePath("r.DB"), first));
        // Without r_1.DB the series ends at r.DB, so frame 5 is not read, files has one entry and
        // no number gap appears.
        QVERIFY(writeFile(dir.filePath("r_2.DB"), join(frame(5, 1, { 0 }, 1300))));
        QProcess p;
        p.start(QStringLiteral(VV_INSPECT_PATH), { "--json", dir.filePath("r.DB") });
        QVERIFY(p.waitForFinished(20000));
        // Damage is reported in warnings and leaves the exit status at 0.
        QCOMPARE(p.exitCode(), 0);
        const QJsonObject recording = QJsonDocument::fromJson(p.readAllStandardOutput())
                                          .object()["recordings"]
                                          .toArray()[0]
                                          .toObject();
        const QJsonObject total = recording["total"].toObject();
        QCOMPARE(total["frames"].toInt(), 2);
        QCOMPARE(total["records"].toInt(), 5);
        QCOMPARE(total["zeroRecords"].toInt(), 1);
        QCOMPARE(total["trailingBytes"].toInt(), 700);
        QCOMPARE(total["frameNumberGaps"].toInt(), 0);
        QCOMPARE(total["durationSeconds"].toDouble(), 0.1);
        QCOMPARE(recording["files"].toArray().size(), 1);
        const QJsonArray warnings = recording["warnings"].toArray();
        QCOMPARE(warnings.size(), 2);
        QVERIFY(warnings[0].toString().contains(QStringLiteral("700 bytes")));
        QVERIFY(warnings[1].toString().contains(dir.filePath("r_1.DB")));
        // The warnings go to standard error as well, apart from the JSON on standard output.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(
            err.contains(QStringLiteral("warning: ") + warnings[1].toString()), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(tst_RecordStatistics)
#include "tst_RecordStatistics.moc"
