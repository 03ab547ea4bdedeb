/*
 * Checks how recorded navigation inputs are looked up by time and turned into a fix. Rows of
 * inputs are added to a NavTrack, whose at() interpolates each quantity between its neighbours in
 * time or holds it for up to 3 s. NavTrackChoice then takes the head's own fix or one from the
 * NMEA or MAVLink track, and moves a track's position by the mounting offsets. The last test goes
 * the whole way through files: NavSidecarWriter writes sidecars beside record files, and
 * NavSidecarTracks reads them back into the two tracks with warnings.
 */
#include "nav/NavSidecarTracks.h"
#include "nav/NavSidecarWriter.h"
#include "nav/NavTrack.h"
#include "nav/NavTrackChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

using Origin = NavTrackChoice::Origin;

namespace {

// Marks absent inputs and results that are expected to be missing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

// Two fixes about 141 m apart; NavGeodesy (checked against GeodSolve) measures along the line.
const NavGeodesy::Point kA { 30.0, 122.0 };
const NavGeodesy::Point kB { 30.0009, 122.0011 };

// One input at a time; NaN fields are absent, `atB` picks the position.
struct Input {
    int64_t atMs;
    // True by default, so that { 0 } alone is a fix at A at time 0. An input carrying just a
    // heading has to say false here.
    bool hasPosition = true;
    bool atB = false;
    double altitude = kNaN;
    double heading = kNaN;
    double course = kNaN;
};

// Leaves absent fields unset, so that the track sees no sample of them at that time.
NavReading readingOf(const Input &in)
{
    NavReading r;
    if (in.hasPosition)
        r.position = in.atB ? kB : kA;
    if (!std::isnan(in.altitude))
        r.altitude = in.altitude;
    if (!std::isnan(in.heading))
        r.heading = in.heading;
    if (!std::isnan(in.course))
        r.course = in.course;
    return r;
}

// Adds the inputs in the order given, without sorting, so rows can hand them over out of order or
// twice for one time.
NavTrack trackOf(const std::vector<Input> &inputs)
{
    NavTrack track;
    for (const Input &in : inputs)
        track.add(in.atMs, readingOf(in));
    return track;
}

void compareOptional(const std::optional<double> &actual, double expected, double tolerance)
{
    // Presence has to agree before values are compared. A failed check returns from this helper
    // alone; the failure is recorded, but the calling test goes on.
    QCOMPARE(actual.has_value(), !std::isnan(expected));
    if (actual)
        QVERIFY2(std::abs(*actual - expected) <= tolerance,
            qPrintable(QStringLiteral("%1, expected %2").arg(*actual, 0, 'f', 9).arg(expected)));
}

} // namespace

// Needed for the columns of inputs; the macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<Input>)

class tst_NavTrack : public QObject {
    Q_OBJECT
private slots:
    void interpolation_data();
    void interpolation();
    void speedAndAttitude_data();
    void speedAndAttitude();
    void choice_data();
    void choice();
    void sidecarsIntoTracks();
};

void tst_NavTrack::interpolation_data()
{
    QTest::addColumn<std::vector<Input>>("inputs");
    QTest::addColumn<qint64>("atMs");
    // The position's share of the way from A to B; NaN: no position.
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("altitude");
    QTest::addColumn<double>("heading");

    // From A to B in 2000 ms, with altitude 10 to 20 and heading 80 to 100, so a share of the time
    // is the same share of each quantity.
    const std::vector<Input> ab { { 0, true, false, 10.0, 80.0 },
        { 2000, true, true, 20.0, 100.0 } };
    QTest::newRow("at the first fix") << ab << qint64(0) << 0.0 << 10.0 << 80.0;
    QTest::newRow("at the second fix") << ab << qint64(2000) << 1.0 << 20.0 << 100.0;
    QTest::newRow("halfway") << ab << qint64(1000) << 0.5 << 15.0 << 90.0;
    // 500 of 2000 ms is 0.25: altitude 10 + 0.25 * 10 = 12.5 and heading 80 + 0.25 * 20 = 85.
    QTest::newRow("a quarter") << ab << qint64(500) << 0.25 << 12.5 << 85.0;
    // 5000 is exactly 3000 ms after the last fix and still in reach; one millisecond more, in the
    // next row, gives nothing.
    QTest::newRow("3 s after the last fix: held") << ab << qint64(5000) << 1.0 << 20.0 << 100.0;
    QTest::newRow("beyond 3 s after the last fix") << ab << qint64(5001) << kNaN << kNaN << kNaN;
    QTest::newRow("3 s before the first fix: held") << ab << qint64(-3000) << 0.0 << 10.0 << 80.0;
    QTest::newRow("beyond 3 s before the first fix") << ab << qint64(-3001) << kNaN << kNaN << kNaN;

    const std::vector<Input> gap { { 0 }, { 10000, true, true } };
    // Lying between two fixes is not enough: 5000 is 5 s from either, so no position is made up.
    QTest::newRow("in a gap, further than 3 s from both")
        << gap << qint64(5000) << kNaN << kNaN << kNaN;
    // One end within 3 s is enough, here 2500 ms away. The share still runs over the whole gap,
    // 2500 / 10000 = 0.25.
    QTest::newRow("in a gap, near one end") << gap << qint64(2500) << 0.25 << kNaN << kNaN;

    // In time order this is A at 0, B at 2000 and A at 4000, so 1000 falls halfway between the
    // first two, at altitude 10.
    QTest::newRow("unsorted input") << std::vector<Input> { { 2000, true, true, 20.0 },
        { 4000, true, false, 40.0 }, { 0, true, false, 0.0 } }
                                    << qint64(1000) << 0.5 << 10.0 << kNaN;
    // Of two fixes with the same time the one added last counts, here B, hence a fraction of 1.
    QTest::newRow("two fixes at one time: the later")
        << std::vector<Input> { { 0 }, { 0, true, true } } << qint64(0) << 1.0 << kNaN << kNaN;

    // Headings and positions come in inputs of their own (GGA, HDT).
    const std::vector<Input> wrap { { 0, false, false, kNaN, 350.0 }, { 0 },
        { 2000, false, false, kNaN, 10.0 }, { 2000, true, true } };
    // Headings turn the short way, 20 degrees through north, so the middle is 0 and not the plain
    // mean of 180.
    QTest::newRow("heading 350 to 10, halfway") << wrap << qint64(1000) << 0.5 << kNaN << 0.0;
    QTest::newRow("heading 350 to 10, a quarter") << wrap << qint64(500) << 0.25 << kNaN << 355.0;
    // The short way back is -20 degrees: 10 - 0.75 * 20 = -5, shown as 355.
    QTest::newRow("heading 10 to 350")
        << std::vector<Input> { { 0, true, false, kNaN, 10.0 }, { 2000, true, true, kNaN, 350.0 } }
        << qint64(1500) << 0.75 << kNaN << 355.0;
    // A single sample is held under the same limit, and 3500 ms is beyond it.
    QTest::newRow("heading only, far from it")
        << std::vector<Input> { { 0, false, false, kNaN, 45.0 } } << qint64(3500) << kNaN << kNaN
        << kNaN;
}

void tst_NavTrack::interpolation()
{
    QFETCH(std::vector<Input>, inputs);
    QFETCH(qint64, atMs);
    QFETCH(double, fraction);
    QFETCH(double, altitude);
    QFETCH(double, heading);
    const NavTrack::Sample s = trackOf(inputs).at(atMs);
    QCOMPARE(s.position.has_value(), !std::isnan(fraction));
    if (s.position) {
        // On the geodesic from A to B, that share of the way along it.
        const double whole = NavGeodesy::between(kA, kB).distance;
        // Both distances are needed: a point with the right distance from A could lie in another
        // direction, but when the two add up to the whole it must be on the line.
        const double fromA = NavGeodesy::between(kA, *s.position).distance;
        const double toB = NavGeodesy::between(*s.position, kB).distance;
        QVERIFY2(std::abs(fromA - fraction * whole) < 1e-6, qPrintable(QString::number(fromA)));
        QVERIFY2(std::abs(toB - (1 - fraction) * whole) < 1e-6, qPrintable(QString::number(toB)));
    }
    compareOptional(s.altitude, altitude, 1e-9);
    // Rounding can leave a heading due north just under 360 instead of at 0. It is the same
    // direction, so it is then compared with 360.
    if (s.heading && heading == 0.0 && *s.heading > 180)
        compareOptional(s.heading, 360.0, 1e-9);
    else
        compareOptional(s.heading, heading, 1e-9);
}

// Speed and attitude (MAVLink's VFR_HUD and ATTITUDE, an RMC's speed) are
// kept and interpolated like the other quantities, each on its own times.
void tst_NavTrack::speedAndAttitude_data()
{
    QTest::addColumn<qint64>("atMs");
    // NaN: no value.
    QTest::addColumn<double>("speed");
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");

    // Speed starts at 0, 2500 ms away and in reach; attitude starts at 1000, 3500 ms away and out
    // of it.
    QTest::newRow("speed held before its first, attitude out of reach")
        << qint64(-2500) << 2.0 << kNaN << kNaN;
    QTest::newRow("speed at its first, attitude held before its first")
        << qint64(0) << 2.0 << -4.0 << 6.0;
    QTest::newRow("speed halfway, attitude at its first") << qint64(1000) << 3.0 << -4.0 << 6.0;
    // Speed is at 0.75 of its span, 2 + 0.75 * 2 = 3.5. Attitude is at 0.25 of its own, 1000 to
    // 3000: pitch -4 + 1 = -3 and roll 6 - 1.5 = 4.5.
    QTest::newRow("both between") << qint64(1500) << 3.5 << -3.0 << 4.5;
    // 3500 ms after the last speed but 2500 ms after the last attitude, so the zeros here are real
    // held values, not missing ones.
    QTest::newRow("speed out of reach, attitude held") << qint64(5500) << kNaN << 0.0 << 0.0;
    QTest::newRow("both out of reach") << qint64(6001) << kNaN << kNaN << kNaN;
}

void tst_NavTrack::speedAndAttitude()
{
    QFETCH(qint64, atMs);
    QFETCH(double, speed);
    QFETCH(double, pitch);
    QFETCH(double, roll);
    NavTrack track;
    NavReading r;
    r.speed = 2.0;
    track.add(0, r);
    r.speed = 4.0;
    track.add(2000, r);
    NavReading a;
    a.attitude = NavReading::Attitude { -4.0, 6.0 };
    // Added after the speed at 2000, so the track also has to put an earlier time in its place.
    track.add(1000, a);
    a.attitude = NavReading::Attitude { 0.0, 0.0 };
    track.add(3000, a);
    const NavTrack::Sample s = track.at(atMs);
    compareOptional(s.speed, speed, 1e-9);
    // The rows give pitch and roll together or not at all, so the pitch tells whether an attitude
    // is expected.
    QCOMPARE(s.attitude.has_value(), !std::isnan(pitch));
    if (s.attitude) {
        QCOMPARE(s.attitude->pitch, pitch);
        QCOMPARE(s.attitude->roll, roll);
    }
}

void tst_NavTrack::choice_data()
{
    QTest::addColumn<bool>("headFix");
    QTest::addColumn<std::vector<Input>>("nmea");
    QTest::addColumn<std::vector<Input>>("mavlink");
    QTest::addColumn<double>("forward");
    QTest::addColumn<double>("starboard");
    QTest::addColumn<bool>("hasTime");
    // An int, because no metatype is declared for Origin in this test.
    QTest::addColumn<int>("origin"); // Origin::None: no fix
    QTest::addColumn<double>("turn"); // the bearing the offsets are turned by; NaN: not turned
    QTest::addColumn<bool>("offsetsMissed");

    // The choice is asked at 1000, so these inputs are hit exactly. NMEA is at A and MAVLink at B,
    // which lets the test tell whose position was used.
    const std::vector<Input> nmea { { 1000, true, false, kNaN, 30.0 } };
    const std::vector<Input> mavlink { { 1000, true, true, kNaN, 200.0, 100.0 } };
    const std::vector<Input> none;
    // 8 s after the time asked, beyond what a track holds, so both its position and its heading
    // are out of reach.
    const std::vector<Input> farNmea { { 9000, true, false, kNaN, 30.0 } };
    QTest::newRow("the head's fix first")
        << true << nmea << mavlink << 2.0 << 1.0 << true << int(Origin::Head) << kNaN << false;
    QTest::newRow("NMEA before MAVLink, turned by its heading")
        << false << nmea << mavlink << 2.0 << 1.0 << true << int(Origin::Nmea) << 30.0 << false;
    // MAVLink has a heading of 200 as well as a course of 100; the heading wins.
    QTest::newRow("MAVLink when NMEA is out of reach")
        << false << farNmea << mavlink << 2.0 << 1.0 << true << int(Origin::Mavlink) << 200.0
        << false;
    // Position and heading are chosen separately: NMEA has no position here, yet its heading of 30
    // comes before MAVLink's own 200.
    QTest::newRow("MAVLink's position turned by NMEA's heading")
        << false << std::vector<Input> { { 1000, false, false, kNaN, 30.0 } } << mavlink << 2.0
        << 1.0 << true << int(Origin::Mavlink) << 30.0 << false;
    QTest::newRow("the course stands in for a heading")
        << false << none << std::vector<Input> { { 1000, true, true, kNaN, kNaN, 100.0 } } << 2.0
        << 1.0 << true << int(Origin::Mavlink) << 100.0 << false;
    // The fix is still given, at the unmoved position, and flagged, since the offsets could not be
    // turned.
    QTest::newRow("neither heading nor course: offsets missed")
        << false << std::vector<Input> { { 1000 } } << none << 2.0 << 1.0 << true
        << int(Origin::Nmea) << 0.0 << true;
    // Offsets of zero need no turning, so the lack of a heading is not flagged.
    QTest::newRow("neither, without offsets: nothing missed")
        << false << std::vector<Input> { { 1000 } } << none << 0.0 << 0.0 << true
        << int(Origin::Nmea) << 0.0 << false;
    QTest::newRow("nothing in reach")
        << false << farNmea << none << 0.0 << 0.0 << true << int(Origin::None) << kNaN << false;
    // Without a time the tracks cannot be looked up, although both hold inputs; just the head's
    // own fix could have served.
    QTest::newRow("no time, no head fix")
        << false << nmea << mavlink << 0.0 << 0.0 << false << int(Origin::None) << kNaN << false;
}

void tst_NavTrack::choice()
{
    QFETCH(bool, headFix);
    QFETCH(std::vector<Input>, nmea);
    QFETCH(std::vector<Input>, mavlink);
    QFETCH(double, forward);
    QFETCH(double, starboard);
    QFETCH(bool, hasTime);
    QFETCH(int, origin);
    QFETCH(double, turn);
    QFETCH(bool, offsetsMissed);
    const NavTrack nmeaTrack = trackOf(nmea);
    const NavTrack mavlinkTrack = trackOf(mavlink);
    const NavTrackChoice choice(nmeaTrack, mavlinkTrack, { forward, starboard, 0.5 });
    NavReading head;
    // Far from A and B, so that a fix taken from a track could not pass for the head's.
    const NavGeodesy::Point headPoint { -33.5, 151.25 };
    if (headFix) {
        head.position = headPoint;
        head.heading = 12.0;
    }
    const auto fix = choice.at(head, hasTime ? std::optional<int64_t>(1000) : std::nullopt);
    QCOMPARE(fix.has_value(), origin != int(Origin::None));
    // The check above has confirmed that none was expected, and there is nothing more to compare.
    if (!fix)
        return;
    QCOMPARE(int(fix->origin), origin);
    QCOMPARE(fix->offsetsMissed, offsetsMissed);
    if (fix->origin == Origin::Head) {
        // The head's position comes through unmoved, even with offsets of 2 and 1 set.
        QCOMPARE(fix->position.latitude, headPoint.latitude);
        QCOMPARE(fix->position.longitude, headPoint.longitude);
        QCOMPARE(fix->heading, std::optional<double>(12.0));
        return;
    }
    const NavGeodesy::Point source = fix->origin == Origin::Nmea ? kA : kB;
    const auto moved = NavGeodesy::between(source, fix->position);
    const double offset = std::hypot(forward, starboard);
    // No move is expected for zero offsets or for offsets that were missed.
    if (std::isnan(turn) || offset == 0 || offsetsMissed) {
        QVERIFY(moved.distance < 1e-9);
        return;
    }
    // Moved by the offsets, turned by the heading (or the course).
    QVERIFY2(std::abs(moved.distance - offset) < 1e-6, qPrintable(QString::number(moved.distance)));
    // Forward 2 and starboard 1 point 26.57 degrees to the right of the bow, so a heading of 30
    // gives a bearing of 56.57.
    const double bearing = turn + std::atan2(starboard, forward) * 180 / kPi;
    // The remainder folds the difference into -180 to 180, so bearings on either side of north
    // still compare as close.
    QVERIFY2(std::abs(std::remainder(moved.bearing - bearing, 360.0)) < 1e-6,
        qPrintable(QString::number(moved.bearing)));
}

// What the recorder kept beside a record file and its continuation, read by
// the parsers into one track per protocol (inputs from the independent
// encoders' fixtures in tests/data/nav).
void tst_NavTrack::sidecarsIntoTracks()
{
    // Removes the folder with its sidecars when the test ends, also after a failed check.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("run.DB"));
    const QString second = dir.filePath(QStringLiteral("run_1.DB"));
    const QString third = dir.filePath(QStringLiteral("run_2.DB"));
    NavSidecarWriter writer;
    // The sidecar takes the record file's name with .nav added, as the warnings checked below
    // show.
    QVERIFY(writer.open(first));
    QVERIFY(writer.writeNmea(1000, QStringLiteral("nmea-udp:10110"),
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    // A checksum that does not match: passed over and counted.
    QVERIFY(writer.writeNmea(1500, QStringLiteral("nmea-udp:10110"),
        "$GPGGA,123519,4907.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    // From here on inputs go to the sidecar of run_1.DB, so the NMEA sentences and the MAVLink
    // frame end up in different files.
    QVERIFY(writer.continueWith(second));
    const QByteArray frame = QByteArray::fromHex("fd1c000000010121000040e201002937daeba9bb205a2ccff"
                                                 "fff48f4ffff6affe600fbff0f6b8ea1");
    QVERIFY(writer.writeMavlink(1000, QStringLiteral("mavlink-udp:14550"),
        reinterpret_cast<const uint8_t *>(frame.constData()), int(frame.size())));
    // Closed before the sidecars are read back, so that nothing is left half written.
    writer.close();
    // No sidecar at all beside the third file: nothing to say. A folder in its place is named.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run_2.DB.nav")));

    // Inputs of the three records are merged into one track per protocol, and warnings come in the
    // order of the files.
    const NavSidecarTracks tracks = NavSidecarTracks::read({ first, second, third });
    const NavTrack::Sample nmea = tracks.nmea.at(1000);
    QVERIFY(nmea.position);
    // 4807.038 is degrees and minutes run together: 48 + 7.038 / 60 = 48.1173.
    QVERIFY(std::abs(nmea.position->latitude - 48.1173) < 1e-9);
    QVERIFY(std::abs(nmea.position->longitude - (11 + 31.0 / 60)) < 1e-9);
    compareOptional(nmea.altitude, 545.4, 1e-9);
    // The refused sentence did not become a fix: 1500 is the first fix's, held.
    QVERIFY(std::abs(tracks.nmea.at(1500).position->latitude - 48.1173) < 1e-9);
    // Comes from the second record's sidecar, which shows that the continuation was read as well.
    const NavTrack::Sample mavlink = tracks.mavlink.at(1000);
    QVERIFY(mavlink.position);
    QVERIFY(std::abs(mavlink.position->latitude - -33.8020567) < 1e-9);
    QVERIFY(std::abs(mavlink.position->longitude - 151.2094633) < 1e-9);
    compareOptional(mavlink.altitude, -12.5, 1e-9);
    compareOptional(mavlink.heading, 274.07, 1e-9);
    // One for the refused sentence in the first sidecar and one for the folder in the third's
    // place; the second gives none.
    QCOMPARE(tracks.warnings.size(), 2);
    QVERIFY2(
        tracks.warnings[0].contains(QStringLiteral("run.DB.nav: 0 damaged lines and 1 inputs")),
        qPrintable(tracks.warnings[0]));
    QVERIFY2(tracks.warnings[1].contains(QStringLiteral("run_2.DB.nav is not a regular file")),
        qPrintable(tracks.warnings[1]));
}

// No application object is made at all, so these tests may not rely on an event loop.
QTEST_APPLESS_MAIN(tst_NavTrack)
#include "tst_NavTrack.moc"
