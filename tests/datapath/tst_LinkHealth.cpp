/*
 * Checks how packet headers become loss figures and how those figures reach the status line, the
 * table and the log. Headers built here go through a FrameLossCounter into LinkHealth counters; a
 * LinkHealthMonitor samples those counters, the PacketRing and the FrameDrawTracker and publishes
 * to an InformationCenter. The two monitor tests add to the counters directly, so they don't
 * depend on the counting rules tested first. Where elapsed time matters the tests pass it in or
 * fake the clock, so nothing waits. Each monitor test samples at 0 before adding any counts,
 * because later figures are differences between samples.
 */
#include "common/LogCapture.h"
#include "core/FrameDrawTracker.h"
#include "core/InformationCenter.h"
#include "core/LinkHealthText.h"
#include "core/RepeatedLogLine.h"
#include "datapath/FrameLossCounter.h"
#include "datapath/LinkHealth.h"
#include "datapath/LinkHealthMonitor.h"
#include "datapath/PacketRing.h"
#include "sdk/packageInfo.h"

#include <QTest>

#include <cstring>
#include <vector>

using namespace KtForwardSDK;

namespace {

struct Packet {
    uint32_t frame;
    uint16_t serial;
    uint16_t count;
};

// Value-initialising the struct zeroes every field a row does not set, and the vector zeroes the
// bytes after the struct. The copy needs sizeof h to be no larger than kPacketHeaderSize. The
// bytes are returned by value, so a pointer taken from the temporary is good only until the end of
// the calling statement.
std::vector<uint8_t> header(const Packet &p)
{
    packageInfo h {};
    h.frameSerialNum = p.frame;
    h.packSerialNum = p.serial;
    h.packNumPerFrame = p.count;
    std::vector<uint8_t> bytes(kPacketHeaderSize);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

} // namespace

// QFETCH and addColumn pass values through Qt's metatype system, which has to know these two types
// before a data table can carry them.
Q_DECLARE_METATYPE(std::vector<Packet>)
Q_DECLARE_METATYPE(LinkHealthCounts)

class tst_LinkHealth : public QObject {
    Q_OBJECT
private slots:
    void frameLoss_data();
    void frameLoss();
    void staleFrameIsClosed();
    void repeatedLogLine_data();
    void repeatedLogLine();
    void compactLine_data();
    void compactLine();
    void monitorPublishesRecentLoss();
    void monitorCountsFramesDrawn();
};

void tst_LinkHealth::frameLoss_data()
{
    QTest::addColumn<std::vector<Packet>>("packets");
    QTest::addColumn<int>("completed");
    QTest::addColumn<int>("incomplete");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("missing");
    // The last frame stays open until a later one arrives.
    QTest::newRow("whole frames") << std::vector<Packet> { { 1, 0, 2 }, { 1, 1, 2 }, { 2, 0, 2 },
        { 2, 1, 2 }, { 3, 0, 2 } } << 2
                                  << 0 << 4 << 0;
    // Frame 2's packet closes frame 1, which holds serials 0 and 2 of 3: one incomplete, three
    // expected, one missing. Frame 2 is still open and adds to none of the four figures.
    QTest::newRow("middle packet lost")
        << std::vector<Packet> { { 1, 0, 3 }, { 1, 2, 3 }, { 2, 0, 3 } } << 0 << 1 << 3 << 1;
    // Four packets arrive for a frame of three, but only serials 0 and 1 are distinct, so one is
    // still missing. Counting arrivals alone would call this frame whole.
    QTest::newRow("duplicate does not hide a loss")
        << std::vector<Packet> { { 1, 0, 3 }, { 1, 0, 3 }, { 1, 1, 3 }, { 1, 1, 3 }, { 2, 0, 3 } }
        << 0 << 1 << 3 << 1;
    QTest::newRow("swapped packets arrive whole") << std::vector<Packet> { { 1, 1, 3 }, { 1, 0, 3 },
        { 1, 2, 3 }, { 2, 0, 3 } } << 1 << 0 << 3 << 0;
    // Serial 2, the highest of three, comes before serial 1, so seeing the last serial must not
    // close a frame.
    QTest::newRow("swapped last packets arrive whole")
        << std::vector<Packet> { { 1, 0, 3 }, { 1, 2, 3 }, { 1, 1, 3 }, { 2, 0, 3 } } << 1 << 0 << 3
        << 0;
    // Frame 7 has two of its three packets and frame 8 only one: 1 + 2 = 3 missing out of 6
    // expected.
    QTest::newRow("burst across two frames")
        << std::vector<Packet> { { 7, 0, 3 }, { 7, 1, 3 }, { 8, 2, 3 }, { 9, 0, 3 } } << 0 << 2 << 6
        << 3;
    // Frames 2 and 3 leave no packet at all, so the gap in numbering is charged at two packets
    // each: 4 frames × 2 = 8 expected, 4 missing.
    QTest::newRow("two whole frames missing")
        << std::vector<Packet> { { 1, 0, 2 }, { 1, 1, 2 }, { 4, 0, 2 }, { 4, 1, 2 }, { 5, 0, 2 } }
        << 2 << 2 << 8 << 4;
    // Frame 1 closes with one of two packets when frame 2 begins. Its late packet neither repairs
    // it nor closes frame 2, which still completes.
    QTest::newRow("late packet of a closed frame is not a frame")
        << std::vector<Packet> { { 1, 0, 2 }, { 2, 0, 2 }, { 1, 1, 2 }, { 2, 1, 2 }, { 3, 0, 2 } }
        << 1 << 1 << 4 << 1;
    // A small step back, as in the row above, is a late packet; the drop from 50000 to 1 is a new
    // start. Frames 50000, 1 and 2 complete, and frame 3 stays open.
    QTest::newRow("restarted numbering is no loss")
        << std::vector<Packet> { { 50000, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 }, { 3, 0, 1 } } << 3 << 0
        << 3 << 0;
    QTest::newRow("serial beyond the count is ignored")
        << std::vector<Packet> { { 1, 0, 2 }, { 1, 7, 2 }, { 2, 0, 2 } } << 0 << 1 << 2 << 1;
}

void tst_LinkHealth::frameLoss()
{
    QFETCH(std::vector<Packet>, packets);
    QFETCH(int, completed);
    QFETCH(int, incomplete);
    QFETCH(int, expected);
    QFETCH(int, missing);
    LinkHealth health;
    FrameLossCounter counter(health);
    for (const Packet &p : packets)
        counter.observe(header(p).data());
    QCOMPARE(health.value(LinkHealth::FramesCompleted), uint64_t(completed));
    QCOMPARE(health.value(LinkHealth::FramesIncomplete), uint64_t(incomplete));
    QCOMPARE(health.value(LinkHealth::PacketsExpected), uint64_t(expected));
    QCOMPARE(health.value(LinkHealth::PacketsMissing), uint64_t(missing));
}

void tst_LinkHealth::staleFrameIsClosed()
{
    using namespace std::chrono;
    LinkHealth health;
    FrameLossCounter counter(health);
    const FrameLossCounter::Clock::time_point t0 {};
    counter.observe(header({ 1, 0, 4 }).data(), t0);
    counter.observe(header({ 1, 1, 4 }).data(), t0 + milliseconds(10));
    // At 900 ms neither packet is a second old, so nothing is counted yet. At 1010 ms the newer
    // one is exactly a second old, and that already closes the frame with two of four packets
    // missing.
    counter.closeStale(t0 + milliseconds(900), seconds(1));
    QCOMPARE(health.value(LinkHealth::PacketsExpected), uint64_t(0));
    counter.closeStale(t0 + milliseconds(1010), seconds(1));
    QCOMPARE(health.value(LinkHealth::FramesIncomplete), uint64_t(1));
    QCOMPARE(health.value(LinkHealth::PacketsMissing), uint64_t(2));
    // Its straggler neither reopens it nor counts twice.
    counter.observe(header({ 1, 2, 4 }).data(), t0 + milliseconds(1100));
    // A one-packet frame is whole on arrival but is counted only when closed, here by the stale
    // check at 3000 ms. Its number follows 1 directly, so no gap is charged.
    counter.observe(header({ 2, 0, 1 }).data(), t0 + milliseconds(1200));
    counter.closeStale(t0 + milliseconds(3000), seconds(1));
    QCOMPARE(health.value(LinkHealth::FramesIncomplete), uint64_t(1));
    QCOMPARE(health.value(LinkHealth::FramesCompleted), uint64_t(1));
    QCOMPARE(health.value(LinkHealth::PacketsMissing), uint64_t(2));
}

void tst_LinkHealth::repeatedLogLine_data()
{
    QTest::addColumn<QList<int>>("atMs");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("first is written at once") << QList<int> { 0 } << QStringList { "x" };
    QTest::newRow("repeats within a second are held")
        << QList<int> { 0, 10, 20, 999 } << QStringList { "x" };
    // The number includes the line being written: three held at 10, 20 and 999 ms plus the one at
    // 1000 ms make 4.
    QTest::newRow("next after a second carries the count")
        << QList<int> { 0, 10, 20, 999, 1000 } << QStringList { "x", "x（4 次）" };
    // Each written line starts a new second: 500 is held and counted at 1000, 1500 is held and
    // counted at 2000, and 2100 is held again.
    QTest::newRow("one a second under a flood") << QList<int> { 0, 500, 1000, 1500, 2000, 2100 }
                                                << QStringList { "x", "x（2 次）", "x（2 次）" };
    QTest::newRow("a lone repeat later is written plainly")
        << QList<int> { 0, 5000 } << QStringList { "x", "x" };
}

void tst_LinkHealth::repeatedLogLine()
{
    QFETCH(QList<int>, atMs);
    QFETCH(QStringList, written);
    RepeatedLogLine line;
    const RepeatedLogLine::Clock::time_point t0 {};
    QStringList out;
    for (int ms : atMs) {
        if (const auto text = line.occur(QStringLiteral("x"), t0 + std::chrono::milliseconds(ms)))
            out << *text;
    }
    QCOMPARE(out, written);
}

void tst_LinkHealth::compactLine_data()
{
    QTest::addColumn<LinkHealthCounts>("counts");
    QTest::addColumn<QString>("line");
    LinkHealthCounts clean;
    clean.datagrams = 9000;
    clean.packetsExpected = 9000;
    clean.framesCompleted = 90;
    QTest::newRow("nothing lost") << clean << QString();
    LinkHealthCounts missing = clean;
    // 72 of 9000 expected packets is 0.8%.
    missing.packetsMissing = 72;
    QTest::newRow("packets missing") << missing << QStringLiteral("丢包 0.8%");
    LinkHealthCounts kernel = clean;
    // Kernel drops alone bring up the loss text, but the percentage comes from missing over
    // expected packets, so it reads 0.0%.
    kernel.kernelDrops = 3;
    QTest::newRow("kernel drops before any frame closed") << kernel << QStringLiteral("丢包 0.0%");
    LinkHealthCounts skipped = clean;
    skipped.framesSkipped = 4;
    QTest::newRow("frames skipped only") << skipped << QStringLiteral("跳帧 4");
    LinkHealthCounts all = missing;
    all.framesSkipped = 2;
    all.recorderOverruns = 5;
    QTest::newRow("all kinds") << all << QStringLiteral("丢包 0.8%  跳帧 2  缓存溢出 5");
    LinkHealthCounts heavy = clean;
    // 1800 of 9000 is 20%, written without the decimal that the smaller figures carry.
    heavy.packetsMissing = 1800;
    QTest::newRow("a fifth missing") << heavy << QStringLiteral("丢包 20%");
    // A second sonar on the port costs the connected head nothing: no loss shown.
    LinkHealthCounts foreign = clean;
    foreign.refusedForeign = 700;
    QTest::newRow("other sources only") << foreign << QStringLiteral("他源拒收 700");
}

void tst_LinkHealth::compactLine()
{
    QFETCH(LinkHealthCounts, counts);
    QFETCH(QString, line);
    QCOMPARE(LinkHealthText::compactLine(counts), line);
}

void tst_LinkHealth::monitorPublishesRecentLoss()
{
    LinkHealth health;
    PacketRing ring(uint16_t(kPacketSlotSize), 4);
    InformationCenter hub;
    LinkHealthMonitor monitor(health, ring, hub);
    LogCapture log;

    monitor.sample(0);
    health.add(LinkHealth::Datagrams, 100);
    health.add(LinkHealth::PacketsExpected, 100);
    health.add(LinkHealth::FramesCompleted, 10);
    // 100 datagrams over the 500 ms since the first sample give 200 per second.
    monitor.sample(500);
    QCOMPARE(hub.linkHealthLine(), QString());
    QVERIFY(hub.linkHealthTable().contains(QStringLiteral("数据报: 200 /s")));

    health.add(LinkHealth::PacketsExpected, 100);
    health.add(LinkHealth::PacketsMissing, 2);
    // The percentage spans both samples, not just the latest: 2 missing of 200 expected is 1.0%,
    // where the last half second alone would give 2.0%.
    monitor.sample(1000);
    QCOMPARE(hub.linkHealthLine(), QStringLiteral("丢包 1.0%"));
    QVERIFY(hub.linkHealthTable().contains(QStringLiteral("缺失包: 2 / 2")));

    // A writer lapping the processing cursor shows as an overrun.
    const std::vector<uint8_t> slot(kPacketSlotSize, 1);
    // Four slots hold three unread packets, so five pushes with no reader lose two.
    for (int i = 0; i < 5; ++i)
        ring.push(slot.data(), slot.size());
    monitor.sample(1500);
    QCOMPARE(monitor.recent().processingOverruns, uint64_t(2));
    QCOMPARE(hub.linkHealthLine(), QStringLiteral("丢包 1.0%  缓存溢出 2"));

    // Ten seconds later with nothing lost, the line goes; the figures of
    // those ten seconds were logged once.
    for (qint64 t = 2000; t <= 12000; t += 500)
        monitor.sample(t);
    // The recent figures have dropped the losses sampled at 1000 and 1500 ms, while the running
    // total keeps them.
    QCOMPARE(hub.linkHealthLine(), QString());
    QCOMPARE(monitor.total().packetsMissing, uint64_t(2));
    QCOMPARE(log.countStartingWith(QStringLiteral("链路：10 秒 数据报 100（10/s")), 1);

    // No data, no log line.
    for (qint64 t = 12500; t <= 30000; t += 500)
        monitor.sample(t);
    // These samples span more than another ten seconds, yet the count stays at the one line
    // already logged.
    QCOMPARE(log.countStartingWith(QStringLiteral("链路：")), 1);
}

void tst_LinkHealth::monitorCountsFramesDrawn()
{
    LinkHealth health;
    PacketRing ring(uint16_t(kPacketSlotSize), 4);
    InformationCenter hub;
    LinkHealthMonitor monitor(health, ring, hub);
    int64_t nowNs = 0;
    // The tracker reads nowNs by reference, so the test moves time by assigning to it, and the
    // variable has to outlive the tracker.
    FrameDrawTracker tracker([&nowNs] { return nowNs; });
    monitor.setDrawTracker(&tracker);
    LogCapture log;

    monitor.sample(0);
    // Ten frames in ten seconds: eight drawn 4 ms after their last datagram,
    // one replaced in processing, one arriving while the window was hidden.
    for (int i = 0; i < 8; ++i) {
        nowNs = int64_t(i) * 1000000000;
        // The order matters: the frame's datagram time is handed over first, then its picture
        // arrives in a visible window, is painted and is swapped. The clock moves 4,000,000 ns
        // before the swap, which gives the 4 ms latency.
        tracker.nextPictureIsFrame(nowNs);
        tracker.pictureArrived(true);
        tracker.picturePainted();
        nowNs += 4000000;
        tracker.frameSwapped();
    }
    // One frame replaced and one arriving hidden make the two skipped; with the eight drawn they
    // add up to the ten frames counted as completed below.
    tracker.framesReplacedBeforeScene(1);
    tracker.nextPictureIsFrame(nowNs);
    tracker.pictureArrived(false);
    health.add(LinkHealth::Datagrams, 100);
    health.add(LinkHealth::FramesCompleted, 10);
    for (qint64 t = 500; t <= 10000; t += 500)
        monitor.sample(t);

    QCOMPARE(monitor.total().framesFormed, uint64_t(10));
    QCOMPARE(monitor.total().framesDrawn, uint64_t(8));
    QCOMPARE(monitor.total().framesDrawSkipped, uint64_t(2));
    QVERIFY2(hub.linkHealthTable().contains(QStringLiteral("绘制帧: 8 / 8")),
        qPrintable(hub.linkHealthTable()));
    QVERIFY(hub.linkHealthTable().contains(QStringLiteral("成像帧: 10 / 10")));
    QVERIFY(hub.linkHealthTable().contains(QStringLiteral("跳过绘制: 2 / 2")));
    // Skipped drawing is no loss on the link: the status line stays empty.
    QCOMPARE(hub.linkHealthLine(), QString());
    // All eight latencies are equal, so the median and the p99 are both 4.0 ms.
    QCOMPARE(log.countContaining(
                 QStringLiteral(" 成像 10 绘制 8 跳过绘制 2 延迟 中位 4.0 ms p99 4.0 ms")),
        1);
}

// This main creates a QCoreApplication without a GUI; drawing is only simulated through tracker
// calls, so no display is needed.
QTEST_GUILESS_MAIN(tst_LinkHealth)
#include "tst_LinkHealth.moc"
