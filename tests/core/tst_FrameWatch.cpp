/*
 * Checks when the absence of frames from a started head is reported, and what the hub holds before
 * a first frame. The limit and the silence rule are tested with plain numbers for time. The watch
 * itself is tested against a real hub and real waiting, since its state changes while the event
 * loop runs. Records go in through recordShown, and the results are read back from the hub. The
 * last test applies stored settings to a hub and checks the fallback values.
 */
#include "core/BeforeFirstFrame.h"
#include "core/FrameSilence.h"
#include "core/FrameWatch.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "core/SonarStatusText.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

// The frame watch: when a started head counts as silent, what counts as a
// frame, and the values the hub shows before the first one.
class tst_FrameWatch : public QObject {
    Q_OBJECT
private slots:
    void limit_data();
    void limit();
    void silence_data();
    void silence();
    void noDataWhileStartedAndConnected_data();
    void noDataWhileStartedAndConnected();
    void redrawsAreNoFrames();
    void beforeFirstFrame_data();
    void beforeFirstFrame();
};

namespace {

// The serial changes the time as well, so two records with different serials differ in both. The
// default cycle of 0.1 gives three cycles of 300 ms, which leaves the one-second minimum in force.
KtForwardSDK::packageInfo frame(uint32_t serial, float workCycle = 0.1f)
{
    KtForwardSDK::packageInfo record {};
    record.packNumPerFrame = 4;
    record.frameSerialNum = serial;
    record.utcTime = 1700000000000ull + serial * 100;
    record.workCycle = workCycle;
    return record;
}

} // namespace

void tst_FrameWatch::limit_data()
{
    QTest::addColumn<double>("cycle");
    QTest::addColumn<qint64>("limit");
    // A cycle that is zero, negative or not finite cannot be multiplied into a usable limit, so
    // the minimum of 1000 ms applies.
    QTest::newRow("unknown") << 0.0 << qint64(1000);
    QTest::newRow("negative") << -1.0 << qint64(1000);
    QTest::newRow("not a number") << std::nan("") << qint64(1000);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(1000);
    QTest::newRow("fast head: the second holds") << 0.1 << qint64(1000);
    // Three cycles are 999 ms, still below the minimum. At 0.5 three cycles exceed it and give
    // 1500 ms.
    QTest::newRow("three cycles just under a second") << 0.333 << qint64(1000);
    QTest::newRow("half a second") << 0.5 << qint64(1500);
    QTest::newRow("slow head") << 2.0 << qint64(6000);
}

void tst_FrameWatch::limit()
{
    QFETCH(double, cycle);
    QFETCH(qint64, limit);
    QCOMPARE(FrameSilence::limitMs(cycle), limit);
}

void tst_FrameWatch::silence_data()
{
    // Events: "a<t>" arm, "d" disarm, "f<t>:<cycle>" frame; then asked at `at`.
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<bool>("silent");
    QTest::newRow("never armed") << QStringList {} << qint64(100000) << false;
    // The limit itself still counts as quiet time that is allowed. Silence begins one millisecond
    // later, as the next row shows.
    QTest::newRow("armed, a second passes") << QStringList { "a0" } << qint64(1000) << false;
    QTest::newRow("armed, just over a second") << QStringList { "a0" } << qint64(1001) << true;
    QTest::newRow("a frame restarts the count")
        << QStringList { "a0", "f900:0.1" } << qint64(1800) << false;
    QTest::newRow("its cycle sets the limit")
        << QStringList { "a0", "f900:0.5" } << qint64(2400) << false;
    // The frame at 900 brings a cycle of 0.5 and so a limit of 1500 ms. 900 + 1500 = 2400 is still
    // in time and 2401 is not.
    QTest::newRow("three slow cycles passed")
        << QStringList { "a0", "f900:0.5" } << qint64(2401) << true;
    QTest::newRow("disarmed") << QStringList { "a0", "d" } << qint64(5000) << false;
    // The count still runs from 0, so 1001 is past the limit. Had the second arm restarted it,
    // only 201 ms would have passed.
    QTest::newRow("arming again does not restart")
        << QStringList { "a0", "a800" } << qint64(1001) << true;
    // Only 900 ms have passed since 800. Counting from the first arm would give 1700 and report
    // silence.
    QTest::newRow("re-armed after a disarm counts anew")
        << QStringList { "a0", "d", "a800" } << qint64(1700) << false;
}

void tst_FrameWatch::silence()
{
    QFETCH(QStringList, events);
    QFETCH(qint64, at);
    QFETCH(bool, silent);
    FrameSilence s;
    for (const QString &e : events) {
        if (e.startsWith(QLatin1Char('a'))) {
            s.arm(e.mid(1).toLongLong());
        } else if (e == QLatin1String("d")) {
            s.disarm();
        } else {
            // What is neither an arm nor a disarm is taken as a frame, and it must carry both the
            // time and the cycle with a colon between them.
            const QStringList parts = e.mid(1).split(QLatin1Char(':'));
            s.frame(parts[0].toLongLong(), parts[1].toDouble());
        }
    }
    QCOMPARE(s.isSilent(at), silent);
}

void tst_FrameWatch::noDataWhileStartedAndConnected_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("noData");
    QTest::newRow("started, connected") << true << true << false << true;
    QTest::newRow("not started") << false << true << false << false;
    QTest::newRow("not connected") << true << false << false << false;
    QTest::newRow("a file plays") << true << true << true << false;
}

// No frame for the limit shows "no data"; a frame clears it at once; a stop
// clears it too.
void tst_FrameWatch::noDataWhileStartedAndConnected()
{
    QFETCH(bool, started);
    QFETCH(bool, connected);
    QFETCH(bool, playing);
    QFETCH(bool, noData);
    // The watch works on this hub, so the hub is declared first and destroyed last.
    InformationCenter hub;
    FrameWatch watch(hub);
    if (connected)
        hub.f_setConnectStatusConnected();
    // The hub's status says started in every row. What the rows vary is the flag given to the
    // watch, so the "not started" row shows that the watch goes by its own flag.
    hub.setSonarStatus(SonarStatusText::Started);
    hub.setIsReadingFile(playing);
    watch.setHeadStarted(started);
    watch.recordShown(frame(1));
    QVERIFY(hub.hasFrame());
    QVERIFY(!hub.noData());
    if (!noData) {
        // The wait keeps the event loop running for the minimum limit plus three check intervals,
        // so a wrong report has had time to appear before it is ruled out.
        QTest::qWait(FrameSilence::kMinimumMs + 3 * FrameWatch::kCheckIntervalMs);
        QVERIFY(!hub.noData());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(hub.noData(), 3000);
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("无数据"));
    QCOMPARE(hub.lossText(), QStringLiteral("无数据"));
    // A new serial is needed here, because a repeat of record 1 would be taken for a redraw and
    // would not clear the state.
    watch.recordShown(frame(2));
    QVERIFY(!hub.noData());
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("已启动"));
    QTRY_VERIFY_WITH_TIMEOUT(hub.noData(), 3000);
    watch.setHeadStarted(false);
    QVERIFY(!hub.noData());
    QVERIFY(hub.lossText().isEmpty());
}

// The pipeline re-sends the last record with every redraw, and an empty one
// with the start-up picture: neither is a frame from the head.
void tst_FrameWatch::redrawsAreNoFrames()
{
    InformationCenter hub;
    FrameWatch watch(hub);
    KtForwardSDK::packageInfo startUp {};
    startUp.maxDist = 90.0f;
    watch.recordShown(startUp);
    QVERIFY(!FrameWatch::isFrameRecord(startUp));
    QVERIFY(!hub.hasFrame());
    hub.f_setConnectStatusConnected();
    watch.setHeadStarted(true);
    const KtForwardSDK::packageInfo last = frame(7);
    watch.recordShown(last);
    QVERIFY(hub.hasFrame());
    QElapsedTimer timer;
    timer.start();
    // Redraws keep coming every 50 ms, far inside the limit. If they counted as frames, "no data"
    // would never appear and the loop would end at its 3000 ms bound with the check below failing.
    while (!hub.noData() && timer.elapsed() < 3000) {
        watch.recordShown(last);
        watch.recordShown(startUp);
        QTest::qWait(50);
    }
    QVERIFY(hub.noData());
    QVERIFY(timer.elapsed() >= FrameSilence::kMinimumMs);
}

void tst_FrameWatch::beforeFirstFrame_data()
{
    QTest::addColumn<double>("storedGamma");
    QTest::addColumn<int>("storedBrightness");
    QTest::addColumn<int>("base");
    QTest::addColumn<float>("gamma");
    QTest::addColumn<int>("brightness");
    QTest::newRow("nothing stored: defaults") << 0.0 << 0 << 16 << 1.0f << 16;
    QTest::newRow("nothing stored, another base") << 0.0 << 0 << 24 << 1.0f << 24;
    QTest::newRow("restored values") << 0.8 << 30 << 16 << 0.8f << 30;
    // A stored gamma must be above 0.1 to be used, so 0.1 itself gives the default 1.0. The
    // brightness of 5 is judged separately and kept.
    QTest::newRow("gamma at the restore's threshold") << 0.1 << 5 << 16 << 1.0f << 5;
}

// Before a frame the sliders show what the station restores, not zeros.
void tst_FrameWatch::beforeFirstFrame()
{
    QFETCH(double, storedGamma);
    QFETCH(int, storedBrightness);
    QFETCH(int, base);
    QFETCH(float, gamma);
    QFETCH(int, brightness);
    QTemporaryDir dir;
    // The settings object is made while a temporary directory is current. The old directory is put
    // back before the first check, because a failing check returns at once and would leave the
    // process in the temporary one.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    IniInfo ini;
    ini.setGamma(storedGamma);
    ini.setBrightness(storedBrightness);
    InformationCenter hub;
    hub.setBrightnessBase(base);
    // The flag is raised first so that the check can tell a reset by apply from a hub that never
    // had a frame.
    hub.setHasFrame(true);
    BeforeFirstFrame::apply(hub, ini);
    QDir::setCurrent(previous);
    QVERIFY(!hub.hasFrame());
    QCOMPARE(hub.gamma(), gamma);
    QCOMPARE(int(hub.brightness()), brightness);
}

QTEST_GUILESS_MAIN(tst_FrameWatch)
#include "tst_FrameWatch.moc"
