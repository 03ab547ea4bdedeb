/*
 * Table-driven checks of two parts of navigation input. The first feeds timed values into a
 * NavSourceChoice and asks which origin it uses for a quantity at a given moment, and how fresh
 * that origin is. The second parses source texts such as "nmea-udp:10110" into a NavSourceAddress,
 * compares the fields and the canonical text, and makes sure that malformed texts are refused with
 * a message. Times are plain numbers passed in by the rows, so no test has to wait for a value to
 * grow old.
 */
#include "nav/NavSourceAddress.h"
#include "nav/NavSourceChoice.h"

#include <QTest>

using Choice = NavSourceChoice;
using Origin = NavSourceChoice::Origin;
using Freshness = NavSourceChoice::Freshness;
using Quantity = NavSourceChoice::Quantity;

namespace {

// One value arriving: quantity, origin, time.
struct Value {
    Quantity quantity;
    Origin origin;
    // In milliseconds on the same scale as the nowMs column; only the difference between the two
    // decides the freshness.
    int64_t atMs;
};

} // namespace

// Needed before these types can serve as columns and be fetched again. The macro must stand at
// global scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(std::vector<Value>)
Q_DECLARE_METATYPE(Origin)
Q_DECLARE_METATYPE(Freshness)
Q_DECLARE_METATYPE(Quantity)
Q_DECLARE_METATYPE(NavSourceAddress::Kind)

class tst_NavSourceChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void names();
    void specParses_data();
    void specParses();
    void specRefused_data();
    void specRefused();
};

// A row gives the values in order of arrival, the origin chosen by hand, the quantity and time
// asked about, and the expected answer. In the "chosen" column Origin::None means automatic
// choice: the first live origin in the order head, NMEA, MAVLink.
void tst_NavSourceChoice::choice_data()
{
    QTest::addColumn<std::vector<Value>>("values");
    QTest::addColumn<Origin>("chosen");
    QTest::addColumn<Quantity>("quantity");
    QTest::addColumn<int>("nowMs");
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<Freshness>("freshness");

    const auto P = Quantity::Position;
    const auto H = Quantity::Heading;
    const auto A = Quantity::Attitude;
    QTest::newRow("nothing yet") << std::vector<Value> {} << Origin::None << P << 0 << Origin::None
                                 << Freshness::None;
    // Together with the next row this pins the limit: an age of 4000 - 1000 = 3000 ms is still
    // live, 3001 ms is stale.
    QTest::newRow("head only, live")
        << std::vector<Value> { { P, Origin::Head, 1000 } } << Origin::None << P << 4000
        << Origin::Head << Freshness::Live;
    QTest::newRow("head only, stale after 3 s")
        << std::vector<Value> { { P, Origin::Head, 1000 } } << Origin::None << P << 4001
        << Origin::Head << Freshness::Stale;
    QTest::newRow("head before NMEA")
        << std::vector<Value> { { P, Origin::Head, 1000 }, { P, Origin::Nmea, 900 } }
        << Origin::None << P << 1500 << Origin::Head << Freshness::Live;
    // MAVLink arrives first and both times are equal, so neither arrival order nor age can explain
    // the result, only the rank of the origins.
    QTest::newRow("head before MAVLink")
        << std::vector<Value> { { H, Origin::Mavlink, 1000 }, { H, Origin::Head, 1000 } }
        << Origin::None << H << 1000 << Origin::Head << Freshness::Live;
    QTest::newRow("NMEA before MAVLink")
        << std::vector<Value> { { H, Origin::Mavlink, 1000 }, { H, Origin::Nmea, 1000 } }
        << Origin::None << H << 1000 << Origin::Nmea << Freshness::Live;
    // At 5000 the head value is 4000 ms old and the NMEA value 500 ms, so the live one wins over
    // the higher rank.
    QTest::newRow("head stale, NMEA live: NMEA")
        << std::vector<Value> { { P, Origin::Head, 1000 }, { P, Origin::Nmea, 4500 } }
        << Origin::None << P << 5000 << Origin::Nmea << Freshness::Live;
    QTest::newRow("head and NMEA stale, MAVLink live: MAVLink") << std::vector<Value> {
        { A, Origin::Head, 1000 }, { A, Origin::Nmea, 1000 }, { A, Origin::Mavlink, 4500 }
    } << Origin::None << A << 5000 << Origin::Mavlink << Freshness::Live;
    // At 9000 the ages are 7000 and 8000 ms. With nothing live there is still an answer, marked as
    // stale, rather than none.
    QTest::newRow("all stale: the last heard")
        << std::vector<Value> { { P, Origin::Head, 2000 }, { P, Origin::Nmea, 1000 } }
        << Origin::None << P << 9000 << Origin::Head << Freshness::Stale;
    // A position from NMEA says nothing about attitude: each quantity keeps its own record of what
    // was heard.
    QTest::newRow("quantities apart")
        << std::vector<Value> { { P, Origin::Nmea, 1000 } } << Origin::None << A << 1000
        << Origin::None << Freshness::None;
    QTest::newRow("chosen NMEA over live head")
        << std::vector<Value> { { P, Origin::Head, 1000 }, { P, Origin::Nmea, 1000 } }
        << Origin::Nmea << P << 2000 << Origin::Nmea << Freshness::Live;
    // A choice made by hand is not given up for a fresher origin. MAVLink is 7000 ms old and is
    // reported as stale although NMEA has just arrived.
    QTest::newRow("chosen MAVLink stale, NMEA live: stays MAVLink")
        << std::vector<Value> { { A, Origin::Mavlink, 1000 }, { A, Origin::Nmea, 8000 } }
        << Origin::Mavlink << A << 8000 << Origin::Mavlink << Freshness::Stale;
    // The chosen origin is named even though it has sent nothing; only the freshness tells that
    // there is no value, and the live head does not step in.
    QTest::newRow("chosen NMEA never heard")
        << std::vector<Value> { { H, Origin::Head, 1000 } } << Origin::Nmea << H << 1000
        << Origin::Nmea << Freshness::None;
    QTest::newRow("a value again makes it live")
        << std::vector<Value> { { H, Origin::Head, 1000 }, { H, Origin::Head, 9000 } }
        << Origin::None << H << 10000 << Origin::Head << Freshness::Live;
}

void tst_NavSourceChoice::choice()
{
    QFETCH(std::vector<Value>, values);
    QFETCH(Origin, chosen);
    QFETCH(Quantity, quantity);
    QFETCH(int, nowMs);
    QFETCH(Origin, origin);
    QFETCH(Freshness, freshness);
    NavSourceChoice choice;
    // Set before the values are noted, so the rows also show that arriving values do not displace
    // the choice.
    choice.choose(quantity, chosen);
    for (const Value &v : values)
        choice.noteValue(v.quantity, v.origin, v.atMs);
    const NavSourceChoice::State state = choice.state(quantity, nowMs);
    QCOMPARE(state.origin, origin);
    QCOMPARE(state.freshness, freshness);
    // Back on automatic, a chosen origin gives way again.
    choice.choose(quantity, Origin::None);
    QCOMPARE(choice.chosen(quantity), Origin::None);
}

// Both enums have a None and both give "none". The comparison is exact, so the letter case of the
// names counts.
void tst_NavSourceChoice::names()
{
    QCOMPARE(Choice::originName(Origin::Head), QStringLiteral("head"));
    QCOMPARE(Choice::originName(Origin::Nmea), QStringLiteral("NMEA"));
    QCOMPARE(Choice::originName(Origin::Mavlink), QStringLiteral("MAVLink"));
    QCOMPARE(Choice::originName(Origin::None), QStringLiteral("none"));
    QCOMPARE(Choice::freshnessName(Freshness::Live), QStringLiteral("live"));
    QCOMPARE(Choice::freshnessName(Freshness::Stale), QStringLiteral("stale"));
    QCOMPARE(Choice::freshnessName(Freshness::None), QStringLiteral("none"));
}

// Fields that a kind does not use are still checked: host and device are empty, port is 0 for
// serial, and baud is 4800 even for network sources. Plain literals in a row become QString and so
// match the QString columns.
void tst_NavSourceChoice::specParses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<NavSourceAddress::Kind>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("canonical");
    using K = NavSourceAddress::Kind;
    QTest::newRow("nmea udp") << "nmea-udp:10110" << K::NmeaUdp << "" << 10110 << "" << 4800
                              << "nmea-udp:10110";
    QTest::newRow("mavlink udp") << "mavlink-udp:14550" << K::MavlinkUdp << "" << 14550 << ""
                                 << 4800 << "mavlink-udp:14550";
    // This row and the next cover both ends of the port range; 0 and 65536 are in the refused
    // table.
    QTest::newRow("port 1") << "nmea-udp:1" << K::NmeaUdp << "" << 1 << "" << 4800 << "nmea-udp:1";
    QTest::newRow("port 65535") << "mavlink-udp:65535" << K::MavlinkUdp << "" << 65535 << "" << 4800
                                << "mavlink-udp:65535";
    QTest::newRow("tcp name") << "nmea-tcp:gnss.local:10110" << K::NmeaTcp << "gnss.local" << 10110
                              << "" << 4800 << "nmea-tcp:gnss.local:10110";
    QTest::newRow("tcp ipv4") << "nmea-tcp:192.168.1.20:2000" << K::NmeaTcp << "192.168.1.20"
                              << 2000 << "" << 4800 << "nmea-tcp:192.168.1.20:2000";
    // The brackets stay part of the host, so the canonical text can be put together and parsed
    // again without special care.
    QTest::newRow("tcp ipv6") << "nmea-tcp:[fe80::1]:10110" << K::NmeaTcp << "[fe80::1]" << 10110
                              << "" << 4800 << "nmea-tcp:[fe80::1]:10110";
    // Without a rate 4800 is used, and the canonical text spells it out, so here it differs from
    // the input.
    QTest::newRow("serial default rate")
        << "nmea-serial:/dev/ttyUSB0" << K::NmeaSerial << "" << 0 << "/dev/ttyUSB0" << 4800
        << "nmea-serial:/dev/ttyUSB0:4800";
    QTest::newRow("serial 115200")
        << "nmea-serial:/dev/serial/by-id/usb-GNSS_1.0-port0:115200" << K::NmeaSerial << "" << 0
        << "/dev/serial/by-id/usb-GNSS_1.0-port0" << 115200
        << "nmea-serial:/dev/serial/by-id/usb-GNSS_1.0-port0:115200";
}

void tst_NavSourceChoice::specParses()
{
    QFETCH(QString, text);
    QFETCH(NavSourceAddress::Kind, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(int, baud);
    QFETCH(QString, canonical);
    QString error;
    const auto address = NavSourceAddress::parse(text, &error);
    // Returns from the test on failure, so the lines below dereference only an address that was
    // parsed.
    QVERIFY2(address, qPrintable(error));
    QCOMPARE(address->kind, kind);
    QCOMPARE(address->host, host);
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(int(address->port), port);
    QCOMPARE(address->device, device);
    QCOMPARE(address->baud, baud);
    QCOMPARE(address->toString(), canonical);
    // The canonical text must lead back to an equal address; otherwise a source would change when
    // its text is stored and read again.
    QVERIFY(NavSourceAddress::parse(address->toString()) == *address);
}

// Most rows differ from an accepted text in one detail, so that a row points to the rule it tests.
void tst_NavSourceChoice::specRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("no type") << "10110";
    QTest::newRow("unknown type") << "nmea-usb:10110";
    QTest::newRow("mavlink tcp") << "mavlink-tcp:host:5760";
    QTest::newRow("port 0") << "nmea-udp:0";
    QTest::newRow("port 65536") << "nmea-udp:65536";
    // This row and the next two are spellings that a lenient number conversion could let through;
    // a port has to be plain decimal digits.
    QTest::newRow("port sign") << "nmea-udp:+10110";
    QTest::newRow("port spaces") << "nmea-udp: 10110";
    QTest::newRow("port hex") << "mavlink-udp:0x3a";
    QTest::newRow("port empty") << "mavlink-udp:";
    QTest::newRow("tcp without port") << "nmea-tcp:host";
    QTest::newRow("tcp empty host") << "nmea-tcp::10110";
    QTest::newRow("tcp host with space") << "nmea-tcp:my host:10110";
    QTest::newRow("tcp host with slash") << "nmea-tcp:host/x:10110";
    // Without brackets the last group could belong to the address or be the port, so the text is
    // refused rather than guessed at.
    QTest::newRow("tcp ipv6 without brackets") << "nmea-tcp:fe80::1:10110";
    QTest::newRow("tcp host option-like") << "nmea-tcp:-oProxy:10110";
    QTest::newRow("serial not under dev") << "nmea-serial:/etc/passwd";
    QTest::newRow("serial relative") << "nmea-serial:ttyUSB0";
    // It does begin with /dev/, so checking the prefix alone would not be enough.
    QTest::newRow("serial climbing out") << "nmea-serial:/dev/../etc/shadow";
    QTest::newRow("serial odd rate") << "nmea-serial:/dev/ttyUSB0:4801";
    // A rate that is not a number refuses the whole text; it does not fall back to 4800.
    QTest::newRow("serial rate text") << "nmea-serial:/dev/ttyUSB0:fast";
    QTest::newRow("serial dev only") << "nmea-serial:/dev/";
    QTest::newRow("serial with space") << "nmea-serial:/dev/tty USB0";
}

// Besides the refusal a message is required, since NavSourceList shows parse errors for a line of
// sources.
void tst_NavSourceChoice::specRefused()
{
    QFETCH(QString, text);
    QString error;
    QVERIFY(!NavSourceAddress::parse(text, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_APPLESS_MAIN(tst_NavSourceChoice)
#include "tst_NavSourceChoice.moc"
