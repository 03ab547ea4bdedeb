/*
 * Feeds made-up readings into a NavState and checks which origin supplies a quantity, how fresh it
 * is and what value comes out. The table-driven tests turn a row into readings, hand them over
 * with takeReading and then ask state() and the value getters. Where time matters it is a local
 * variable given through setClock, so a test moves it by assignment, before a reading arrives and
 * again before it asks. Other tests count the changed signal across refresh() and Batch scopes, or
 * check mounting, heading offset, switched-off quantities and ages.
 */
#include "nav/NavState.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Origin = NavState::Origin;
using Quantity = NavState::Quantity;
using Freshness = NavState::Freshness;

namespace {

// Stands for an absent value in inputs and expected results alike. NaN is unequal even to itself,
// so it has to be tested with std::isnan, not with ==.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One reading arriving at a time; NaN fields are absent.
struct Arrival {
    // Milliseconds on the test's clock, which is set to this just before the reading is taken.
    int64_t atMs;
    Origin origin;
    // Rows fill these by position, so their order matters: { 0, N, 1, 2, 90, kNaN, 3 } is latitude
    // 1, longitude 2, heading 90, no pitch and speed 3.
    double latitude = kNaN, longitude = kNaN, heading = kNaN, pitch = kNaN, speed = kNaN;
};

NavReading readingOf(const Arrival &a)
{
    NavReading r;
    // Latitude alone decides whether there is a position, so a row that gives one must give the
    // longitude too.
    if (!std::isnan(a.latitude))
        r.position = NavGeodesy::Point { a.latitude, a.longitude };
    if (!std::isnan(a.heading))
        r.heading = a.heading;
    // The roll is fixed at 0: the rows check the attitude's freshness, not its values.
    if (!std::isnan(a.pitch))
        r.attitude = NavReading::Attitude { a.pitch, 0 };
    if (!std::isnan(a.speed))
        r.speed = a.speed;
    return r;
}

} // namespace

// Test columns travel through QVariant, which needs these types declared as metatypes. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::vector<Arrival>)
Q_DECLARE_METATYPE(Origin)
Q_DECLARE_METATYPE(Freshness)

class tst_NavState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds the tests by their being private slots; one ending in _data fills the rows for
    // the slot it is named after.
    void choice_data();
    void choice();
    void mounting_data();
    void mounting();
    void staleSignalsOnce();
    void batchSignalsOnce();
    void header();
    void headingOffset_data();
    void headingOffset();
    void switchedOff();
    void age();
};

void tst_NavState::choice_data()
{
    QTest::addColumn<std::vector<Arrival>>("arrivals");
    QTest::addColumn<Origin>("chosenPosition");
    // The time at which the state is asked, after the arrivals have been taken.
    QTest::addColumn<int>("nowMs");
    // Expected: position's origin and freshness, latitude (NaN none),
    // heading's origin and value, attitude's freshness, speed.
    QTest::addColumn<Origin>("positionOrigin");
    QTest::addColumn<Freshness>("positionFreshness");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<Origin>("headingOrigin");
    QTest::addColumn<double>("heading");
    QTest::addColumn<Freshness>("attitudeFreshness");
    QTest::addColumn<double>("speed");

    // X as the chosen origin leaves the choice to NavState; as an expected origin it means that no
    // origin gave the quantity.
    const auto H = Origin::Head, N = Origin::Nmea, M = Origin::Mavlink, X = Origin::None;
    QTest::newRow("nothing") << std::vector<Arrival> {} << X << 0 << X << Freshness::None << kNaN
                             << X << kNaN << Freshness::None << kNaN;
    // The NMEA speed of 3 is not expected to show: speed goes with the position's origin, here the
    // head, which gave none.
    QTest::newRow("head leads NMEA")
        << std::vector<Arrival> { { 0, N, 1, 2, 90, kNaN, 3 }, { 0, H, 5, 6, 45, 1 } } << X << 1000
        << H << Freshness::Live << 5.0 << H << 45.0 << Freshness::Live << kNaN;
    // At 4000 the head's reading is 4000 ms old and the NMEA one 500 ms. NMEA gave no attitude, so
    // the head's last one remains, marked stale.
    QTest::newRow("head stale: NMEA takes over, its speed with it")
        << std::vector<Arrival> { { 0, H, 5, 6, 45, 1 }, { 3500, N, 1, 2, 90, kNaN, 3 } } << X
        << 4000 << N << Freshness::Live << 1.0 << N << 90.0 << Freshness::Stale << 3.0;
    // Origins are picked per quantity: position from NMEA, heading and attitude from MAVLink.
    QTest::newRow("quantities from different origins")
        << std::vector<Arrival> { { 0, N, 1, 2 }, { 0, M, kNaN, kNaN, 200, 2 } } << X << 100 << N
        << Freshness::Live << 1.0 << M << 200.0 << Freshness::Live << kNaN;
    // A quantity once heard turns Stale and keeps its value; the attitude, never heard, stays
    // None.
    QTest::newRow("all stale: last value, marked stale")
        << std::vector<Arrival> { { 0, M, 7, 8, 10 } } << X << 3001 << M << Freshness::Stale << 7.0
        << M << 10.0 << Freshness::None << kNaN;
    // The choice binds the position alone, so the heading still comes from the head.
    QTest::newRow("chosen MAVLink over live head")
        << std::vector<Arrival> { { 0, M, 7, 8 }, { 1000, H, 5, 6, 45 } } << M << 1000 << M
        << Freshness::Live << 7.0 << H << 45.0 << Freshness::None << kNaN;
    // A chosen origin has no fallback: the head's live position is not used, and the origin still
    // reads NMEA, with freshness None.
    QTest::newRow("chosen NMEA never heard: nothing")
        << std::vector<Arrival> { { 0, H, 5, 6, 45 } } << N << 10 << N << Freshness::None << kNaN
        << H << 45.0 << Freshness::None << kNaN;
    // The speed-only reading at 2000 must not wipe the position from 0, which at 2500 is still
    // live.
    QTest::newRow("a later reading without position keeps the last one")
        << std::vector<Arrival> { { 0, N, 1, 2 }, { 2000, N, kNaN, kNaN, kNaN, kNaN, 4 } } << X
        << 2500 << N << Freshness::Live << 1.0 << X << kNaN << Freshness::None << 4.0;
}

void tst_NavState::choice()
{
    QFETCH(std::vector<Arrival>, arrivals);
    QFETCH(Origin, chosenPosition);
    QFETCH(int, nowMs);
    QFETCH(Origin, positionOrigin);
    QFETCH(Freshness, positionFreshness);
    QFETCH(double, latitude);
    QFETCH(Origin, headingOrigin);
    QFETCH(double, heading);
    QFETCH(Freshness, attitudeFreshness);
    QFETCH(double, speed);

    // Captured by reference, so assigning it moves the state's time without waiting. Declared
    // before the state so that it outlives it.
    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    state.setMounting({ 10, 5, 2 }); // the head's own position never moves by it
    state.choose(Quantity::Position, chosenPosition);
    for (const Arrival &a : arrivals) {
        // The clock has to be set first, since the reading is dated by the clock at the moment it
        // is taken.
        clock = a.atMs;
        state.takeReading(a.origin, readingOf(a));
    }
    clock = nowMs;
    // There is no refresh() after the clock moves, so state() itself must judge freshness at the
    // time of asking.
    QCOMPARE(state.state(Quantity::Position).origin, positionOrigin);
    QCOMPARE(state.state(Quantity::Position).freshness, positionFreshness);
    QCOMPARE(state.state(Quantity::Heading).origin, headingOrigin);
    QCOMPARE(state.state(Quantity::Attitude).freshness, attitudeFreshness);
    if (std::isnan(latitude)) {
        QVERIFY(!state.position());
    } else {
        QVERIFY(state.position());
        // The mounting of 10 forward and 5 starboard shifts other origins by about 11 m, some
        // 0.0001 degrees, well inside the 1e-3 allowed below.
        if (positionOrigin == Origin::Head)
            QCOMPARE(state.position()->latitude, latitude);
        else // moved by the mounting: metres, not degrees
            QVERIFY(std::abs(state.position()->latitude - latitude) < 1e-3);
    }
    // Presence is compared before the value is read, so an unexpected or a missing heading both
    // fail here.
    QCOMPARE(bool(state.heading()), !std::isnan(heading));
    if (state.heading())
        QCOMPARE(*state.heading(), heading);
    QCOMPARE(bool(state.speed()), !std::isnan(speed));
    if (state.speed())
        QCOMPARE(*state.speed(), speed);
}

void tst_NavState::mounting_data()
{
    QTest::addColumn<double>("forward");
    QTest::addColumn<double>("starboard");
    QTest::addColumn<double>("heading"); // NaN: none
    QTest::addColumn<double>("course"); // NaN: none
    // Expected move from the antenna to the reported position, in metres, and its bearing in
    // degrees from north.
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("bearing");

    QTest::newRow("forward, heading east") << 100.0 << 0.0 << 90.0 << kNaN << 100.0 << 90.0;
    QTest::newRow("starboard, heading north") << 0.0 << 30.0 << 0.0 << kNaN << 30.0 << 90.0;
    QTest::newRow("forward, heading 45") << 50.0 << 0.0 << 45.0 << kNaN << 50.0 << 45.0;
    // Heading south, 3 m aft is 3 m north and 4 m to port is 4 m east: 5 m in all, at atan2(4, 3),
    // about 53.13 degrees.
    QTest::newRow("aft and port, heading south")
        << -3.0 << -4.0 << 180.0 << kNaN << 5.0 << std::atan2(4.0, 3.0) * 180 / M_PI;
    // With a course of 270 standing in for the heading, 100 m forward goes due west.
    QTest::newRow("no heading: the course turns it")
        << 100.0 << 0.0 << kNaN << 270.0 << 100.0 << 270.0;
    // With nothing to turn the offsets by, the position has to stay at the antenna rather than be
    // moved as if heading north.
    QTest::newRow("no heading, no course: unmoved") << 100.0 << 0.0 << kNaN << kNaN << 0.0 << 0.0;
}

void tst_NavState::mounting()
{
    QFETCH(double, forward);
    QFETCH(double, starboard);
    QFETCH(double, heading);
    QFETCH(double, course);
    QFETCH(double, distance);
    QFETCH(double, bearing);

    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    state.setMounting({ forward, starboard, 1.5 });
    NavReading r;
    const NavGeodesy::Point antenna { 59.9, 10.7 };
    r.position = antenna;
    r.altitude = 2.0;
    if (!std::isnan(heading))
        r.heading = heading;
    if (!std::isnan(course))
        r.course = course;
    state.takeReading(Origin::Nmea, r);
    QVERIFY(state.position());
    const NavGeodesy::DistanceBearing db = NavGeodesy::between(antenna, *state.position());
    QVERIFY2(std::abs(db.distance - distance) < 1e-6, qPrintable(QString::number(db.distance)));
    // Two points at the same place have no meaningful bearing, so the unmoved row skips this
    // check.
    if (distance > 0)
        QVERIFY2(std::abs(db.bearing - bearing) < 1e-6, qPrintable(QString::number(db.bearing)));
    // The mounting's third number comes off the altitude, 2.0 - 1.5 = 0.5, also when there is no
    // heading or course.
    QCOMPARE(*state.altitude(), 0.5);
}

void tst_NavState::staleSignalsOnce()
{
    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    QSignalSpy changed(&state, &NavState::changed);
    NavReading r;
    r.heading = 12;
    state.takeReading(Origin::Mavlink, r);
    QCOMPARE(changed.size(), 1);
    // The limit itself still counts as live; staleness begins one millisecond later.
    clock = NavSourceChoice::kStaleAfterMs;
    state.refresh();
    QCOMPARE(changed.size(), 1); // still live
    // Time passing sends nothing by itself: it takes a refresh() to notice the change and signal
    // it.
    clock = NavSourceChoice::kStaleAfterMs + 1;
    state.refresh();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(state.state(Quantity::Heading).freshness, Freshness::Stale);
    state.refresh();
    QCOMPARE(changed.size(), 2); // no change, no signal
    // Going stale does not drop the value.
    QCOMPARE(*state.heading(), 12.0);
}

// A batch of inputs (or a replayed frame) is one change for the window,
// whatever it holds; a batch that changes nothing says nothing.
void tst_NavState::batchSignalsOnce()
{
    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    QSignalSpy changed(&state, &NavState::changed);
    // Three fixes in one call, at 30.000, 30.001 and 30.002; the last one taken is the position
    // that stays.
    QVector<NavInput> inputs(3);
    for (int i = 0; i < 3; ++i)
        inputs[i].reading.position = NavGeodesy::Point { 30.0 + i * 0.001, 122.0 };
    state.takeInputs(Origin::Nmea, inputs);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(state.position()->latitude, 30.002);
    {
        // The batch needs a name: an unnamed temporary would end on this line and hold nothing
        // back. Its signal is due when the scope closes.
        const NavState::Batch together(state);
        NavReading r;
        r.heading = 90;
        state.takeReading(Origin::Nmea, r);
        state.replaceReading(Origin::Mavlink, r);
        QCOMPARE(changed.size(), 1); // not before the batch ends
    }
    QCOMPARE(changed.size(), 2);
    {
        const NavState::Batch nothing(state);
        // An empty reading changes no quantity, so the end of this batch stays silent.
        state.takeReading(Origin::Nmea, NavReading());
    }
    QCOMPARE(changed.size(), 2);
}

void tst_NavState::header()
{
    NavState state;
    KtForwardSDK::packageInfo h;
    // Clears the plain struct, so that fields not set below hold zero and not leftover memory.
    std::memset(&h, 0, sizeof h);
    state.takeHeader(h); // a head without sensors gives nothing
    QCOMPARE(state.state(Quantity::Heading).origin, Origin::None);
    // 30.25 and 122.5 are exact in a float, so they can be compared as doubles without rounding
    // error.
    h.latitude = 30.25f;
    h.longitude = 122.5f;
    h.yaw = 15;
    state.takeHeader(h);
    QCOMPARE(state.state(Quantity::Position).origin, Origin::Head);
    QCOMPARE(state.position()->latitude, 30.25);
    QCOMPARE(*state.heading(), 15.0);
}

void tst_NavState::headingOffset_data()
{
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<double>("sourceHeading");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("shown");

    QTest::newRow("NMEA, turned starboard") << Origin::Nmea << 80.0 << 10.0 << 90.0;
    // 5 - 10 is -5, which has to come out as 355; the next row wraps the other way, 350 + 20 = 370
    // to 10.
    QTest::newRow("MAVLink, turned port past north") << Origin::Mavlink << 5.0 << -10.0 << 355.0;
    QTest::newRow("NMEA, past 360") << Origin::Nmea << 350.0 << 20.0 << 10.0;
    // The offset corrects headings from other origins; the head's own 80 stays 80 although an
    // offset of 10 is set.
    QTest::newRow("the head's own heading: no offset") << Origin::Head << 80.0 << 10.0 << 80.0;
}

void tst_NavState::headingOffset()
{
    QFETCH(Origin, origin);
    QFETCH(double, sourceHeading);
    QFETCH(double, offset);
    QFETCH(double, shown);

    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    state.setHeadingOffset(offset);
    NavReading r;
    r.heading = sourceHeading;
    r.position = NavGeodesy::Point { 30, 122 };
    state.takeReading(origin, r);
    QVERIFY(state.heading());
    QVERIFY2(
        std::abs(*state.heading() - shown) < 1e-9, qPrintable(QString::number(*state.heading())));
}

void tst_NavState::switchedOff()
{
    int64_t clock = 0;
    NavState state;
    state.setClock([&clock] { return clock; });
    NavReading r;
    r.position = NavGeodesy::Point { 30, 122 };
    r.heading = 45;
    state.takeReading(Origin::Nmea, r);
    // Off hides the value, the freshness and the age together, though the reading itself was just
    // taken.
    state.switchOff(Quantity::Position, true);
    QCOMPARE(state.state(Quantity::Position).freshness, Freshness::None);
    QVERIFY(!state.position());
    QVERIFY(!state.ageMs(Quantity::Position));
    QCOMPARE(*state.heading(), 45.0); // the other quantities go on
    // Switched on again, the position is back without a new reading, so it must have been kept
    // while off.
    state.switchOff(Quantity::Position, false);
    QCOMPARE(state.position()->latitude, 30.0);
}

void tst_NavState::age()
{
    // Starting at 1000 rather than 0 tells an age from a bare clock value: at 3500 the age is
    // 2500.
    int64_t clock = 1000;
    NavState state;
    state.setClock([&clock] { return clock; });
    QVERIFY(!state.ageMs(Quantity::Position));
    NavReading r;
    r.position = NavGeodesy::Point { 30, 122 };
    state.takeReading(Origin::Nmea, r);
    clock += 2500;
    QCOMPARE(*state.ageMs(Quantity::Position), int64_t(2500));
    // A heading alone does not make the fix younger.
    NavReading h;
    h.heading = 10;
    state.takeReading(Origin::Nmea, h);
    clock += 1000;
    QCOMPARE(*state.ageMs(Quantity::Position), int64_t(3500));
    // NMEA spoke 1000 ms ago, but freshness goes by the position's own time, 3500 ms ago.
    QCOMPARE(state.state(Quantity::Position).freshness, Freshness::Stale);
}

// Makes main() with a QCoreApplication and no GUI. The .moc include is needed because a Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_NavState)
#include "tst_NavState.moc"
