/*
 * Checks how head headers, NMEA sentences and MAVLink messages become a NavReading. Each table
 * pairs one input with an Expect, and compareReading() holds the two against each other field by
 * field, so a value that should be missing fails the test just like a wrong one. NMEA text passes
 * through NmeaParser first, while headers and MAVLink messages are filled in directly. Much of the
 * tables is about units, wrapping of angles and values that stand for "unknown".
 */
#include "nav/NavReadingFrom.h"
#include "nav/NmeaParser.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Expected values; NaN is "not set".
struct Expect {
    // A row sets only what it expects. A field left at NaN is not ignored: the reading must not
    // have it.
    double latitude = kNaN, longitude = kNaN, altitude = kNaN, heading = kNaN;
    double pitch = kNaN, roll = kNaN, speed = kNaN, course = kNaN;
    int quality = -1; // NavReading::FixQuality, -1 none
    // Left null where no input name is expected, as in the head's rows, which have a heading but
    // no name for its input.
    const char *input = nullptr; // the heading's input
};

// The tolerance is absolute and does not wrap: a heading of 359.9999999 would not match 0. A
// failed check leaves only this function, so the remaining fields are still compared and reported.
void compareOptional(const std::optional<double> &got, double want, const char *what)
{
    // NaN is unequal even to itself, so it takes isnan() to find it.
    if (std::isnan(want)) {
        QVERIFY2(!got, what);
        return;
    }
    QVERIFY2(got, what);
    QVERIFY2(std::abs(*got - want) < 1e-6,
        qPrintable(
            QStringLiteral("%1: %2, expected %3").arg(what).arg(*got, 0, 'g', 12).arg(want)));
}

// Position and attitude each hold two values under one optional. They are unfolded here, so a
// missing position shows up as both latitude and longitude missing.
void compareReading(const NavReading &r, const Expect &e)
{
    compareOptional(
        r.position ? std::optional(r.position->latitude) : std::nullopt, e.latitude, "latitude");
    compareOptional(
        r.position ? std::optional(r.position->longitude) : std::nullopt, e.longitude, "longitude");
    compareOptional(r.altitude, e.altitude, "altitude");
    compareOptional(r.heading, e.heading, "heading");
    compareOptional(r.attitude ? std::optional(r.attitude->pitch) : std::nullopt, e.pitch, "pitch");
    compareOptional(r.attitude ? std::optional(r.attitude->roll) : std::nullopt, e.roll, "roll");
    compareOptional(r.speed, e.speed, "speed");
    compareOptional(r.course, e.course, "course");
    QCOMPARE(r.fixQuality ? int(*r.fixQuality) : -1, e.quality);
    QCOMPARE(QByteArray(r.headingInput), QByteArray(e.input));
}

// An NMEA sentence with its checksum.
QByteArray sentence(const QByteArray &body)
{
    // The checksum is the XOR of the characters between '$' and '*', written as two upper-case hex
    // digits. A sum of 3 must become "03", hence the padding.
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

Expect fix(double lat, double lon)
{
    Expect e;
    e.latitude = lat;
    e.longitude = lon;
    return e;
}

} // namespace

Q_DECLARE_METATYPE(Expect)
Q_DECLARE_METATYPE(MavlinkMessage)

class tst_NavReadingFrom : public QObject {
    Q_OBJECT
private slots:
    void head_data();
    void head();
    void nmea_data();
    void nmea();
    void mavlink_data();
    void mavlink();
};

void tst_NavReadingFrom::head_data()
{
    QTest::addColumn<float>("latitude");
    QTest::addColumn<float>("longitude");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");
    QTest::addColumn<float>("roll");
    QTest::addColumn<Expect>("expect");

    Expect valid = fix(double(30.5f), double(122.25f));
    valid.heading = 45;
    valid.pitch = double(1.5f);
    valid.roll = -2;
    QTest::newRow("valid") << 30.5f << 122.25f << 45.f << 1.5f << -2.f << valid;
    // A head without sensors: zeros everywhere, nothing read, not even its heading 0.
    QTest::newRow("zero fix") << 0.f << 0.f << 0.f << 0.f << 0.f << Expect {};
    // Latitude and longitude both 0 mean no fix, and that discards the whole reading, including
    // the heading of 90 and the attitude. A single 0 is a real place, as the equator row shows.
    QTest::newRow("zero fix, heading set") << 0.f << 0.f << 90.f << 1.f << 1.f << Expect {};
    QTest::newRow("latitude out of range") << 91.f << 10.f << 90.f << 0.f << 0.f << Expect {};
    QTest::newRow("longitude out of range") << 10.f << -180.5f << 90.f << 0.f << 0.f << Expect {};
    QTest::newRow("latitude NaN") << std::numeric_limits<float>::quiet_NaN() << 10.f << 90.f << 0.f
                                  << 0.f << Expect {};
    Expect onEquator = fix(0, double(-0.5f));
    onEquator.heading = 0;
    onEquator.pitch = onEquator.roll = 0;
    QTest::newRow("on the equator") << 0.f << -0.5f << 0.f << 0.f << 0.f << onEquator;
    // The limits themselves are valid: -90 and 180 are kept. Yaw -10 plus 360 gives heading 350.
    Expect poles = fix(-90, 180);
    poles.heading = 350;
    poles.pitch = poles.roll = 0;
    QTest::newRow("limits, yaw -10") << -90.f << 180.f << -10.f << 0.f << 0.f << poles;
    // 370 less 360 is 10. A pitch of 95 is out of range and takes the roll with it, although roll
    // 0 is valid; position and heading stay.
    Expect wrapped = fix(10, 20);
    wrapped.heading = 10;
    QTest::newRow("yaw 370, pitch beyond 90") << 10.f << 20.f << 370.f << 95.f << 0.f << wrapped;
    // A yaw that is not finite costs only the heading.
    Expect noHeading = fix(10, 20);
    noHeading.pitch = 1;
    noHeading.roll = 2;
    QTest::newRow("yaw infinite") << 10.f << 20.f << std::numeric_limits<float>::infinity() << 1.f
                                  << 2.f << noHeading;
}

void tst_NavReadingFrom::head()
{
    QFETCH(float, latitude);
    QFETCH(float, longitude);
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    QFETCH(float, roll);
    QFETCH(Expect, expect);
    KtForwardSDK::packageInfo h;
    // Fields the row does not set get a known value instead of whatever was in memory.
    std::memset(&h, 0, sizeof h);
    h.latitude = latitude;
    h.longitude = longitude;
    h.yaw = yaw;
    h.pitch = pitch;
    h.roll = roll;
    h.altitude = 12; // height above the seabed: never an altitude above the sea
    // None of the rows expects a speed, so the header's 3 must not appear in the reading.
    h.speed = 3;
    compareReading(NavReadingFrom::head(h), expect);
}

void tst_NavReadingFrom::nmea_data()
{
    QTest::addColumn<QByteArray>("sentence");
    QTest::addColumn<Expect>("expect");

    using Q = NavReading::FixQuality;
    // NMEA packs degrees and minutes together: 4807.038 is 48° and 7.038 minutes, or 48.1173°.
    Expect gga = fix(48 + 7.038 / 60, 11 + 31.0 / 60);
    // The altitude is the 545.4 before the first M; the 46.9 behind it must not be added or taken
    // instead.
    gga.altitude = 545.4;
    gga.quality = int(Q::Gps);
    QTest::newRow("GGA") << QByteArray(
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47")
                         << gga;
    // The GGA quality indicator's codes in their order.
    const Q qualities[] = { Q::Gps, Q::Dgps, Q::Pps, Q::RtkFixed, Q::RtkFloat, Q::DeadReckoning,
        Q::Manual, Q::Simulated };
    // Code 1 is covered by the row above. The array starts at code 1, so code 4 reads
    // qualities[3], RtkFixed.
    for (int code = 2; code <= 8; ++code) {
        gga.quality = int(qualities[code - 1]);
        QTest::newRow(qPrintable(QStringLiteral("GGA quality %1").arg(code))) << sentence(
            "GNGGA,123519,4807.038,N,01131.000,E," + QByteArray::number(code)
            + ",08,0.9,545.4,M,46.9,M,,") << gga;
    }
    // An unknown code leaves only the quality unset; position and altitude are still expected.
    gga.quality = -1;
    QTest::newRow("GGA quality 9: unknown")
        << sentence("GNGGA,123519,4807.038,N,01131.000,E,9,08,0.9,545.4,M,46.9,M,,") << gga;
    Expect rmc = fix(48 + 7.038 / 60, 11 + 31.0 / 60);
    // Knots to metres per second: 22.4 × 1852 / 3600 is about 11.52.
    rmc.speed = 22.4 * 1852.0 / 3600.0;
    rmc.course = 84.4;
    QTest::newRow("RMC") << QByteArray(
        "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A")
                         << rmc;
    Expect vtg;
    // The course is the true one, 054.7 T, not the magnetic 034.4 M. The speed is taken from the
    // knots field.
    vtg.course = 54.7;
    vtg.speed = 5.5 * 1852.0 / 3600.0;
    QTest::newRow("VTG") << QByteArray("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48") << vtg;
    Expect hdt;
    hdt.heading = 274.07;
    hdt.input = "HDT";
    QTest::newRow("HDT") << QByteArray("$GPHDT,274.07,T*03") << hdt;
    hdt.input = "THS";
    QTest::newRow("THS") << sentence("INTHS,274.07,A") << hdt;
    // The parser has to accept this sentence, as nmea() demands for every row, yet the reading
    // stays empty.
    QTest::newRow("ZDA: time only")
        << QByteArray("$GPZDA,201530.00,04,07,2002,00,00*60") << Expect {};
}

void tst_NavReadingFrom::nmea()
{
    QFETCH(QByteArray, sentence);
    QFETCH(Expect, expect);
    NmeaParser parser;
    NmeaSentence s;
    QCOMPARE(parser.parse(std::string_view(sentence.constData(), std::size_t(sentence.size())), s),
        NmeaParser::Outcome::Accepted);
    compareReading(NavReadingFrom::nmea(s), expect);
}

void tst_NavReadingFrom::mavlink_data()
{
    using Q = NavReading::FixQuality;
    QTest::addColumn<MavlinkMessage>("message");
    QTest::addColumn<Expect>("expect");
    MavlinkMessage m;

    MavlinkGlobalPositionInt gp;
    // Units as MAVLink sends them: degrees × 1e7 for the position, millimetres for altitude, cm/s
    // for velocity and hundredths of a degree for heading. So 305000000 is 30.5° and -12500 is
    // -12.5 m.
    gp.lat = 305000000;
    gp.lon = -1222500000;
    gp.alt = -12500;
    gp.vx = 300; // 3 m/s north
    gp.vy = -400; // 4 m/s west
    gp.hdg = 27000;
    m.payload = gp;
    Expect e = fix(30.5, -122.25);
    e.altitude = -12.5;
    e.speed = 5;
    // atan2 takes east, then north: atan2(-4, 3) is about -53.13°, and adding 360 gives 306.87°.
    // The speed is the length of the same vector, √(9 + 16) = 5.
    e.course = std::atan2(-4.0, 3.0) * 180 / M_PI + 360;
    e.heading = 270;
    e.input = "GLOBAL_POSITION_INT";
    QTest::newRow("global position") << m << e;
    // 65535 stands for an unknown heading. It must not come out as 655.35°, and the rest of the
    // message still counts.
    gp.hdg = 65535;
    e.heading = kNaN;
    e.input = nullptr;
    m.payload = gp;
    QTest::newRow("global position, heading unknown") << m << e;
    // Altitude and velocity are still set in the message, but without a position none of it is
    // read.
    gp.lat = gp.lon = 0;
    m.payload = gp;
    QTest::newRow("global position without fix") << m << Expect {};

    MavlinkGpsRawInt raw;
    raw.lat = 100000000;
    raw.lon = 200000000;
    raw.alt = 5000;
    raw.fixType = 3;
    raw.vel = 150;
    raw.cog = 9000;
    raw.yaw = 36000;
    m.payload = raw;
    e = fix(10, 20);
    e.altitude = 5;
    e.speed = 1.5;
    e.course = 90;
    e.heading = 0; // 36000 is north
    e.input = "GPS_RAW_INT";
    e.quality = int(Q::Gps);
    QTest::newRow("gps raw 3D") << m << e;
    raw.fixType = 6;
    m.payload = raw;
    e.quality = int(Q::RtkFixed);
    QTest::newRow("gps raw RTK fixed") << m << e;
    // With a 2D fix the altitude is dropped although raw.alt still holds 5000. Speed and course
    // disappear because 65535 means unknown.
    raw.fixType = 2;
    raw.vel = raw.cog = 65535;
    raw.yaw = 0; // no yaw from this receiver
    m.payload = raw;
    Expect twoD = fix(10, 20);
    twoD.quality = int(Q::Gps2d);
    QTest::newRow("gps raw 2D, unknowns") << m << twoD;
    // The message still carries 10°, 20°, but fix type 1 makes the whole reading empty.
    raw.fixType = 1;
    m.payload = raw;
    QTest::newRow("gps raw no fix") << m << Expect {};

    MavlinkAttitude att;
    att.roll = float(M_PI / 18); // 10 degrees
    att.pitch = float(-M_PI / 36); // -5 degrees
    att.yaw = float(-M_PI / 2);
    m.payload = att;
    e = Expect {};
    // MAVLink sends radians as floats, so the expected values take the same rounding. For the yaw,
    // float(π/2) is off by about 2.5e-6 degrees, more than the tolerance of 1e-6, and a plain 270
    // would fail.
    e.roll = double(float(M_PI / 18)) * 180 / M_PI;
    e.pitch = double(float(-M_PI / 36)) * 180 / M_PI;
    e.heading = 360 + double(float(-M_PI / 2)) * 180 / M_PI;
    e.input = "ATTITUDE";
    QTest::newRow("attitude") << m << e;

    MavlinkVfrHud hud;
    hud.groundspeed = 2.5f;
    hud.heading = 123;
    m.payload = hud;
    e = Expect {};
    e.speed = 2.5;
    e.heading = 123;
    e.input = "VFR_HUD";
    QTest::newRow("vfr hud") << m << e;

    m.payload = MavlinkSystemTime {};
    QTest::newRow("system time") << m << Expect {};
}

void tst_NavReadingFrom::mavlink()
{
    QFETCH(MavlinkMessage, message);
    QFETCH(Expect, expect);
    compareReading(NavReadingFrom::mavlink(message), expect);
}

QTEST_APPLESS_MAIN(tst_NavReadingFrom)
#include "tst_NavReadingFrom.moc"
