// The faults a recording meets on disk (a cut final record, zero-filled
// records, a missing or foreign continuation), read the way playback and the
// inspector (series lookup, index, statistics) and the converter (series
// lookup, frame reader) read them.

#include "EvdFixtures.h"
#include "recording/RecordFrameReader.h"
#include "recording/RecordIndex.h"
#include "recording/RecordSeries.h"
#include "recording/RecordSeriesLookup.h"
#include "recording/RecordStatistics.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kRecord = int(KtForwardSDK::kPacketSlotSize);

// One file's content in a small language: "f7" frame 7 (two packets, its
// time 100 ms a frame), "z3" three zero-filled records, "c900" the first
// 900 bytes of one more record (a write cut short).
QByteArray content(const QString &layout)
{
    QByteArray bytes;
    for (const QString &item : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int n = item.mid(1).toInt();
        if (item.startsWith(QLatin1Char('f'))) {
            EvdFixtures::Frame f;
            f.beams = 64;
            f.rows = 100; // 6400 bytes: two packets
            f.serial = uint32_t(n);
            f.utc = 1700000000000ull + uint64_t(n) * 100;
            bytes += EvdFixtures::records(f);
        } else if (item.startsWith(QLatin1Char('z'))) {
            bytes += QByteArray(n * kRecord, '\0');
        } else if (item.startsWith(QLatin1Char('c'))) {
            EvdFixtures::Frame f;
            f.serial = 999;
            bytes += EvdFixtures::records(f).left(n);
        }
    }
    return bytes;
}

} // namespace

class tst_RecordSeriesLookup : public QObject {
    Q_OBJECT

private slots:
    void readsWhatIsWholeAndSaysWhereItStops_data()
    {
        // Files r.DB, r_1.DB, ... ("-" for one that does not exist).
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("followed");
        // Kinds of the notes, in order: C cut, M missing, N not continued.
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QList<int>>("serials"); // the frames, in order
        QTest::addColumn<qint64>("zeroRecords");
        QTest::addColumn<qint64>("trailingBytes");

        QTest::newRow("continued") << QStringList { "f1 f2", "f3 f4" } << 2 << ""
                                   << QList<int> { 1, 2, 3, 4 } << qint64(0) << qint64(0);
        QTest::newRow("cut tail") << QStringList { "f1 f2 f3 c1000" } << 1 << "C"
                                  << QList<int> { 1, 2, 3 } << qint64(0) << qint64(1000);
        QTest::newRow("zero tail") << QStringList { "f1 f2 f3 z3" } << 1 << ""
                                   << QList<int> { 1, 2, 3 } << qint64(3) << qint64(0);
        QTest::newRow("zero hole") << QStringList { "f1 f2 z2 f3 f4" } << 1 << ""
                                   << QList<int> { 1, 2, 3, 4 } << qint64(2) << qint64(0);
        // The zeroed tail of a file does not hide that the next one continues it.
        QTest::newRow("zero tail, then continued")
            << QStringList { "f1 f2 z2", "z1 f3 c50" } << 2 << "C" << QList<int> { 1, 2, 3 }
            << qint64(3) << qint64(50);
        QTest::newRow("missing middle") << QStringList { "f1 f2", "-", "f5 f6" } << 1 << "M"
                                        << QList<int> { 1, 2 } << qint64(0) << qint64(0);
        // Left from an earlier recording: its numbers and times are far away.
        QTest::newRow("leftover continuation")
            << QStringList { "f1 f2", "f800 f801", "f802" } << 1 << "N" << QList<int> { 1, 2 }
            << qint64(0) << qint64(0);
        QTest::newRow("empty continuation") << QStringList { "f1 f2", "" } << 1 << "N"
                                            << QList<int> { 1, 2 } << qint64(0) << qint64(0);
    }
    void readsWhatIsWholeAndSaysWhereItStops()
    {
        QFETCH(QStringList, files);
        QFETCH(int, followed);
        QFETCH(QString, notes);
        QFETCH(QList<int>, serials);
        QFETCH(qint64, zeroRecords);
        QFETCH(qint64, trailingBytes);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("r.DB"));
        for (int i = 0; i < files.size(); ++i) {
            if (files[i] == QLatin1String("-"))
                continue;
            QFile f(i == 0 ? first : dir.filePath(QStringLiteral("r_%1.DB").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            const QByteArray bytes = content(files[i]);
            QCOMPARE(f.write(bytes), bytes.size());
        }

        const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(first);
        QCOMPARE(lookup.paths.size(), followed);
        QString kinds;
        for (const RecordSeriesNote &note : lookup.notes) {
            kinds += QLatin1Char("CMN"[note.kind]);
            // Each note names the file it is about, and says so in words.
            QVERIFY(!note.path.isEmpty());
            QVERIFY(RecordSeriesLookup::text(note).contains(note.path));
        }
        QCOMPARE(kinds, notes);
        if (notes.contains(QLatin1Char('M')))
            QCOMPARE(lookup.notes.back().path, dir.filePath(QStringLiteral("r_1.DB")));

        // Playback and the inspector: the index and the statistics.
        RecordSeries series;
        QVERIFY(series.open(lookup.paths));
        RecordStatistics stats(series);
        std::vector<RecordFrame> frames;
        QCOMPARE(RecordIndex::build(
                     series, frames, {},
                     [&](const uint8_t *r, const RecordFrame &f, bool s) { stats.add(r, f, s); },
                     [&](int file) { stats.addZeroRecord(file); }),
            RecordIndex::Result::Done);
        stats.finish();
        QList<int> indexed;
        for (const RecordFrame &f : frames)
            indexed << int(f.serial);
        QCOMPARE(indexed, serials);
        const RecordStatistics::Summary &total = stats.total();
        QCOMPARE(total.frames, qint64(serials.size()));
        QCOMPARE(total.zeroRecords, zeroRecords);
        QCOMPARE(total.trailingBytes, trailingBytes);
        QCOMPARE(total.frameNumberGaps, qint64(0));
        QCOMPARE(total.framesMissingPackets, qint64(0));
        QCOMPARE(total.shapes.size(), std::size_t(1));
        QVERIFY(total.durationSeconds() > 0.0);

        // The converter: every whole frame comes out of the frame reader.
        RecordFrameReader reader;
        QCOMPARE(reader.open(lookup.paths), RecordFrameReader::Status::Done);
        QList<int> read;
        QCOMPARE(reader.read([&](const KtForwardSDK::packageInfo &h, const uint8_t *, std::size_t) {
            read << int(h.frameSerialNum);
            return true;
        }),
            RecordFrameReader::Status::Done);
        QCOMPARE(read, serials);
        QCOMPARE(reader.rejectedPackets(), qint64(0));
    }

    void continuityMargin_data()
    {
        QTest::addColumn<uint32_t>("lastFrame");
        QTest::addColumn<quint64>("lastTime");
        QTest::addColumn<uint32_t>("firstFrame");
        QTest::addColumn<quint64>("firstTime");
        QTest::addColumn<bool>("continues");
        QTest::newRow("next frame") << 10u << quint64(5000) << 11u << quint64(5100) << true;
        QTest::newRow("frames lost") << 10u << quint64(5000) << 110u << quint64(9000) << true;
        QTest::newRow("too many lost") << 10u << quint64(5000) << 111u << quint64(9000) << false;
        QTest::newRow("late packet") << 10u << quint64(5000) << 9u << quint64(4990) << true;
        QTest::newRow("too many back") << 110u << quint64(5000) << 9u << quint64(4990) << false;
        QTest::newRow("too late") << 10u << quint64(5000) << 11u << quint64(15001) << false;
        QTest::newRow("earlier") << 10u << quint64(15001) << 11u << quint64(5000) << false;
        QTest::newRow("no clock") << 10u << quint64(0) << 11u << quint64(99999) << true;
        QTest::newRow("wraps") << 0xffffffffu << quint64(0) << 1u << quint64(0) << true;
    }
    void continuityMargin()
    {
        QFETCH(uint32_t, lastFrame);
        QFETCH(quint64, lastTime);
        QFETCH(uint32_t, firstFrame);
        QFETCH(quint64, firstTime);
        QFETCH(bool, continues);
        KtForwardSDK::packageInfo last {}, first {};
        last.frameSerialNum = lastFrame;
        last.utcTime = lastTime;
        first.frameSerialNum = firstFrame;
        first.utcTime = firstTime;
        QString why;
        QCOMPARE(RecordSeriesLookup::continues(last, first, &why), continues);
        QCOMPARE(why.isEmpty(), continues);
    }
};

QTEST_GUILESS_MAIN(tst_RecordSeriesLookup)
#include "tst_RecordSeriesLookup.moc"
