/*
 * Plays short scripts of scene events into a tracker whose time comes from a local variable, then
 * checks how many frames were formed, drawn and skipped and how long the drawn ones took. A frame
 * moves from hand-over through arrival and painting to presentation, and the rows break that chain
 * at different points. Latency runs from the arrival of the frame's last datagram to the
 * presentation. Two further tests feed frames in a loop to check the latency store: taking empties
 * it, and a full store gives up its oldest values.
 */
#include "core/FrameDrawTracker.h"

#include <QTest>

// Drives the tracker through a script of scene events on a fake clock.
// Events, separated by blanks:
//   F<ms>  processing hands over a frame whose last datagram came at <ms>
//   R<n>   n frames replaced in processing before the scene took them
//   A      a picture arrives in a showing window     H  ... in a hidden one
//   P      the scene graph paints the item           S  the window presents
//   T<ms>  the clock moves to <ms>
class tst_FrameDrawTracker : public QObject {
    Q_OBJECT
private slots:
    void counts_data();
    void counts();
    void latencyIsTakenOnce();
    void latencyKeepsTheNewestWhenFull();
};

void tst_FrameDrawTracker::counts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("formed");
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QList<double>>("latenciesMs"); // median, p99; empty: none measured

    // The clock stands at 108 when the window presents and the datagram came at 100, so the
    // latency is 8 ms. The painting at 104 does not end the measurement. With one sample, median
    // and p99 are the same value.
    QTest::newRow("one frame drawn")
        << "F100 A T104 P T108 S" << 1 << 1 << 0 << QList<double> { 8, 8 };
    QTest::newRow("painted but not yet presented") << "F100 A P" << 1 << 0 << 0 << QList<double> {};
    QTest::newRow("arrived, scene still busy") << "F100 A" << 1 << 0 << 0 << QList<double> {};
    // The second arrival pushes out the unpainted frame of 100, which counts as skipped and leaves
    // no latency. The survivor gives 170 - 150 = 20 ms.
    QTest::newRow("scene busy: the earlier frame is replaced in the item")
        << "F100 A T150 F150 A T160 P T170 S" << 2 << 1 << 1 << QList<double> { 20, 20 };
    // The three replaced frames never reach the scene but still count as formed, so 3 + 1 = 4
    // formed and 3 skipped.
    QTest::newRow("replaced in processing")
        << "R3 F100 A T105 P S" << 4 << 1 << 3 << QList<double> { 5, 5 };
    QTest::newRow("hidden window") << "F100 H P S F200 H" << 2 << 0 << 2 << QList<double> {};
    QTest::newRow("shown again after hiding")
        << "F100 H T210 F200 A P S" << 2 << 1 << 1 << QList<double> { 10, 10 };
    // The second A has no F before it, so it is a picture but not a new frame. It takes the place
    // of the waiting frame, and what is painted and presented afterwards counts as no drawn frame.
    QTest::newRow("a redraw replaces an undrawn frame")
        << "F100 A A P S" << 1 << 0 << 1 << QList<double> {};
    QTest::newRow("a redraw after the frame was painted leaves it drawn")
        << "F100 A T103 P A P T106 S" << 1 << 1 << 0 << QList<double> { 6, 6 };
    QTest::newRow("repaint without a new picture counts nothing")
        << "F100 A T101 P S P S P S" << 1 << 1 << 0 << QList<double> { 1, 1 };
    // The second frame is handed over and painted before the first one's presentation is reported,
    // yet both must count as drawn. The second gives 109 - 102 = 7 ms; timing the first at S as
    // well would give 9.
    QTest::newRow("next sync before the presentation is told")
        << "F100 A T102 P F102 A T104 P T109 S" << 2 << 2 << 0 << QList<double> { 7, 7 };
    QTest::newRow("frame announced, never delivered, then another")
        << "F100 F200 A P T205 S" << 2 << 1 << 1 << QList<double> { 5, 5 };
    QTest::newRow("unknown arrival time: drawn, no latency")
        << "F0 A P S" << 1 << 1 << 0 << QList<double> {};
    // The frame announced by F0 is skipped once F1 follows it. The others take 4 - 1 = 3, 13 - 10
    // = 3 and 28 - 20 = 8 ms, so the median is 3 and the p99 is 8.
    QTest::newRow("steady stream after a frame that never came")
        << "F0 T1 F1 A T3 P T4 S T10 F10 A T12 P T13 S T20 F20 A T22 P T28 S" << 4 << 3 << 1
        << QList<double> { 3, 8 };
}

void tst_FrameDrawTracker::counts()
{
    QFETCH(QString, script);
    QFETCH(int, formed);
    QFETCH(int, drawn);
    QFETCH(int, skipped);
    QFETCH(QList<double>, latenciesMs);

    // The tracker's clock reads this variable by reference, so it must be declared before the
    // tracker and outlive it.
    int64_t nowNs = 0;
    FrameDrawTracker tracker([&nowNs] { return nowNs; });
    const auto ns = [](const QString &ms) { return int64_t(ms.toLongLong()) * 1000000; };
    // Skipping empty parts keeps event.at(0) valid when a script holds doubled blanks.
    for (const QString &event : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString arg = event.mid(1);
        switch (event.at(0).toLatin1()) {
        case 'F':
            tracker.nextPictureIsFrame(ns(arg));
            break;
        case 'R':
            tracker.framesReplacedBeforeScene(arg.toULongLong());
            break;
        case 'A':
            tracker.pictureArrived(true);
            break;
        case 'H':
            tracker.pictureArrived(false);
            break;
        case 'P':
            tracker.picturePainted();
            break;
        case 'S':
            tracker.frameSwapped();
            break;
        case 'T':
            nowNs = ns(arg);
            break;
        default:
            QFAIL(qPrintable(QStringLiteral("unknown event ") + event));
        }
    }
    // The counters are unsigned. If drawn and skipped together ever exceeded formed, the
    // difference checked below would wrap to a huge number and fail as well.
    QCOMPARE(tracker.formed(), uint64_t(formed));
    QCOMPARE(tracker.drawn(), uint64_t(drawn));
    QCOMPARE(tracker.skipped(), uint64_t(skipped));
    // At most one frame is ever on its way.
    QVERIFY(tracker.formed() - tracker.drawn() - tracker.skipped() <= 1);

    const FrameDrawTracker::Latency latency = tracker.takeLatency();
    if (latenciesMs.isEmpty()) {
        QCOMPARE(latency.count, std::size_t(0));
    } else {
        QVERIFY(latency.count > 0);
        QCOMPARE(latency.medianMs, latenciesMs.at(0));
        QCOMPARE(latency.p99Ms, latenciesMs.at(1));
    }
}

void tst_FrameDrawTracker::latencyIsTakenOnce()
{
    int64_t nowNs = 0;
    FrameDrawTracker tracker([&nowNs] { return nowNs; });
    // Counting starts at 1 because an arrival time of 0 means unknown and would yield no latency.
    for (int i = 1; i <= 100; ++i) {
        tracker.nextPictureIsFrame(int64_t(i) * 1000000000);
        tracker.pictureArrived(true);
        tracker.picturePainted();
        // Latencies of 1 .. 100 ms.
        nowNs = int64_t(i) * 1000000000 + int64_t(i) * 1000000;
        tracker.frameSwapped();
    }
    const auto first = tracker.takeLatency();
    QCOMPARE(first.count, std::size_t(100));
    // With the even count of 100 samples the median is the upper of the two middle values, 51
    // rather than 50.5. The p99 is the 99th value in order, not the largest.
    QCOMPARE(first.medianMs, 51.0);
    QCOMPARE(first.p99Ms, 99.0);
    QCOMPARE(tracker.takeLatency().count, std::size_t(0));
    QCOMPARE(tracker.drawn(), uint64_t(100));
}

void tst_FrameDrawTracker::latencyKeepsTheNewestWhenFull()
{
    int64_t nowNs = 0;
    FrameDrawTracker tracker([&nowNs] { return nowNs; });
    const auto draw = [&](int64_t latencyMs) {
        // The clock advances before the hand-over, so even the first frame has an arrival time
        // other than 0.
        nowNs += 1000000000;
        tracker.nextPictureIsFrame(nowNs);
        tracker.pictureArrived(true);
        tracker.picturePainted();
        nowNs += latencyMs * 1000000;
        tracker.frameSwapped();
    };
    // A long stretch of slow frames, then a full store of fast ones.
    for (std::size_t i = 0; i < FrameDrawTracker::kLatencyCapacity; ++i)
        draw(50);
    for (std::size_t i = 0; i < FrameDrawTracker::kLatencyCapacity; ++i)
        draw(2);
    const auto latency = tracker.takeLatency();
    // The second loop draws exactly as many frames as the store holds, so no 50 ms value may be
    // left. A store that stopped accepting values when full would report a p99 of 50.
    QCOMPARE(latency.count, FrameDrawTracker::kLatencyCapacity);
    QCOMPARE(latency.p99Ms, 2.0);
}

QTEST_GUILESS_MAIN(tst_FrameDrawTracker)
#include "tst_FrameDrawTracker.moc"
