/*
 * Replays scripted changes and timer expiries on a RateGate and compares its answers. Each event
 * carries its own time in milliseconds, so no row has to wait for a real clock or timer.
 */
#include "core/RateGate.h"

#include <QTest>

// A script of events on a 200 ms gate: "o<ms>" a change at <ms>, "t<ms>" the
// timer running out at <ms>. Each change gives "now", "in<ms>" (timer
// started) or "-" (held for the timer already running).
class tst_RateGate : public QObject {
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
};

void tst_RateGate::decisions_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first change at once") << "o0"
                                          << "now";
    QTest::newRow("first change late in the clock") << "o5000"
                                                    << "now";
    // Published at 1000, so the next may go out at 1200: the change at 1010 starts a timer for
    // 1200 - 1010 = 190 ms, and the later two wait for it.
    QTest::newRow("burst: first now, the rest held for one timer") << "o1000 o1010 o1020 o1199"
                                                                   << "now in190 - -";
    // The timer at 200 counts as a publication, so the change at 210 waits until 400, which is 190
    // ms.
    QTest::newRow("the timer publishes, the next change waits a full interval")
        << "o0 o50 t200 o210"
        << "now in150 in190";
    QTest::newRow("quiet for an interval: at once again") << "o0 o50 t200 o400"
                                                          << "now in150 now";
    QTest::newRow("exactly one interval later") << "o0 o200"
                                                << "now now";
    QTest::newRow("50 frames/s for half a second")
        << "o0 o20 o40 t200 o200 o220 t400 o400 o420 o440"
        << "now in180 - in200 - in200 - -";
}

void tst_RateGate::decisions()
{
    QFETCH(QString, script);
    QFETCH(QString, expected);
    RateGate gate(200);
    QStringList got;
    for (const QString &event : script.split(QLatin1Char(' '))) {
        const qint64 ms = event.mid(1).toLongLong();
        if (event.startsWith(QLatin1Char('t'))) {
            gate.timerFired(ms);
            // A timer event adds no word, so the expected text has one word per change only.
            continue;
        }
        const RateGate::Decision d = gate.offer(ms);
        // The two answers exclude each other; a negative scheduleInMs means that no timer is to be
        // started.
        QVERIFY(!(d.publishNow && d.scheduleInMs >= 0));
        got << (d.publishNow          ? QStringLiteral("now")
                : d.scheduleInMs >= 0 ? QStringLiteral("in%1").arg(d.scheduleInMs)
                                      : QStringLiteral("-"));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
}

QTEST_GUILESS_MAIN(tst_RateGate)
#include "tst_RateGate.moc"
