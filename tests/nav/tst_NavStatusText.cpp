/*
 * Compares the status lines for position, heading, fix quality, speed and age with the exact texts
 * expected, labels and units included. The functions under test are called with plain values and
 * hold no state between calls here, so the rows are independent of one another. Columns hold
 * simple types with a marker for none (NaN, -1 or an empty byte array), which the test slots turn
 * into an empty optional or a null pointer before the call. The rows dwell on rounding that
 * carries into the next unit and on values that are missing or stale.
 */
#include "nav/NavStatusText.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using Format = NavStatusText::PositionFormat;
using Freshness = NavStatusText::Freshness;
using Origin = NavStatusText::Origin;

// Needed for these enums to be used as column types in addColumn and QFETCH.
Q_DECLARE_METATYPE(Format)
Q_DECLARE_METATYPE(Freshness)
Q_DECLARE_METATYPE(Origin)

namespace {

// Marks a missing heading or speed in the rows; maybe() turns it into an empty optional.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Lets a column be a plain double although the function under test takes an optional.
std::optional<double> maybe(double v)
{
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

// The expected texts hold degree and prime signs and Chinese, so the literals must be UTF-8 bytes
// and are decoded as such.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The texts in the source language (no catalogue is loaded here).
class tst_NavStatusText : public QObject {
    Q_OBJECT
private slots:
    void coordinates_data();
    void coordinates();
    void position_data();
    void position();
    void heading_data();
    void heading();
    void fixQuality_data();
    void fixQuality();
    void speed_data();
    void speed();
    void age_data();
    void age();
};

void tst_NavStatusText::coordinates_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("expected");
    // True asks for Precision::Mark: four decimals of a minute instead of three, or six of a
    // degree instead of five.
    QTest::addColumn<bool>("mark"); // one digit finer

    // 0.20575 degrees is 12.345 minutes and 0.0946333 degrees is 5.678. Minutes are padded to two
    // digits before the point, degrees are not padded.
    QTest::newRow("north east, minutes") << 30.20575 << 122.0946333 << Format::DegreesMinutes
                                         << u("30°12.345′N 122°05.678′E") << false;
    // The sign turns into the letter, and the digits come from the absolute value: -33.5 is 33°30′
    // S.
    QTest::newRow("south west, minutes")
        << -33.5 << -70.25 << Format::DegreesMinutes << u("33°30.000′S 70°15.000′W") << false;
    // 59.99951 rounds to 60.000 at three decimals, and minutes may not read 60. The carry goes
    // away from zero, so the western longitude becomes 6 degrees, not 4.
    QTest::newRow("59.9995′ is the next degree")
        << 10 + 59.99951 / 60 << -(5 + 59.99951 / 60) << Format::DegreesMinutes
        << u("11°00.000′N 6°00.000′W") << false;
    QTest::newRow("59.9994′ stays") << 10 + 59.9994 / 60 << 0.5 << Format::DegreesMinutes
                                    << u("10°59.999′N 0°30.000′E") << false;
    // -0.0000001 degrees is 0.000006 minutes and rounds to zero. The letter has to follow the
    // rounded value, or this would read 0 south and 0 west.
    QTest::newRow("a hair south of the equator is 0 north")
        << -0.0000001 << -0.0000001 << Format::DegreesMinutes << u("0°00.000′N 0°00.000′E")
        << false;
    QTest::newRow("degrees, west")
        << 30.20575 << -122.0946333 << Format::Degrees << u("30.20575°N 122.09463°W") << false;
    // 179.999999 rounds up to 180.00000 and stays east; it is not turned over to the western side.
    QTest::newRow("degrees, rounding carries")
        << -44.999996 << 179.999999 << Format::Degrees << u("45.00000°S 180.00000°E") << false;
    QTest::newRow("a mark, minutes") << 30.20575 << 122.0946333 << Format::DegreesMinutes
                                     << u("30°12.3450′N 122°05.6780′E") << true;
    // The same carry one digit further on: 59.99995 becomes 60.0000, hence 11 degrees.
    QTest::newRow("a mark, 59.99995′ is the next degree")
        << 10 + 59.99995 / 60 << 0.5 << Format::DegreesMinutes << u("11°00.0000′N 0°30.0000′E")
        << true;
    QTest::newRow("a mark, degrees")
        << 30.2057512 << -122.0946333 << Format::Degrees << u("30.205751°N 122.094633°W") << true;
}

void tst_NavStatusText::coordinates()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(Format, format);
    QFETCH(QString, expected);
    QFETCH(bool, mark);
    // The braces build the point, latitude first.
    QCOMPARE(NavStatusText::coordinates({ latitude, longitude }, format,
                 mark ? NavStatusText::Precision::Mark : NavStatusText::Precision::Fix),
        expected);
}

void tst_NavStatusText::position_data()
{
    QTest::addColumn<bool>("hasPoint");
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<QString>("expected");

    QTest::newRow("live") << true << Freshness::Live << u("位置：30°12.345′N 122°05.678′E");
    // The word for stale goes between the label and the value, so the last position stays
    // readable.
    QTest::newRow("stale, marked before the last value")
        << true << Freshness::Stale << u("位置：定位过时 30°12.345′N 122°05.678′E");
    QTest::newRow("none") << false << Freshness::None << u("位置：无定位");
    // A position needs both a value and a state. This row and the next each leave out one of them,
    // and both must read as no fix.
    QTest::newRow("a value but no state is no fix") << true << Freshness::None << u("位置：无定位");
    QTest::newRow("live state without a value is no fix")
        << false << Freshness::Live << u("位置：无定位");
}

void tst_NavStatusText::position()
{
    QFETCH(bool, hasPoint);
    QFETCH(Freshness, freshness);
    QFETCH(QString, expected);
    std::optional<NavGeodesy::Point> point;
    // Rows that have a point share this one, so they differ by freshness alone.
    if (hasPoint)
        point = NavGeodesy::Point { 30.20575, 122.0946333 };
    QCOMPARE(NavStatusText::position(point, freshness, Format::DegreesMinutes), expected);
}

void tst_NavStatusText::heading_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<Freshness>("freshness");
    // Name of the sentence or message the heading came from; empty means that none is known.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("expected");

    // Without an input name the brackets hold the origin alone, with no trailing space.
    QTest::newRow("NMEA") << 87.34 << Origin::Nmea << Freshness::Live << QByteArray()
                          << u("航向：87.3° (NMEA)");
    QTest::newRow("NMEA HDT") << 87.34 << Origin::Nmea << Freshness::Live << QByteArray("HDT")
                              << u("航向：87.3° (NMEA HDT)");
    QTest::newRow("MAVLink ATTITUDE, stale")
        << 87.34 << Origin::Mavlink << Freshness::Stale << QByteArray("ATTITUDE")
        << u("航向：过时 87.3° (MAVLink ATTITUDE)");
    // Just above the half, so the result does not hang on how 87.35 itself is stored in binary.
    QTest::newRow("rounds up") << 87.35001 << Origin::Mavlink << Freshness::Live << QByteArray()
                               << u("航向：87.4° (MAVLink)");
    // 359.96 rounds to 360.0, which has to be shown as 0.0; wrapping before rounding would miss
    // it.
    QTest::newRow("359.96 is 0.0")
        << 359.96 << Origin::Nmea << Freshness::Live << QByteArray() << u("航向：0.0° (NMEA)");
    QTest::newRow("the head's own")
        << 12.0 << Origin::Head << Freshness::Live << QByteArray() << u("航向：12.0° (声纳)");
    QTest::newRow("stale") << 87.34 << Origin::Mavlink << Freshness::Stale << QByteArray()
                           << u("航向：过时 87.3° (MAVLink)");
    // Without a value there is a dash, and the brackets with the origin go too.
    QTest::newRow("none") << kNone << Origin::None << Freshness::None << QByteArray()
                          << u("航向：—");
}

void tst_NavStatusText::heading()
{
    QFETCH(double, degrees);
    QFETCH(Origin, origin);
    QFETCH(Freshness, freshness);
    QFETCH(QByteArray, input);
    QFETCH(QString, expected);
    // An empty QByteArray still gives a non-null pointer to an empty string, so none has to be
    // passed as nullptr explicitly.
    QCOMPARE(NavStatusText::heading(
                 maybe(degrees), origin, freshness, input.isEmpty() ? nullptr : input.constData()),
        expected);
}

void tst_NavStatusText::fixQuality_data()
{
    using Q = NavReading::FixQuality;
    // An int rather than the enum, so that -1 can say that no quality was stated.
    QTest::addColumn<int>("quality"); // -1 none
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<QString>("expected");

    QTest::newRow("GPS") << int(Q::Gps) << Freshness::Live << u("定位质量：GPS");
    QTest::newRow("RTK fixed") << int(Q::RtkFixed) << Freshness::Live << u("定位质量：RTK 固定");
    QTest::newRow("RTK float, stale")
        << int(Q::RtkFloat) << Freshness::Stale << u("定位质量：过时 RTK 浮动");
    QTest::newRow("dead reckoning")
        << int(Q::DeadReckoning) << Freshness::Live << u("定位质量：推算");
    // A live position whose source gave no quality shows a dash; so does the next row, where a
    // quality is given but there is no position.
    QTest::newRow("not stated") << -1 << Freshness::Live << u("定位质量：—");
    QTest::newRow("no position") << int(Q::Dgps) << Freshness::None << u("定位质量：—");
}

void tst_NavStatusText::fixQuality()
{
    QFETCH(int, quality);
    QFETCH(Freshness, freshness);
    QFETCH(QString, expected);
    std::optional<NavReading::FixQuality> q;
    // Non-negative numbers are enum values cast to int in the rows, so casting them back is exact.
    if (quality >= 0)
        q = NavReading::FixQuality(quality);
    QCOMPARE(NavStatusText::fixQuality(q, freshness), expected);
}

void tst_NavStatusText::speed_data()
{
    QTest::addColumn<double>("metresPerSecond");
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<QString>("expected");

    // A knot is 1852 m an hour, so two knots are 2 * 1852 / 3600, about 1.03 m/s.
    QTest::newRow("two knots") << 2 * 1852.0 / 3600 << Freshness::Live << u("航速：2.0 kn");
    // 5 m/s is 5 * 3600 / 1852 = 9.72 knots, shown with one decimal.
    QTest::newRow("stale") << 5.0 << Freshness::Stale << u("航速：过时 9.7 kn");
    QTest::newRow("none") << kNone << Freshness::Live << u("航速：—");
    // As with the position, a value without a state is not shown.
    QTest::newRow("no state") << 1.0 << Freshness::None << u("航速：—");
}

void tst_NavStatusText::speed()
{
    QFETCH(double, metresPerSecond);
    QFETCH(Freshness, freshness);
    QFETCH(QString, expected);
    QCOMPARE(NavStatusText::speed(maybe(metresPerSecond), freshness), expected);
}

void tst_NavStatusText::age_data()
{
    QTest::addColumn<qint64>("ageMs"); // negative: none
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << qint64(-1) << u("定位时间：—");
    // Ages are cut down to whole units, not rounded: 400 ms is 0 seconds, and 2500 ms in the next
    // row is 2.
    QTest::newRow("just now") << qint64(400) << u("定位时间：0 秒前");
    QTest::newRow("seconds") << qint64(2500) << u("定位时间：2 秒前");
    // 125 s is 2 minutes and 5 seconds; the rest is dropped and a single unit is shown.
    QTest::newRow("minutes") << qint64(125000) << u("定位时间：2 分钟前");
    // 7300 s is a little over 2 hours.
    QTest::newRow("hours") << qint64(7300000) << u("定位时间：2 小时前");
}

void tst_NavStatusText::age()
{
    QFETCH(qint64, ageMs);
    QFETCH(QString, expected);
    // Negative stands for no age, since a real age of 0 has to stay possible.
    const std::optional<int64_t> age = ageMs < 0 ? std::nullopt : std::optional<int64_t>(ageMs);
    QCOMPARE(NavStatusText::age(age), expected);
}

// QString and its formatting need no GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_NavStatusText)
#include "tst_NavStatusText.moc"
