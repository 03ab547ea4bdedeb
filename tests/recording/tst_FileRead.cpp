/*
 * Exercises playback of recorded packet files: finding the frames, pacing them, seeking, pausing,
 * stopping, and coping with cut, missing or very large files. The tests write recordings into a
 * temporary directory and steer a FileRead by emitting the hub's signals. Results come back two
 * ways: as hub signals carrying frame indexes, totals and tips, and as records in the ring. A test
 * that needs playback paused says so before it opens the file, since frames otherwise start to
 * flow once the index is complete. Indexes count from 0, and the announced total is the last
 * index, not the number of frames.
 */
#include "LogCapture.h"
#include "RecordFixtures.h"
#include "core/InformationCenter.h"
#include "datapath/FrameLossCounter.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"
#include "recording/FileRead.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

using namespace RecordFixtures;

// Each test keeps its FileRead on the stack, so it is gone before cleanup() frees the ring and hub
// it refers to, even when a failed QVERIFY returns early.
class tst_FileRead : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PacketRing> m_ring;
    std::unique_ptr<InformationCenter> m_hub;
    std::unique_ptr<QTemporaryDir> m_dir;

    static QString url(const QString &path) { return QUrl::fromLocalFile(path).toString(); }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Frame numbers of the records fed so far, one entry per record.
    std::vector<uint32_t> takeFed()
    {
        // Empties the ring, so a second call returns only what was fed in between. Tests use that
        // both to read results and to throw away older records.
        std::vector<uint32_t> serials;
        QByteArray slot(kRecord, '\0');
        while (m_ring->takePacket(reinterpret_cast<uint8_t *>(slot.data())))
            serials.push_back(serialOf(slot.constData()));
        return serials;
    }
    // First argument of each recorded call, in the order of the calls; the hub's totals, indexes
    // and tips are all compared this way.
    static QStringList texts(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QVariantList &call : spy)
            out << call.at(0).toString();
        return out;
    }
    // The default work cycle of 0.05 s is 20 frames a second, the pace limit at 1x, so tests that
    // don't care about pace stay short.
    QString writeRecording(
        const QString &name, const std::vector<FrameSpec> &specs, float workCycle = 0.05f)
    {
        const QString p = path(name);
        if (!writeFile(p, join(frames(specs, workCycle))))
            return {};
        return p;
    }

private slots:
    void init()
    {
        // longFrameIsFedInPieces() takes nothing until a frame of 6200 records is shown, so the
        // ring has to hold at least that many without loss.
        m_ring = std::make_unique<PacketRing>(uint16_t(kRecord), uint16_t(12000));
        m_hub = std::make_unique<InformationCenter>();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        m_hub.reset();
        m_ring.reset();
        m_dir.reset();
    }

    void indexesFramesAsRecorded_data()
    {
        // `total` is the index of the last frame as text: three frames give "2", a single one "0".
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QList<uint32_t>>("firstPass"); // frame numbers fed, one per frame
        const auto rec = [](std::vector<FrameSpec> s) { return join(frames(s)); };
        QTest::newRow("three frames")
            << rec({ { 1, 2 }, { 2, 1 }, { 3, 3 } }) << "2" << QList<uint32_t> { 1, 2, 3 };
        // Records of frame number 0 at the start belong to no frame.
        QTest::newRow("leading zero")
            << rec({ { 0, 2 }, { 5, 1 }, { 6, 1 } }) << "1" << QList<uint32_t> { 5, 6 };
        // Frames are runs of equal numbers, not sets: 7, 7, 8, 7 makes three frames, because the
        // late 7 starts a new run.
        QTest::newRow("late packet")
            << rec({ { 7, 2 }, { 8, 1 }, { 7, 1 } }) << "2" << QList<uint32_t> { 7, 8, 7 };
        QTest::newRow("one frame") << rec({ { 4, 3 } }) << "0" << QList<uint32_t> { 4 };
        // A trailing partial record adds nothing.
        QTest::newRow("partial tail") << rec({ { 1, 1 }, { 2, 1 } }) + QByteArray(100, '\x09')
                                      << "1" << QList<uint32_t> { 1, 2 };
    }
    void indexesFramesAsRecorded()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, total);
        QFETCH(QList<uint32_t>, firstPass);
        QVERIFY(writeFile(path("f.DB"), file));
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        // Four times the speed brings the 50 ms frames down to 12.5 ms, so more than a whole pass
        // fits easily in the timeout.
        read.setRate(4.0);
        emit m_hub->sigReadFile(url(path("f.DB")));
        QVERIFY(m_hub->isReadingFile());
        // Through the first pass and into the second: playback loops.
        QVERIFY(QTest::qWaitFor([&] { return current.count() > firstPass.size(); }, 5000));
        // Stopped before the ring is read, so that no more records arrive while the feed is
        // compared.
        emit m_hub->sigStopReadFile();
        // One total for the whole playback: starting the second pass must not announce it again.
        QCOMPARE(texts(totals), QStringList { total });
        QStringList expectedIndexes;
        // One index more than a pass holds: for three frames 0, 1, 2 and then 0 again, the wrap to
        // the start.
        for (int i = 0; i <= firstPass.size(); ++i)
            expectedIndexes << QString::number(i % firstPass.size());
        QCOMPARE(texts(current).mid(0, firstPass.size() + 1), expectedIndexes);

        // Every record of each frame, in file order.
        std::vector<uint32_t> fed = takeFed();
        std::vector<uint32_t> expected;
        // Cuts the file down to whole records; in the "partial tail" row the last 100 bytes go.
        const QByteArray whole = file.left(file.size() - file.size() % kRecord);
        // `saved` stays 0, so `begun` turns true at the first record with another number and
        // remains so. For 0, 0, 5, 6 the two zeros are skipped and 5, 6 are expected.
        uint32_t saved = 0;
        bool begun = false;
        for (qsizetype at = 0; at < whole.size(); at += kRecord) {
            const uint32_t s = serialOf(whole.constData() + at);
            begun = begun || s != saved;
            if (begun)
                expected.push_back(s);
        }
        // Playback has already looped, so the ring may hold more than one pass; only the beginning
        // is compared.
        QVERIFY(fed.size() >= expected.size());
        QCOMPARE(
            std::vector<uint32_t>(fed.begin(), fed.begin() + qsizetype(expected.size())), expected);
    }

    // Pace of frames: the recorded work cycle at the chosen rate, limited to 20
    // frames a second, within 10 %.
    void pacesFrames_data()
    {
        QTest::addColumn<float>("workCycle");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("intervalMs");
        // The interval is the work cycle divided by the rate: 0.1 s at 1x is 100 ms, at 4x 25 ms.
        QTest::newRow("10 fps at 1x") << 0.1f << 1.0 << 100.0;
        QTest::newRow("10 fps at 4x") << 0.1f << 4.0 << 25.0;
        QTest::newRow("20 fps at 4x") << 0.05f << 4.0 << 12.5;
        QTest::newRow("20 fps at 0.5x") << 0.05f << 0.5 << 100.0;
        // The limit applies to the recorded pace, before the rate: 0.01 s is raised to 0.05 s, and
        // 2x makes that 25 ms. Limiting the result instead would give 50 ms.
        QTest::newRow("100 fps limited") << 0.01f << 2.0 << 25.0;
        // A work cycle that is zero, negative or not a number counts as one second, hence 250 ms
        // at 4x.
        QTest::newRow("work cycle 0") << 0.0f << 4.0 << 250.0;
        QTest::newRow("negative") << -1.0f << 4.0 << 250.0;
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 4.0 << 250.0;
    }
    void pacesFrames()
    {
        QFETCH(float, workCycle);
        QFETCH(double, rate);
        QFETCH(double, intervalMs);
        std::vector<FrameSpec> specs;
        // Numbers start at 1, unlike the reader's initial 0, and neighbours differ even at the
        // wrap from 4 to 1, so a changed number marks a new frame.
        for (uint32_t f = 1; f <= 4; ++f)
            specs.push_back({ f, 2 });
        const QString p = writeRecording("pace.DB", specs, workCycle);
        // Over at least 300 ms: one late wake-up on a busy machine weighs little.
        const int intervals = intervalMs >= 200 ? 3 : std::max(8, int(300 / intervalMs));
        // The ring's reader stamps each frame as it arrives: the feed itself is timed.
        std::vector<qint64> at;
        std::atomic<bool> done { false };
        QElapsedTimer clock;
        clock.start();
        // Only this thread touches `at` until it is joined, so the vector needs no lock.
        std::thread reader([&] {
            QByteArray slot(kRecord, '\0');
            uint32_t last = 0;
            while (!done && int(at.size()) <= intervals + 1) {
                if (!m_ring->takePacket(reinterpret_cast<uint8_t *>(slot.data()))) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    continue;
                }
                // Each frame has two records; only the first one, where the number changes, is
                // stamped.
                const uint32_t s = serialOf(slot.constData());
                if (s != last)
                    at.push_back(clock.nsecsElapsed());
                last = s;
            }
        });
        FileRead read(*m_ring, *m_hub);
        emit m_hub->sigReadFileRate(rate);
        emit m_hub->sigReadFile(url(p));
        // Leaves room for three frames more than are measured, plus 300 ms for opening and
        // indexing. At 25 ms, 12 intervals are measured and the wait is 675 ms.
        QTest::qWait(int(intervalMs * (intervals + 3)) + 300);
        // Without the flag a reader that got too few frames would loop on and join() would hang.
        // The check on `at` comes after the join, because returning with the thread still joinable
        // would terminate the program.
        done = true;
        reader.join();
        emit m_hub->sigStopReadFile();
        QVERIFY2(int(at.size()) > intervals + 1, qPrintable(QString::number(at.size())));
        // From the second frame on: the first comes when indexing ends. The
        // median interval: the schedule catches a late wake-up up on the next
        // frame, so one stall on a busy machine moves single intervals, not it.
        std::vector<double> gaps;
        // Uses stamps 1 to intervals + 1, which is why the reader collects intervals + 2 of them;
        // nanoseconds become milliseconds.
        for (int i = 1; i <= intervals; ++i)
            gaps.push_back(double(at[std::size_t(i) + 1] - at[std::size_t(i)]) / 1e6);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        const double median = gaps[gaps.size() / 2];
        QVERIFY2(std::abs(median - intervalMs) <= intervalMs * 0.1,
            qPrintable(QStringLiteral("median %1 ms, wanted %2 ms").arg(median).arg(intervalMs)));
    }

    void seekWhilePausedFeedsOneFrame_data()
    {
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<uint32_t>("serial");
        QTest::addColumn<QString>("log");
        // The file holds frame numbers 1 to 5 at indexes 0 to 4, so the number fed is the shown
        // index plus one. Requests outside that range wrap: -1 shows index 4, and 5 shows index 0.
        QTest::newRow("middle") << 2 << "2" << 3u << "";
        QTest::newRow("below 0 -> last") << -1 << "4" << 5u << "回放小于0";
        QTest::newRow("count -> first") << 5 << "0" << 1u << "回放大于总帧数";
        QTest::newRow("last") << 4 << "4" << 5u << "";
    }
    void seekWhilePausedFeedsOneFrame()
    {
        QFETCH(int, request);
        QFETCH(QString, shown);
        QFETCH(uint32_t, serial);
        QFETCH(QString, log);
        LogCapture logs;
        const QString p
            = writeRecording("seek.DB", { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 1 }, { 5, 2 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        // Paused before opening, so the only frame to come out is the one sought.
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(p));
        // Sent at once: held until the index is complete, then resolved against its count.
        emit m_hub->sigGotoFrame(request);
        QVERIFY(current.wait(3000));
        // Gives a second frame time to turn up; while paused, none may follow the sought one.
        QTest::qWait(150);
        QCOMPARE(texts(current), QStringList { shown });
        const std::vector<uint32_t> fed = takeFed();
        QVERIFY(!fed.empty());
        // A frame may have several records, such as three for index 2, but all of them must carry
        // the sought number.
        for (uint32_t s : fed)
            QCOMPARE(s, serial);
        QCOMPARE(texts(totals), QStringList { "4" });
        if (!log.isEmpty())
            QCOMPARE(logs.countStartingWith(log), 1);
        // The log names the number of frames, 5, where sigTotalFrame gives the last index, 4.
        QCOMPARE(logs.countStartingWith(QStringLiteral("总帧数： 5  回放特定帧：")), 1);

        // Step on while paused, then resume: the sought frame once more, then the next ones.
        const int k = shown.toInt();
        // For the rows that show index 4 this asks for 5, one past the end, and gets index 0,
        // hence the remainder by 5 below.
        emit m_hub->sigGotoFrame(k + 1);
        QVERIFY(current.wait(2000));
        QCOMPARE(current.last().at(0).toString(), QString::number((k + 1) % 5));
        // Drops the two seeks, so the list starts with what resuming shows: after a step to 3 that
        // is 3, 4, 0.
        current.clear();
        emit m_hub->sigReadFileRate(4.0);
        emit m_hub->sigPause(false);
        QVERIFY(QTest::qWaitFor([&] { return current.count() >= 3; }, 3000));
        QCOMPARE(texts(current).mid(0, 3),
            (QStringList { QString::number((k + 1) % 5), QString::number((k + 2) % 5),
                QString::number((k + 3) % 5) }));
        emit m_hub->sigStopReadFile();
    }

    void fileWithoutFramesFeedsNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Three ways to hold no frame: no bytes, only records numbered 0, and no complete record.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("all frame number 0") << join(frames({ { 0, 5 } }));
        QTest::newRow("shorter than a record") << QByteArray(300, '\x01');
    }
    void fileWithoutFramesFeedsNothing()
    {
        QFETCH(QByteArray, file);
        QVERIFY(writeFile(path("e.DB"), file));
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        emit m_hub->sigReadFile(url(path("e.DB")));
        QVERIFY(totals.wait(2000));
        // No frames still gives a total, the count minus one, so whoever waits for the end of
        // indexing hears of it.
        QCOMPARE(texts(totals), QStringList { "-1" });
        // With a count of 0 neither index can be wrapped to a valid frame; both requests must come
        // to nothing.
        emit m_hub->sigGotoFrame(0);
        emit m_hub->sigGotoFrame(-1);
        QTest::qWait(200);
        QCOMPARE(current.count(), 0);
        QVERIFY(takeFed().empty());
        // A file without frames does not end playback by itself: it stays open until it is
        // stopped.
        QVERIFY(m_hub->isReadingFile());
        emit m_hub->sigStopReadFile();
        QVERIFY(!m_hub->isReadingFile());
    }

    // A garbage work cycle of 1e30 s would sleep for ages between frames.
    void stopIsObeyedPromptly_data()
    {
        QTest::addColumn<float>("workCycle");
        QTest::addColumn<double>("rate");
        QTest::addColumn<bool>("paused");
        // 1e30 s at 0.25x makes 4e30 s, far more than a 64-bit count of nanoseconds can hold.
        QTest::newRow("garbage work cycle at 0.25x") << 1e30f << 0.25 << false;
        // A work cycle of 0 counts as one second, so at 0.25x the frames are 4 s apart, much
        // longer than the 100 ms allowed for stopping.
        QTest::newRow("1 fps at 0.25x") << 0.0f << 0.25 << false;
        QTest::newRow("paused") << 0.1f << 1.0 << true;
    }
    void stopIsObeyedPromptly()
    {
        QFETCH(float, workCycle);
        QFETCH(double, rate);
        QFETCH(bool, paused);
        const QString p = writeRecording("slow.DB", { { 1, 1 }, { 2, 1 } }, workCycle);
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        emit m_hub->sigPause(paused);
        emit m_hub->sigReadFileRate(rate);
        emit m_hub->sigReadFile(url(p));
        QVERIFY(totals.wait(2000));
        // Lets the worker settle into its wait, between frames or paused, so that the stop has to
        // interrupt it.
        QTest::qWait(50);
        QElapsedTimer t;
        t.start();
        emit m_hub->sigStopReadFile();
        // Times the emit itself: stopping is done by the time it returns, and the state and tip
        // are checked without running the event loop.
        QVERIFY2(t.elapsed() < 100, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!m_hub->isReadingFile());
        QCOMPARE(tips.last().at(0).toString(), QStringLiteral("结束回放"));
    }

    void readErrorEndsPlayback()
    {
        const QString p = writeRecording("cut.DB", { { 1, 2 }, { 2, 2 }, { 3, 2 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(p));
        // The total marks the end of indexing; cutting the file any earlier would merely give a
        // shorter index.
        QVERIFY(totals.wait(2000));
        // The file loses its last frame after it was indexed.
        QVERIFY(QFile::resize(p, 4 * kRecord + 10));
        // Index 2 starts at record 4, where just 10 bytes are left, so the read comes up short.
        emit m_hub->sigGotoFrame(2);
        // Nobody emits a stop here: the failed read has to end playback on its own.
        QVERIFY(QTest::qWaitFor([&] { return !m_hub->isReadingFile(); }, 2000));
        QCOMPARE(tips.last().at(0).toString(), QStringLiteral("回放文件读取失败，结束回放"));
        // A frame that could not be read is not announced as shown either.
        QCOMPARE(current.count(), 0);
        // Nothing zero-filled went out.
        QVERIFY(takeFed().empty());
    }

    void openFailureChangesNothing()
    {
        LogCapture logs;
        FileRead read(*m_ring, *m_hub);
        QSignalSpy reading(m_hub.get(), &InformationCenter::isReadingFileChanged);
        QSignalSpy opened(&read, &FileRead::seriesOpened);
        emit m_hub->sigReadFile(url(path("missing.DB")));
        // Opening happens within the emit, so the outcome is checked at once. The reading state
        // must not even flicker on and off, hence a count of 0.
        QCOMPARE(reading.count(), 0);
        QCOMPARE(opened.count(), 0);
        QCOMPARE(logs.countStartingWith(QStringLiteral("打开文件失败")), 1);
        QVERIFY(!read.isRunning());
    }

    void longFrameIsFedInPieces()
    {
        const QString p = writeRecording("long.DB", { { 1, 6200 }, { 2, 1 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(p));
        emit m_hub->sigGotoFrame(0);
        QVERIFY(current.wait(5000));
        // Read as soon as the frame is announced, so sigCurFrame has to come after the frame's
        // last record is in the ring.
        const std::vector<uint32_t> fed = takeFed();
        QCOMPARE(fed.size(), std::size_t(6200));
        QCOMPARE(m_ring->processingLost(), uint64_t(0));
        emit m_hub->sigStopReadFile();
    }

    void followsContinuationFiles()
    {
        // Continuations are found by name: s.DB is followed by s_1.DB, s_2.DB and so on up to the
        // first number that is missing.
        const QString first = writeRecording("s.DB", { { 1, 1 }, { 2, 1 } });
        writeRecording("s_1.DB", { { 2, 1 }, { 3, 1 } });
        writeRecording("s_2.DB", { { 4, 2 } });
        // s_4 is not part of the series: s_3 is missing.
        writeRecording("s_4.DB", { { 9, 1 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        QSignalSpy opened(&read, &FileRead::seriesOpened);
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(first));
        // The files whose sidecars a replay of the navigation reads.
        QCOMPARE(opened.count(), 1);
        // The list begins with the opened file and keeps playing order; it is sent during the
        // emit, before indexing is done.
        QCOMPARE(opened.at(0).at(0).toStringList(),
            (QStringList { first, path("s_1.DB"), path("s_2.DB") }));
        QVERIFY(totals.wait(2000));
        // Frame 2 at the end of one file and the start of the next stays two frames.
        QCOMPARE(texts(totals), QStringList { "4" });
        // Waits for each frame before asking for the next, so the records lie in the ring in the
        // order of the seeks.
        for (int k = 0; k < 5; ++k) {
            emit m_hub->sigGotoFrame(k);
            QVERIFY(current.wait(2000));
        }
        // Five frames give six records, as the last frame has two. Index 1 is the 2 that ends the
        // first file, index 2 the one that begins the second.
        QCOMPARE(takeFed(), (std::vector<uint32_t> { 1, 2, 2, 3, 4, 4 }));
        emit m_hub->sigStopReadFile();
    }

    // A cut final record and a missing continuation: the whole frames play,
    // and tips say where the recording is cut and where it stops.
    void tipsWhereTheRecordingIsCutOrStops()
    {
        // Two whole records and the first 300 bytes of a third, which must not become a frame.
        QVERIFY(writeFile(path("c.DB"),
            join(frames({ { 1, 1 }, { 2, 1 } })) + record(datagram(3, 0, 1)).left(300)));
        // c_2.DB exists without c_1.DB, so the series ends after the first file and frame 5 is not
        // counted in the total.
        writeRecording("c_2.DB", { { 5, 1 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy tips(m_hub.get(), &InformationCenter::sigTipsCMD);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(path("c.DB")));
        QVERIFY(totals.wait(2000));
        QCOMPARE(texts(totals), QStringList { "1" });
        const QStringList shown = texts(tips);
        // Exactly three tips, in this order: the file opened, the cut with its 300 leftover bytes,
        // and the gap with the missing file and the one found behind it.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown[0], QStringLiteral("回放数据：") + path("c.DB"));
        QVERIFY2(shown[1].contains(path("c.DB")) && shown[1].contains(QStringLiteral("300")),
            qPrintable(shown[1]));
        QVERIFY2(shown[2].contains(path("c_1.DB")) && shown[2].contains(path("c_2.DB")),
            qPrintable(shown[2]));
        emit m_hub->sigStopReadFile();
    }

    void newFileWhilePlayingIsSerialised()
    {
        // The two files share no frame numbers, so a record alone tells which one it came from.
        const QString a = writeRecording("a.DB", { { 1, 1 }, { 2, 1 } });
        const QString b = writeRecording("b.DB", { { 30, 1 }, { 31, 1 }, { 32, 1 } });
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy reading(m_hub.get(), &InformationCenter::isReadingFileChanged);
        emit m_hub->sigReadFileRate(4.0);
        emit m_hub->sigReadFile(url(a));
        QVERIFY(totals.wait(2000));
        // Opened with no stop in between: the first playback has to give way, and reading must
        // still be on when the emit returns.
        emit m_hub->sigReadFile(url(b));
        QVERIFY(m_hub->isReadingFile());
        QVERIFY(totals.wait(2000));
        QCOMPARE(texts(totals), (QStringList { "1", "2" }));
        // Records of the first file may still lie in the ring; they are thrown away before the
        // next 150 ms, about twelve frames at 12.5 ms, are judged.
        QTest::qWait(100);
        takeFed();
        QTest::qWait(150);
        for (uint32_t s : takeFed())
            QVERIFY(s >= 30);
        emit m_hub->sigStopReadFile();
        QVERIFY(!m_hub->isReadingFile());
    }

    // A seek jumps between frames the file holds next to each other or far
    // apart: the loss read-out counts only the packets the file lacks, never
    // the frames jumped over, ahead or back.
    void seekCountsOnlyWhatTheFileLacks_data()
    {
        QTest::addColumn<uint32_t>("absent"); // a frame number the file lacks; 0 none
        QTest::addColumn<QList<int>>("seeks"); // frame indexes, in order
        QTest::addColumn<quint64>("incomplete");
        QTest::addColumn<quint64>("missing");
        // Steps to the next frame, jumps both ways and a repeated frame: with nothing absent, none
        // of them may count as loss.
        QTest::newRow("clean, ahead and back")
            << 0u << QList<int> { 0, 1, 2, 250, 251, 10, 10, 299, 0 } << quint64(0) << quint64(0);
        // Indexes 18 and 19 hold frames 19 and 21. Stepping between them reveals one frame lost
        // with its two packets; the jumps to 250 and 3 add nothing.
        QTest::newRow("frame 20 absent, stepped over")
            << 20u << QList<int> { 17, 18, 19, 250, 3 } << quint64(1) << quint64(2);
        // Frame 21 at index 19 is reached by a jump here, so the gap before it says nothing about
        // the file, and 21 to 22 has no gap.
        QTest::newRow("frame 20 absent, jumped over")
            << 20u << QList<int> { 17, 250, 19, 20 } << quint64(0) << quint64(0);
    }
    void seekCountsOnlyWhatTheFileLacks()
    {
        QFETCH(uint32_t, absent);
        QFETCH(QList<int>, seeks);
        QFETCH(quint64, incomplete);
        QFETCH(quint64, missing);
        std::vector<FrameSpec> specs;
        for (uint32_t s = 1; s <= 301; ++s)
            if (s != absent)
                specs.push_back({ s, 2 });
        // With no frame absent the loop makes 301 specs and the last one goes; with 20 absent
        // there are 300 already. Index 299 is therefore the last in all rows.
        specs.resize(300);
        const QString p = writeRecording("clean.DB", specs);
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        emit m_hub->sigPause(true);
        emit m_hub->sigReadFile(url(p));
        QVERIFY(totals.wait(3000));
        takeFed();

        // The processing worker's way of reading the ring.
        LinkHealth health;
        FrameLossCounter loss(health);
        QByteArray slot(kRecord, '\0');
        // `runStart` marks a record that does not follow on from the one before. The counter must
        // restart before it sees that record, or the jump in frame numbers would count as loss.
        const auto drain = [&] {
            bool runStart = false;
            while (
                m_ring->takePacket(reinterpret_cast<uint8_t *>(slot.data()), nullptr, &runStart)) {
                if (runStart)
                    loss.restart();
                loss.observe(reinterpret_cast<const uint8_t *>(slot.constData()));
            }
        };
        // Drained after each seek, with one counter kept throughout, so it sees the joins between
        // seeks as well as the frames.
        for (int k : seeks) {
            current.clear();
            emit m_hub->sigGotoFrame(k);
            QVERIFY(current.wait(2000));
            QCOMPARE(current.last().at(0).toString(), QString::number(k));
            drain();
        }
        // No record follows the last frame, so this restart closes it before the counts are read.
        loss.restart();
        QCOMPARE(health.value(LinkHealth::FramesIncomplete), incomplete);
        QCOMPARE(health.value(LinkHealth::PacketsMissing), missing);
        // Each seek delivers one whole frame, and a frame sought twice counts twice.
        QCOMPARE(health.value(LinkHealth::FramesCompleted), quint64(seeks.size()));
        emit m_hub->sigStopReadFile();
    }

    // Offsets past 2 GiB: frames after a sparse hole play and seek.
    void playsPastTwoGiB()
    {
        const QString p = path("big.DB");
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(join(frames({ { 1, 1 }, { 2, 1 } }))) > 0);
            // Rounded down to a whole record and then ten more, so the frames start on a record
            // boundary at least nine records past 2 GiB. The shift is done in 64 bits, as 1 << 31
            // does not fit an int.
            const qint64 far = (qint64(1) << 31) / kRecord * kRecord + 10 * kRecord;
            // Seeking past the end and writing there leaves a gap that reads as zeros; the block
            // around it closes the file, so the data is written out before playback opens it.
            QVERIFY(f.seek(far));
            QVERIFY(f.write(join(frames({ { 3, 1 }, { 4, 2 } }))) > 0);
        }
        FileRead read(*m_ring, *m_hub);
        QSignalSpy totals(m_hub.get(), &InformationCenter::sigTotalFrame);
        QSignalSpy current(m_hub.get(), &InformationCenter::sigCurFrame);
        emit m_hub->sigPause(true);
        QElapsedTimer opening;
        opening.start();
        emit m_hub->sigReadFile(url(p));
        // Indexing runs on the worker: the GUI thread only opens the file.
        QVERIFY2(opening.elapsed() < 100, qPrintable(QString::number(opening.elapsed())));
        QSignalSpy progress(m_hub.get(), &InformationCenter::sigReadFileProgress);
        // The long timeout is for indexing, which has more than 2 GiB to get through, mostly
        // zeros.
        QVERIFY(totals.wait(60000));
        qInfo("indexed %lld MiB in %lld ms", QFileInfo(p).size() >> 20, opening.elapsed());
        // The bar heard how far indexing had come, ending at the whole file.
        QVERIFY(progress.count() >= 1);
        QCOMPARE(progress.last().at(0).toDouble(), 1.0);
        // 1, 2, 3, 4: the hole is zero-filled records, which are no frame.
        QCOMPARE(texts(totals), QStringList { "3" });
        // Index 3 is the two-record frame 4; index 2 after it is frame 3, the first record behind
        // the hole, where an offset cut to 32 bits would miss.
        emit m_hub->sigGotoFrame(3);
        QVERIFY(current.wait(2000));
        QCOMPARE(takeFed(), (std::vector<uint32_t> { 4, 4 }));
        emit m_hub->sigGotoFrame(2);
        QVERIFY(current.wait(2000));
        QCOMPARE(takeFed(), (std::vector<uint32_t> { 3 }));
        emit m_hub->sigStopReadFile();
    }
};

QTEST_MAIN(tst_FileRead)
#include "tst_FileRead.moc"
