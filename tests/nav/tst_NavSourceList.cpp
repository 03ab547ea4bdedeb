/*
 * Checks how one line of comma-separated navigation sources is parsed, applied to a NavControl and
 * kept in QSettings. The parsing rows look at the result alone; the other tests go through a
 * NavSourceList and compare its text, the running sources and the stored list with each other. A
 * line is taken or refused as a whole, whereas a stored list is read entry by entry. The tests
 * share one settings store, redirected to a temporary directory and cleared before each run.
 */
#include "nav/NavControl.h"
#include "nav/NavSourceList.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

// The panel's line of navigation sources: judged by the command line's
// rule, applied to the receivers at once, and kept.
class tst_NavSourceList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void parse_data();
    void parse();
    void applyReadsAndKeeps();
    void refusedLineChangesNothing();
    void damagedStoreIsPassedOver();

private:
    QTemporaryDir m_settingsDir;
};

// The names must be set before the first QSettings() is built, because the default constructor
// takes its location from them. It also uses the native format and user scope, hence those two in
// setPath(), which affects only objects created later.
void tst_NavSourceList::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("tst_NavSourceList"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_NavSourceList"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void tst_NavSourceList::init()
{
    // Without this, sources stored by one test would still be there for the next.
    QSettings().clear();
}

void tst_NavSourceList::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("sources"); // canonical texts; empty with an error
    QTest::addColumn<QString>("errorPart");

    QTest::newRow("two") << "nmea-udp:10110, mavlink-udp:14550"
                         << QStringList { "nmea-udp:10110", "mavlink-udp:14550" } << "";
    // A blank line is valid and gives an empty list, which is how sources are switched off; it is
    // not an error.
    QTest::newRow("empty line: none") << "  " << QStringList {} << "";
    QTest::newRow("empty entries passed over")
        << ",nmea-serial:/dev/ttyUSB0:9600,," << QStringList { "nmea-serial:/dev/ttyUSB0:9600" }
        << "";
    QTest::newRow("twice is once")
        << "nmea-udp:10110,nmea-udp:10110" << QStringList { "nmea-udp:10110" } << "";
    // The first entry is good, but one bad entry refuses the line, and the message names the entry
    // at fault.
    QTest::newRow("bad port") << "nmea-udp:10110, mavlink-udp:70000" << QStringList {}
                              << "mavlink-udp:70000";
    QTest::newRow("a path outside /dev")
        << "nmea-serial:/etc/passwd" << QStringList {} << "nmea-serial:/etc/passwd";
    QTest::newRow("unknown type") << "gpsd:2947" << QStringList {} << "gpsd:2947";
    QStringList nine;
    // The ports run from 10110 to 10118. They differ so that dropping duplicates cannot bring the
    // nine entries down to the eight allowed.
    for (int i = 0; i < 9; ++i)
        nine << QStringLiteral("nmea-udp:%1").arg(10110 + i);
    QTest::newRow("too many") << nine.join(',') << QStringList {} << "at most 8";
}

void tst_NavSourceList::parse()
{
    QFETCH(QString, line);
    QFETCH(QStringList, sources);
    QFETCH(QString, errorPart);
    QString error;
    const auto parsed = NavSourceList::parse(line, &error);
    // An empty errorPart stands for a line that must parse; this also covers the row with no
    // sources, where the list is empty but present.
    QCOMPARE(parsed.has_value(), errorPart.isEmpty());
    if (!parsed) {
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        return;
    }
    QStringList texts;
    for (const NavSourceAddress &a : *parsed)
        texts << a.toString();
    QCOMPARE(texts, sources);
}

void tst_NavSourceList::applyReadsAndKeeps()
{
    // Two free ports on the loopback.
    quint16 ports[2] = {};
    // Port 0 lets the system pick a free port. The probe is destroyed at the end of each pass,
    // which releases the port for the receiver.
    for (quint16 &port : ports) {
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    const QString first = QStringLiteral("nmea-udp:%1").arg(ports[0]);
    const QString second = QStringLiteral("mavlink-udp:%1").arg(ports[1]);
    // Declared before the list that works on it, so it is destroyed after the list.
    NavControl nav;
    NavSourceList list(nav);
    QSignalSpy changed(&list, &NavSourceList::textChanged);
    QVERIFY(list.apply(first + QStringLiteral(", ") + second));
    // One signal for the whole line, not one for each source.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(list.text(), first + QStringLiteral(", ") + second);
    QCOMPARE(nav.sources().size(), 2);
    QVERIFY(nav.active());
    QCOMPARE(QSettings().value(QStringLiteral("Navigation/sources")).toStringList(),
        QStringList({ first, second }));
    QCOMPARE(NavSourceList::stored().size(), 2);

    // The first dropped: its port is let go, the second reads on.
    QVERIFY(list.apply(second));
    QCOMPARE(list.text(), second);
    QUdpSocket rebind;
    // This bind would fail if the dropped receiver still held the port. No event loop runs in
    // between, so the port must be free as soon as apply() returns.
    QVERIFY(rebind.bind(QHostAddress::AnyIPv4, ports[0]));
    QCOMPARE(NavSourceList::stored().size(), 1);

    // The empty line stops the receivers and also clears the store, so nothing comes back at the
    // next start.
    QVERIFY(list.apply(QString()));
    QVERIFY(nav.sources().isEmpty());
    QVERIFY(NavSourceList::stored().isEmpty());
}

void tst_NavSourceList::refusedLineChangesNothing()
{
    NavControl nav;
    NavSourceList list(nav);
    // The test starts no server on this port, so apply() must succeed without waiting for a
    // connection.
    QVERIFY(list.apply(QStringLiteral("nmea-tcp:127.0.0.1:10110")));
    // problem() judges a line without applying it, and must agree with what apply() does next.
    QVERIFY(!list.problem(QStringLiteral("nmea-tcp:127.0.0.1:0")).isEmpty());
    QVERIFY(!list.apply(QStringLiteral("nmea-tcp:127.0.0.1:0")));
    QCOMPARE(list.text(), QStringLiteral("nmea-tcp:127.0.0.1:10110"));
    QCOMPARE(QSettings().value(QStringLiteral("Navigation/sources")).toStringList(),
        QStringList { QStringLiteral("nmea-tcp:127.0.0.1:10110") });
}

// Of the four entries the relative serial path is refused and the second nmea-udp:10110 is a
// duplicate. The two that remain keep their order, so one damaged entry does not cost the user the
// others.
void tst_NavSourceList::damagedStoreIsPassedOver()
{
    QSettings().setValue(QStringLiteral("Navigation/sources"),
        QStringList { "nmea-udp:10110", "nmea-serial:../../etc/shadow", "nmea-udp:10110",
            "mavlink-udp:14550" });
    const auto kept = NavSourceList::stored();
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).toString(), QStringLiteral("nmea-udp:10110"));
    QCOMPARE(kept.at(1).toString(), QStringLiteral("mavlink-udp:14550"));
}

// Provides a QCoreApplication without a GUI, for the sockets that the receivers use.
QTEST_GUILESS_MAIN(tst_NavSourceList)
#include "tst_NavSourceList.moc"
