#include "RecordFixtures.h"
#include "recording/RecordIndex.h"
#include "recording/RecordStatistics.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace RecordFixtures;

namespace {

// A frame's packets with some left out, others sent twice.
std::vector<QByteArray> frame(
    uint32_t serial, int packets, std::vector<int> sent, uint64_t timeMs, float workCycle = 0.1f)
{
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
        QTest::newRow("clean") << join(concat({ frame(1, 2, { 0, 1 }, 1000),
            frame(2, 2, { 0, 1 }, 1100), frame(3, 2, { 0, 1 }, 1200) }))
                               << qint64(3) << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                               << qint64(0) << 0.2;
        QTest::newRow("lost packets")
            << join(concat({ frame(1, 4, { 0, 3 }, 1000), frame(2, 3, { 0, 1, 2 }, 1100),
                   frame(3, 3, { 1 }, 1200) }))
            << qint64(3) << qint64(2) << qint64(4) << qint64(0) << qint64(0) << qint64(0) << 0.2;
        // A duplicate is not a found packet.
        QTest::newRow("duplicate") << join(frame(5, 3, { 0, 0, 1 }, 1000)) << qint64(1) << qint64(1)
                                   << qint64(1) << qint64(0) << qint64(0) << qint64(0) << 0.0;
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
        QCOMPARE(t.kinds.at(int(KtForwardSDK::kBeamData)), frames);
        QCOMPARE(t.shapes.at({ 64, 100 }), frames);
    }

    void inspectTool_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::newRow("help") << QStringList { "--help" } << 0 << "Exit status";
        QTest::newRow("no file") << QStringList {} << 2 << "";
        QTest::newRow("bad option") << QStringList { "--bogus", "x" } << 2 << "";
        QTest::newRow("missing file") << QStringList { "@dir/none.DB" } << 1 << "";
        QTest::newRow("series") << QStringList { "@dir/r.DB" } << 0 << "frames:                 5";
        QTest::newRow("json") << QStringList { "--json", "@dir/r.DB" } << 0
                              << "\"frameNumbersSkipped\": 2";
        QTest::newRow("one missing of two")
            << QStringList { "@dir/r.DB", "@dir/none.DB" } << 1 << "total: ";
    }
    void inspectTool()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QTemporaryDir dir;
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

    // The head's UTC frame times, in the PC's zone with the zone named.
    void inspectToolShowsTimesInThePcZone_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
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
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), zone);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VV_INSPECT_PATH), { dir.filePath("r.DB") });
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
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
        first += QByteArray(kRecord, '\0');
        first += record(datagram(3, 0, 2)).left(700);
        QVERIFY(writeFile(dir.filePath("r.DB"), first));
        QVERIFY(writeFile(dir.filePath("r_2.DB"), join(frame(5, 1, { 0 }, 1300))));
        QProcess p;
        p.start(QStringLiteral(VV_INSPECT_PATH), { "--json", dir.filePath("r.DB") });
        QVERIFY(p.waitForFinished(20000));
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
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(
            err.contains(QStringLiteral("warning: ") + warnings[1].toString()), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(tst_RecordStatistics)
#include "tst_RecordStatistics.moc"
