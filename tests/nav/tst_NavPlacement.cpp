/*
 * Gives a NavControl made-up fixes and checks how NavPlacement turns range and bearing from the
 * head into latitude and longitude, and back again. Inputs enter through takeInputs(), the
 * placement follows the control it was built on, and placementChanged reports the change. A
 * placement needs both a position and a heading that are still fresh; without them the results are
 * empty. Distances between two given points need no source.
 */
#include "nav/NavControl.h"
#include "nav/NavPlacement.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// With std::nullopt as heading the input carries a position only. The UTC time is the same for
// each fix, so order and age in these tests do not come from it.
NavInput fixAt(double latitude, double longitude, std::optional<double> heading)
{
    NavInput input;
    input.line.utcMs = 1766000000000;
    input.line.source = QStringLiteral("nmea-udp:10110");
    input.line.kind = NavSidecarLine::Kind::Nmea;
    input.reading.position = NavGeodesy::Point { latitude, longitude };
    input.reading.heading = heading;
    return input;
}

} // namespace

// Points of the fan placed in the world from the chosen position and
// heading, and back; nothing placed from a stale or missing source.
class tst_NavPlacement : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pointAndBack_data();
    void pointAndBack();
    void nothingWithoutLivePositionAndHeading();
    void betweenTwoPoints();

private:
    QTemporaryDir m_settingsDir;
};

// QSettings::setPath() affects only QSettings objects made afterwards, so the path is moved to the
// temporary directory before any test function runs. This keeps the user's own settings out of the
// tests.
void tst_NavPlacement::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("tst_NavPlacement"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_NavPlacement"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

void tst_NavPlacement::pointAndBack_data()
{
    QTest::addColumn<double>("heading");
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("bearing");
    // Metres north and east of the head where the point must lie (flat
    // earth is good to millimetres at these ranges).
    QTest::addColumn<double>("north");
    QTest::addColumn<double>("east");
    QTest::newRow("ahead, heading north") << 0.0 << 50.0 << 0.0 << 50.0 << 0.0;
    QTest::newRow("ahead, heading east") << 90.0 << 50.0 << 0.0 << 0.0 << 50.0;
    // The bearing counts clockwise from the bow: heading 90 plus bearing 90 is 180° true, so 30 m
    // ahead on that line is 30 m south, north = -30.
    QTest::newRow("to starboard, heading east") << 90.0 << 30.0 << 90.0 << -30.0 << 0.0;
    // 350° less 40° is 310° true.
    QTest::newRow("port bow, heading 350")
        << 350.0 << 40.0 << -40.0 << 40 * std::cos(50 * M_PI / 180)
        << -40 * std::sin(50 * M_PI / 180);
}

void tst_NavPlacement::pointAndBack()
{
    QFETCH(double, heading);
    QFETCH(double, range);
    QFETCH(double, bearing);
    QFETCH(double, north);
    QFETCH(double, east);
    NavControl nav;
    NavPlacement placement(nav);
    // The spy must exist before takeInputs(), or the signal would be missed.
    QSignalSpy changed(&placement, &NavPlacement::placementChanged);
    nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
        { fixAt(30.0, 122.0, heading) });
    QVERIFY(changed.size() >= 1);
    QVERIFY(placement.placed());
    QCOMPARE(placement.heading(), heading);

    const QVariantMap world = placement.worldAt(range, bearing);
    QVERIFY(!world.isEmpty());
    // The result is measured back from the head with NavGeodesy. Its bearing is true, clockwise
    // from north, so the cosine gives metres north and the sine metres east, each held to 1 cm.
    const NavGeodesy::DistanceBearing fromHead = NavGeodesy::between({ 30.0, 122.0 },
        { world[QStringLiteral("latitude")].toDouble(),
            world[QStringLiteral("longitude")].toDouble() });
    const double rad = fromHead.bearing * M_PI / 180;
    QVERIFY(std::abs(fromHead.distance * std::cos(rad) - north) < 0.01);
    QVERIFY(std::abs(fromHead.distance * std::sin(rad) - east) < 0.01);
    QVERIFY(!world[QStringLiteral("text")].toString().isEmpty());

    const QVariantMap back = placement.placeOf(world[QStringLiteral("latitude")].toDouble(),
        world[QStringLiteral("longitude")].toDouble());
    QVERIFY(std::abs(back[QStringLiteral("range")].toDouble() - range) < 1e-6);
    // The bearing comes back signed, relative to the bow: the port bow row must return -40, not
    // 320.
    QVERIFY(std::abs(back[QStringLiteral("bearing")].toDouble() - bearing) < 1e-6);
}

void tst_NavPlacement::nothingWithoutLivePositionAndHeading()
{
    NavControl nav;
    NavPlacement placement(nav);
    // The lambda reads this variable by reference, so assigning to it is how the test lets time
    // pass.
    int64_t clock = 0;
    nav.state().setClock([&clock] { return clock; });
    QVERIFY(!placement.placed());
    QVERIFY(placement.worldAt(10, 0).isEmpty());

    // A position without any heading: where the fan points is unknown.
    nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
        { fixAt(30.0, 122.0, std::nullopt) });
    QVERIFY(!placement.placed());
    QVERIFY(placement.placeOf(30.0, 122.0).isEmpty());

    nav.takeInputs(NavSourceChoice::Origin::Nmea, QStringLiteral("nmea-udp:10110"),
        { fixAt(30.0, 122.0, 45.0) });
    QVERIFY(placement.placed());
    // Made only after the placement stands, so that the spy counts nothing but the change caused
    // by the stale source.
    QSignalSpy changed(&placement, &NavPlacement::placementChanged);
    clock = NavSourceChoice::kStaleAfterMs + 1;
    // No event loop runs between these lines, so the state is refreshed by hand after the clock
    // has moved one millisecond past the limit.
    nav.state().refresh();
    QVERIFY(changed.size() >= 1);
    QVERIFY(!placement.placed());
    QVERIFY(placement.worldAt(10, 0).isEmpty());
    // Without a placement the heading reads 0, the same as due north. Callers have to ask placed()
    // to tell the two apart.
    QCOMPARE(placement.heading(), 0.0);
}

// The control has received no input here: both points are arguments, so the result does not depend
// on a live position.
void tst_NavPlacement::betweenTwoPoints()
{
    NavControl nav;
    NavPlacement placement(nav);
    // One minute of latitude at 30°N is 1847.6 m on WGS84; due north.
    const QVariantMap m = placement.between(30.0, 122.0, 30.0 + 1.0 / 60, 122.0);
    QVERIFY(std::abs(m[QStringLiteral("distance")].toDouble() - 1847.54) < 0.5);
    QVERIFY(std::abs(m[QStringLiteral("bearing")].toDouble()) < 1e-9);
    QVERIFY(m[QStringLiteral("text")].toString().contains(QStringLiteral("1847.")));
}

QTEST_GUILESS_MAIN(tst_NavPlacement)
#include "tst_NavPlacement.moc"
