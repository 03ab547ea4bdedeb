/*
 * Compares fixed inputs with the exact words and numbers expected for the head's state, the
 * recording badge and the data rate. Qt Test calls a test slot once for each row of the slot with
 * the same name plus _data, and QFETCH reads the row's columns by name. The state words are
 * checked by direct calls and again through a hub, whose setters must also emit the change signal.
 * The badge rows use the same time and size formats as the elapsed and size tables, so a change of
 * format touches both. Expected words are in Chinese, which is what shows while no translator is
 * installed.
 */
#include "core/InformationCenter.h"
#include "core/RecordingBadgeText.h"
#include "core/RecordingRate.h"
#include "core/SonarStatusText.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

// The texts of the head's state (footer, status box) and of the recording
// badge.
class tst_StatusTexts : public QObject {
    Q_OBJECT
private slots:
    void statusText_data();
    void statusText();
    void lossOverridesTheState_data();
    void lossOverridesTheState();
    void hubFollowsTheLanguage();
    void elapsed_data();
    void elapsed();
    void size_data();
    void size();
    void badge_data();
    void badge();
    void rateOverTheLastWindow();
};

// Codes 0 to 8 each have their own word. The two neighbours of that range, -1 and 9, must fall
// back to the word of code 0 instead of reading past the known states.
void tst_StatusTexts::statusText_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("not connected") << 0 << "未连接";
    QTest::newRow("connecting") << 1 << "连接中";
    QTest::newRow("connected") << 2 << "已连接";
    QTest::newRow("started") << 3 << "已启动";
    QTest::newRow("stopped") << 4 << "未启动";
    QTest::newRow("transmitting") << 5 << "已发射";
    QTest::newRow("transmitter off") << 6 << "未发射";
    QTest::newRow("passive detection") << 7 << "被动检测";
    QTest::newRow("passive detection stopped") << 8 << "停止被动检测";
    QTest::newRow("unknown, negative") << -1 << "未连接";
    QTest::newRow("unknown, beyond") << 9 << "未连接";
}

void tst_StatusTexts::statusText()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QCOMPARE(SonarStatusText::statusText(status), text);
}

// A lost head wins over missing data, and both win over the state word. The status differs between
// rows to show that it has no say once a loss is set: 2 and 3 both end in the same text.
void tst_StatusTexts::lossOverridesTheState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("noData");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QString>("loss");
    QTest::newRow("transmitting") << 5 << false << false << "已发射"
                                  << "";
    QTest::newRow("transmitting, no data") << 5 << false << true << "无数据"
                                           << "无数据";
    QTest::newRow("lost") << 2 << true << false << "声纳已断开"
                          << "声纳已断开";
    QTest::newRow("lost before no data") << 3 << true << true << "声纳已断开"
                                         << "声纳已断开";
}

void tst_StatusTexts::lossOverridesTheState()
{
    QFETCH(int, status);
    QFETCH(bool, lost);
    QFETCH(bool, noData);
    QFETCH(QString, footer);
    QFETCH(QString, loss);
    QCOMPARE(SonarStatusText::footerText(status, lost, noData), footer);
    QCOMPARE(SonarStatusText::lossText(lost, noData), loss);
    InformationCenter hub;
    // The spy has to exist before the first setter, because the count at the end includes the
    // signal of setSonarStatus.
    QSignalSpy texts(&hub, &InformationCenter::sonarStatusTextChanged);
    hub.setSonarStatus(status);
    hub.setHeadLost(lost);
    hub.setNoData(noData);
    QCOMPARE(hub.sonarStatusText(), footer);
    QCOMPARE(hub.lossText(), loss);
    // One signal for the status and one for each flag that turns true; setting a flag to the false
    // it already has must stay silent. With both flags set the count is 3, although the last
    // setter leaves the footer's words as they were.
    QCOMPARE(texts.count(), 1 + int(lost) + int(noData));
}

// The footer's state used to fall back to the connection state on a switch
// of language; the hub keeps the state and only its words change.
void tst_StatusTexts::hubFollowsTheLanguage()
{
    InformationCenter hub;
    hub.setSonarStatus(SonarStatusText::Transmitting);
    // Connected after the status is set, so the checks below count just the signals that the
    // change of language causes.
    QSignalSpy texts(&hub, &InformationCenter::sonarStatusTextChanged);
    QTranslator english;
    // The translation is read from the resources linked into the test program. Without them load()
    // returns false and the test stops here.
    QVERIFY(english.load(QStringLiteral(":/languages/vela_en_US.qm")));
    QVERIFY(QCoreApplication::installTranslator(&english));
    // No event loop runs between installing the translator and this check, so the hub has to react
    // within the call. The number of signals is left open; one is enough.
    QVERIFY(texts.count() >= 1);
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("Transmitter Enable"));
    // The flags are set while English is active, to show that loss texts are translated too and
    // that a lost head still outranks missing data.
    hub.setNoData(true);
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("No data"));
    hub.setHeadLost(true);
    QCOMPARE(hub.lossText(), QStringLiteral("Sonar lost"));
    // Drops the signals of the two setters above, so that the next count can come from removing
    // the translator alone.
    texts.clear();
    QVERIFY(QCoreApplication::removeTranslator(&english));
    QVERIFY(texts.count() >= 1);
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("声纳已断开"));
    // Clearing both flags uncovers the state set at the start: neither the losses nor the two
    // changes of language have overwritten it.
    hub.setHeadLost(false);
    hub.setNoData(false);
    QCOMPARE(hub.sonarStatusText(), QStringLiteral("已发射"));
}

void tst_StatusTexts::elapsed_data()
{
    // Qt Test insists that a value has exactly its column's type, hence qint64(0) and not 0. Plain
    // string literals are the exception and are turned into a QString.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << qint64(0) << "00:00";
    QTest::newRow("negative") << qint64(-5) << "00:00";
    // Part seconds are cut, not rounded: 59999 ms is 59 whole seconds, and rounding would give
    // 01:00.
    QTest::newRow("just under a minute") << qint64(59999) << "00:59";
    QTest::newRow("a minute and a second") << qint64(61000) << "01:01";
    QTest::newRow("just under an hour") << qint64(3599999) << "59:59";
    // The hours appear from 3600000 ms on and have no leading zero, while minutes and seconds keep
    // two digits.
    QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
    // 37230000 ms is 36000000 for ten hours, 1200000 for twenty minutes and 30000 for thirty
    // seconds.
    QTest::newRow("beyond ten hours") << qint64(37230000) << "10:20:30";
}

void tst_StatusTexts::elapsed()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(RecordingBadgeText::elapsed(ms), text);
}

// Sizes use steps of 1024 with one decimal, except plain bytes, which have none.
void tst_StatusTexts::size_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 B";
    QTest::newRow("one record short of a KiB") << qint64(1023) << "1023 B";
    QTest::newRow("a KiB") << qint64(1024) << "1.0 KiB";
    QTest::newRow("one and a half KiB") << qint64(1536) << "1.5 KiB";
    // 1048575 / 1024 is 1023.999, which one decimal would show as 1024.0 KiB. The unit has to be
    // chosen with this rounding in mind, so the text moves on to 1.0 MiB.
    QTest::newRow("a byte short of a MiB") << qint64(1048575) << "1.0 MiB";
    QTest::newRow("a record") << qint64(5800) << "5.7 KiB";
    QTest::newRow("roll-over size") << qint64(524288000) << "500.0 MiB";
    // The leading qint64 makes the whole product 64 bits wide; 5 GiB does not fit in a 32-bit int.
    QTest::newRow("five GiB") << qint64(5) * 1024 * 1024 * 1024 << "5.0 GiB";
}

void tst_StatusTexts::size()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(RecordingBadgeText::size(bytes), text);
}

// The text grows with what is known. Free space of -1 leaves out the remaining part, and a rate of
// 0 leaves out just the time left; neither counts as low. With both known, the time is free bytes
// divided by rate: 6 GiB at 1 MiB/s is 6144 s, shown as 1:42:24.
void tst_StatusTexts::badge_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<qint64>("totalBytes");
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<double>("bytesPerSecond");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("low");
    const qint64 MiB = 1024 * 1024;
    const qint64 GiB = 1024 * MiB;
    QTest::newRow("free space unknown") << qint64(83000) << qint64(1572864) << qint64(-1) << 1e6
                                        << "● 01:23  1.5 MiB  run_1.DB" << false;
    QTest::newRow("nothing written yet") << qint64(0) << qint64(0) << 3 * GiB << 0.0
                                         << "● 00:00  0 B  run_1.DB  剩余 3.0 GiB" << false;
    // 1 GiB at 1 MiB/s: 1024 s.
    QTest::newRow("hours to go") << qint64(3723000) << 5 * GiB + GiB / 2 << 6 * GiB << double(MiB)
                                 << "● 1:02:03  5.5 GiB  run_1.DB  剩余 6.0 GiB，可录 1:42:24"
                                 << false;
    // This row and the next pin the limit for low: 600 MiB at 1 MiB/s leaves 600 s and is not low,
    // 599 MiB leaves 599 s and is.
    QTest::newRow("just over ten minutes")
        << qint64(1000) << qint64(5800) << 600 * MiB << double(MiB)
        << "● 00:01  5.7 KiB  run_1.DB  剩余 600.0 MiB，可录 10:00" << false;
    QTest::newRow("under ten minutes")
        << qint64(1000) << qint64(5800) << 599 * MiB << double(MiB)
        << "● 00:01  5.7 KiB  run_1.DB  剩余 599.0 MiB，可录 09:59" << true;
    // Zero free bytes is a known value, unlike -1, so the text shows 00:00 and the state is low.
    QTest::newRow("disk full") << qint64(1000) << qint64(5800) << qint64(0) << double(MiB)
                               << "● 00:01  5.7 KiB  run_1.DB  剩余 0 B，可录 00:00" << true;
}

void tst_StatusTexts::badge()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(qint64, totalBytes);
    QFETCH(qint64, freeBytes);
    QFETCH(double, bytesPerSecond);
    QFETCH(QString, text);
    QFETCH(bool, low);
    // The full path goes in, but the expected text holds just the file name.
    QCOMPARE(RecordingBadgeText::text(elapsedMs, totalBytes, QStringLiteral("/data/runs/run_1.DB"),
                 freeBytes, bytesPerSecond),
        text);
    // secondsLeft feeds isLow directly, so its result for an unknown free space or a zero rate
    // must be one that isLow does not take for a short time.
    QCOMPARE(
        RecordingBadgeText::isLow(RecordingBadgeText::secondsLeft(freeBytes, bytesPerSecond)), low);
}

// The rate follows the last half minute: a head that doubles its data
// doubles the rate within it, and a single sample or a span under a second
// gives no rate.
void tst_StatusTexts::rateOverTheLastWindow()
{
    RecordingRate rate(30000);
    QCOMPARE(rate.bytesPerSecond(), 0.0);
    // Two samples 500 ms apart would work out at 1000 bytes a second, but the span is too short to
    // be trusted and the rate stays 0.
    rate.add(0, 0);
    rate.add(500, 500);
    QCOMPARE(rate.bytesPerSecond(), 0.0);
    qint64 bytes = 0;
    // Runs for 60 s, twice the window, so the rate at the end rests on the second half of these
    // samples.
    for (qint64 t = 0; t <= 60000; t += 500) {
        bytes = t; // 1000 bytes a second
        rate.add(t, bytes);
    }
    QCOMPARE(rate.bytesPerSecond(), 1000.0);
    // Sixty steps of 1000 bytes in 30 s give exactly 2000 bytes a second, provided the oldest
    // sample used is the one at 60000. One from 59500 would still count and pull the result down
    // to about 1984.
    for (qint64 t = 60500; t <= 90000; t += 500) {
        bytes += 1000; // 2000 bytes a second
        rate.add(t, bytes);
    }
    QCOMPARE(rate.bytesPerSecond(), 2000.0);
    rate.clear();
    QCOMPARE(rate.bytesPerSecond(), 0.0);
}

// The guiless main creates a QCoreApplication, which installing a translator needs, and no window
// system.
QTEST_GUILESS_MAIN(tst_StatusTexts)
#include "tst_StatusTexts.moc"
