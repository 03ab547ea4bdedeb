/*
 * Drives NavControl and compares the Chinese texts, states and stored settings it gives back. Most
 * tests build inputs with inputAt() or fill a sonar header, hand them over directly and read the
 * result at once, without a network or an event loop. The tests of stored choices change one model
 * and then build a second, which can know the choice only through QSettings. All tests share that
 * store, so it is set up once and emptied before each run. The last test sends a real sentence
 * over UDP and follows it to the same texts.
 */
#include "nav/NavControl.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <cstring>

namespace {

// Turns the source's UTF-8 literals into QString, so the Chinese words, degree signs and prime
// marks compare correctly.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Latitude and longitude are signed degrees, with south and west negative; heading is in degrees
// and speed in metres per second. The payload is only a marker for checking that the raw line is
// passed on: the reading is set directly and does not come from it.
NavInput inputAt(double latitude, double longitude, double heading, double speed)
{
    NavInput input;
    input.line.utcMs = 1766000000000;
    input.line.source = QStringLiteral("nmea-udp:10110");
    input.line.kind = NavSidecarLine::Kind::Nmea;
    input.line.payload = "$GPGGA,...";
    input.reading.position = NavGeodesy::Point { latitude, longitude };
    input.reading.heading = heading;
    input.reading.speed = speed;
    return input;
}

// A GGA sentence with its checksum.
QByteArray gga(const QByteArray &body)
{
    // The checksum is the XOR of the characters between $ and *, written as two uppercase hex
    // digits. Padding keeps a small sum at two digits, so 7 becomes 07.
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

} // namespace

// The window's navigation model fed by hand (inputs and headers as the
// receivers and the pipeline deliver them) and once through a real UDP
// source on the loopback.
class tst_NavControl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void inputsGiveTextsAndTheRawSignal();
    void staleIsSaid();
    void headerFix();
    void sourceChoiceIsKept_data();
    void sourceChoiceIsKept();
    void offsetsFollowTheirRules_data();
    void offsetsFollowTheirRules();
    void offsetsAreKept();
    void damagedStoredOffsetIsZero();
    void formatIsKept();
    void udpSource();

private:
    // Lives as long as the test object, so the directory stays for all tests and is removed with
    // it.
    QTemporaryDir m_settingsDir;
};

void tst_NavControl::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // A QSettings built without arguments finds its place by these two names. Names of the test's
    // own keep init(), which clears everything, away from another program's settings.
    QCoreApplication::setOrganizationName(QStringLiteral("tst_NavControl"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_NavControl"));
    // Has to come before the first QSettings is built, because the path does not affect objects
    // that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void tst_NavControl::init()
{
    // Runs before each test and before each data row. Without it, a source or offset stored by one
    // row would be loaded by the next row's model.
    QSettings().clear();
}

void tst_NavControl::inputsGiveTextsAndTheRawSignal()
{
    NavControl nav;
    QVERIFY(!nav.active());
    QCOMPARE(nav.positionText(), u("位置：无定位"));
    QSignalSpy raw(&nav, &NavControl::navInputs);
    // Two knots in metres per second: 2 * 1852 / 3600 is about 1.029. West is given as a negative
    // longitude.
    const QVector<NavInput> batch { inputAt(30.20575, -122.0946333, 87.34, 2 * 1852.0 / 3600) };
    nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"), batch);
    QCOMPARE(raw.size(), 1);
    QCOMPARE(raw.at(0).at(0).toString(), QStringLiteral("nmea-udp:10110"));
    const auto passed = raw.at(0).at(1).value<QVector<NavInput>>();
    QCOMPARE(passed.size(), 1);
    // The signal carries the input lines unchanged along with the source's name, so a listener
    // gets what was received and not only what was read from it.
    QCOMPARE(passed.at(0).line.payload, QByteArray("$GPGGA,..."));
    QVERIFY(nav.active());
    // 0.20575 degrees times 60 is 12.345 minutes, and 0.0946333 times 60 is 5.678. The sign is
    // shown as the letter W, and minutes below ten get a leading zero.
    QCOMPARE(nav.positionText(), u("位置：30°12.345′N 122°05.678′W"));
    QCOMPARE(nav.headingText(), u("航向：87.3° (NMEA)"));
    QCOMPARE(nav.speedText(), u("航速：2.0 kn"));
    // The input's utcMs is a fixed moment, yet the age is 0 seconds: age counts from when the
    // input was taken, not from the time it carries.
    QCOMPARE(nav.ageText(), u("定位时间：0 秒前"));
    QCOMPARE(nav.positionFreshness(), int(NavSourceChoice::Freshness::Live));
    // The first two entries read live. The third stays at none, as the input holds just position,
    // heading and speed.
    QCOMPARE(nav.stateTexts(), QStringList({ u("实时"), u("实时"), u("无") }));
}

void tst_NavControl::staleIsSaid()
{
    NavControl nav;
    int64_t clock = 0;
    // The clock is replaced before any input is taken, so the input is stamped 0 and the test can
    // jump ahead without waiting.
    nav.state().setClock([&clock] { return clock; });
    nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
        { inputAt(30.20575, 122.0946333, 10, 1) });
    // Created after the input, so it counts only the changes that growing stale brings.
    QSignalSpy texts(&nav, &NavControl::textsChanged);
    // One millisecond past the limit. Moving the clock alone reports nothing; refresh() makes the
    // state compare its ages again.
    clock = NavSourceChoice::kStaleAfterMs + 1;
    nav.state().refresh();
    QVERIFY(texts.size() >= 1);
    // Stale values stay on show with a word in front, instead of being replaced by the text for no
    // fix.
    QCOMPARE(nav.positionText(), u("位置：定位过时 30°12.345′N 122°05.678′E"));
    QCOMPARE(nav.headingText(), u("航向：过时 10.0° (NMEA)"));
    QVERIFY(nav.speedText().startsWith(u("航速：过时 ")));
    QCOMPARE(nav.positionFreshness(), int(NavSourceChoice::Freshness::Stale));
    QCOMPARE(nav.stateTexts().at(0), u("过时"));
}

void tst_NavControl::headerFix()
{
    NavControl nav;
    KtForwardSDK::packageInfo h;
    // All fields start at zero, and a latitude and longitude of zero are taken as no fix, not as a
    // place.
    std::memset(&h, 0, sizeof h);
    nav.takeHeader(h);
    QVERIFY(!nav.active()); // zeros: a head without its own fix
    // Both values are exact in a float, so the minutes come out as 30.000 and 15.000 without a
    // rounding error from the header.
    h.latitude = -33.5f;
    h.longitude = -70.25f;
    h.yaw = 12;
    nav.takeHeader(h);
    QVERIFY(nav.active());
    QCOMPARE(nav.positionText(), u("位置：33°30.000′S 70°15.000′W"));
    QCOMPARE(nav.headingText(), u("航向：12.0° (声纳)"));
}

void tst_NavControl::sourceChoiceIsKept_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("position");

    QTest::newRow("auto takes NMEA")
        << int(NavControl::SourceAuto) << "auto" << u("位置：30°12.345′N 122°05.678′E");
    QTest::newRow("NMEA") << int(NavControl::SourceNmea) << "nmea"
                          << u("位置：30°12.345′N 122°05.678′E");
    // Nothing is taken from the head in this test, so choosing it leaves no position although NMEA
    // input is there. An explicit choice does not fall back to the other source.
    QTest::newRow("the head, which sent nothing")
        << int(NavControl::SourceHead) << "head" << u("位置：无定位");
    QTest::newRow("none") << int(NavControl::SourceNone) << "none" << u("位置：无定位");
}

void tst_NavControl::sourceChoiceIsKept()
{
    QFETCH(int, index);
    QFETCH(QString, word);
    QFETCH(QString, position);
    {
        NavControl nav;
        // Slot 0 is the position's source. The choice is made before the input arrives, and slot 1
        // must stay on auto.
        nav.setSource(0, index);
        nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
            { inputAt(30.20575, 122.0946333, 10, 1) });
        QCOMPARE(nav.positionText(), position);
        QCOMPARE(nav.source(0), index);
        QCOMPARE(nav.source(1), int(NavControl::SourceAuto));
    }
    // The setting holds a word and not the index. The first model is already gone here, so the
    // second can take its choice only from the store.
    QCOMPARE(QSettings().value(QStringLiteral("Navigation/positionSource")).toString(), word);
    NavControl restored;
    QCOMPARE(restored.source(0), index);
}

void tst_NavControl::offsetsFollowTheirRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("forward") << "forward"
                             << "12.5" << true;
    // The limit itself is accepted: -100 passes, while 100.01 is refused.
    QTest::newRow("down, limit") << "down"
                                 << "-100" << true;
    QTest::newRow("starboard, beyond") << "starboard"
                                       << "100.01" << false;
    // 1e1 would be 10 and well in range; it is the notation that is refused.
    QTest::newRow("exponent") << "forward"
                              << "1e1" << false;
    QTest::newRow("empty") << "down"
                           << "" << false;
    QTest::newRow("words") << "forward"
                           << "abc" << false;
    QTest::newRow("heading offset") << "headingOffset"
                                    << "-179.5" << true;
    QTest::newRow("heading offset, beyond") << "headingOffset"
                                            << "190" << false;
}

void tst_NavControl::offsetsFollowTheirRules()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    NavControl nav;
    QCOMPARE(nav.offsetProblem(key, text).isEmpty(), accepted);
    // The message has to name the limit that applies, 100 for the mounting offsets or 180 for the
    // heading.
    if (!accepted)
        QVERIFY(nav.offsetProblem(key, text).contains(QStringLiteral("100"))
            || nav.offsetProblem(key, text).contains(QStringLiteral("180")));
    if (key == QLatin1String("headingOffset")) {
        QCOMPARE(nav.setHeadingOffset(text), accepted);
        // After a refusal the offset still reads 0, the value of a model with empty settings.
        QCOMPARE(nav.headingOffset(), accepted ? text : QStringLiteral("0"));
        return;
    }
    QStringList values { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") };
    // The order is forward, starboard, down. The text under test replaces one of three valid
    // values: forward 12.5 gives 12.5, 2, 3. A refusal can therefore come only from that one.
    values[key == QLatin1String("forward") ? 0 : key == QLatin1String("starboard") ? 1 : 2] = text;
    QCOMPARE(nav.setMounting(values[0], values[1], values[2]), accepted);
    // A refused text applies none of the three.
    QCOMPARE(nav.mounting(),
        accepted ? values
                 : QStringList({ QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0") }));
}

void tst_NavControl::offsetsAreKept()
{
    {
        // The model ends with this block, so the offsets below must come from the settings.
        NavControl nav;
        QVERIFY(nav.setMounting(QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("0")));
        QVERIFY(nav.setHeadingOffset(QStringLiteral("10")));
    }
    NavControl restored;
    QCOMPARE(restored.mounting().at(0), QStringLiteral("100"));
    QCOMPARE(restored.headingOffset(), QStringLiteral("10"));
    // Restored offsets are applied: the head sits 100 m ahead of the
    // antenna, the heading source's 80° turned by 10°.
    const NavGeodesy::Point antenna { 30, 122 };
    NavInput input = inputAt(antenna.latitude, antenna.longitude, 80, 1);
    restored.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"), { input });
    const auto placed = NavGeodesy::between(antenna, *restored.state().position());
    QVERIFY2(std::abs(placed.distance - 100) < 1e-6, qPrintable(QString::number(placed.distance)));
    // The bearing is 80 and not 90: the mounting offset is laid out along the source's own
    // heading, and the heading offset enters only the heading that is shown, 80 + 10 = 90.
    QVERIFY2(std::abs(placed.bearing - 80) < 1e-6, qPrintable(QString::number(placed.bearing)));
    QCOMPARE(restored.headingText(), u("航向：90.0° (NMEA)"));
}

void tst_NavControl::damagedStoredOffsetIsZero()
{
    // Written straight into the store, past the checks of setMounting(). On loading, each value is
    // judged alone: 1e9 becomes 0, the absent starboard is 0, and 2.5 is kept. An unknown source
    // word falls back to auto.
    QSettings().setValue(QStringLiteral("Navigation/forward"), QStringLiteral("1e9"));
    QSettings().setValue(QStringLiteral("Navigation/down"), QStringLiteral("2.5"));
    QSettings().setValue(QStringLiteral("Navigation/positionSource"), QStringLiteral("gps"));
    NavControl nav;
    QCOMPARE(nav.mounting(),
        QStringList({ QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("2.5") }));
    QCOMPARE(nav.source(0), int(NavControl::SourceAuto));
}

void tst_NavControl::formatIsKept()
{
    {
        NavControl nav;
        // Format 1 shows decimal degrees with five places, so 122.0946333 reads 122.09463. It is
        // stored as the word degrees.
        nav.setPositionFormat(1);
        nav.setPositionFormat(7); // unknown: unchanged
        nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
            { inputAt(30.20575, -122.0946333, 10, 1) });
        QCOMPARE(nav.positionText(), u("位置：30.20575°N 122.09463°W"));
    }
    QCOMPARE(QSettings().value(QStringLiteral("Display/positionFormat")).toString(),
        QStringLiteral("degrees"));
    NavControl restored;
    QCOMPARE(restored.positionFormat(), 1);
}

void tst_NavControl::udpSource()
{
    // A free port on the loopback, then the receiver listens on it.
    quint16 port = 0;
    {
        // Port 0 lets the system choose a free port. The probe must be closed by the end of this
        // block, or the receiver could not bind the same port.
        QUdpSocket probe;
        QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
        port = probe.localPort();
    }
    NavControl nav;
    QSignalSpy raw(&nav, &NavControl::navInputs);
    // The dereference requires that parse() accepts the text. Having a source makes the model
    // active before anything has arrived, while the position still reads as no fix.
    nav.useSources({ *NavSourceAddress::parse(QStringLiteral("nmea-udp:%1").arg(port)) });
    QVERIFY(nav.active());
    QCOMPARE(nav.positionText(), u("位置：无定位"));
    QUdpSocket sender;
    // NMEA writes degrees and minutes together: 3012.345 is 30 degrees and 12.345 minutes,
    // 12205.678 is 122 degrees and 5.678 minutes.
    const QByteArray sentence
        = gga("GPGGA,120000.00,3012.345,N,12205.678,W,1,08,0.9,5.0,M,0.0,M,,");
    // The receiver may not be listening yet: send until something arrives.
    QTRY_VERIFY_WITH_TIMEOUT(
        (sender.writeDatagram(sentence, QHostAddress::LocalHost, port), raw.size() > 0), 5000);
    // The sentence may have been sent several times, so only the first signal is looked at.
    QCOMPARE(raw.at(0).at(0).toString(), QStringLiteral("nmea-udp:%1").arg(port));
    // Both sides are trimmed, so the comparison does not depend on whether the line end is kept.
    QCOMPARE(raw.at(0).at(1).value<QVector<NavInput>>().at(0).line.payload.trimmed(),
        sentence.trimmed());
    QCOMPARE(nav.positionText(), u("位置：30°12.345′N 122°05.678′W"));
}

// The UDP test needs a running event loop, so a core application is made, but no window system is
// required.
QTEST_GUILESS_MAIN(tst_NavControl)
#include "tst_NavControl.moc"
