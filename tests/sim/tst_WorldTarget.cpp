// A point target fixed in the world: given on the command line by its
// latitude and longitude, it shows in the head's frames at the range sample
// of its geodesic distance and in the beam of its bearing from the head's
// heading, wherever the track has taken the head; outside the fan it adds
// nothing.

#include "FrameBuilder.h"
#include "HeadState.h"
#include "SceneModel.h"
#include "SimOptions.h"
#include "SimTrack.h"

#include <GeographicLib/Geodesic.hpp>

#include <QTest>

#include <cmath>
#include <cstring>

Q_DECLARE_METATYPE(SimConfig)

namespace {

struct Peak {
    int row = -1, beam = -1;
    int rise = 0; // how far the sample rose over the frame without the target
};

// Where a frame differs most from the same frame without the target (16-bit beam data).
Peak strongestRise(const BuiltFrame &with, const BuiltFrame &without)
{
    const int beams = with.header.numPerRow;
    const auto *a = reinterpret_cast<const uint16_t *>(with.data);
    const auto *b = reinterpret_cast<const uint16_t *>(without.data);
    Peak peak;
    for (std::size_t i = 0; i < with.size / 2; ++i) {
        const int rise = int(a[i]) - int(b[i]);
        if (rise > peak.rise)
            peak = { int(i) / beams, int(i) % beams, rise };
    }
    return peak;
}

SimConfig headOnTrack(double latitude, double longitude, double course, double knots, double turn)
{
    SimConfig config;
    config.format.beamSampleCode = 1; // no saturation, so the peak is one sample
    config.nav.trackSet = true;
    config.nav.track = { latitude, longitude, course, knots, turn };
    return config;
}

} // namespace

class tst_WorldTarget : public QObject {
    Q_OBJECT
private slots:
    void options_data();
    void options();
    void targetInTheFrame_data();
    void targetInTheFrame();
};

void tst_WorldTarget::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("set");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("none") << QStringList {} << true << false << 0.0 << 0.0;
    QTest::newRow("both") << QStringList { "--target-lat", "-33.25", "--target-lon", "151.5" }
                          << true << true << -33.25 << 151.5;
    QTest::newRow("only latitude")
        << QStringList { "--target-lat", "30" } << false << false << 0.0 << 0.0;
    QTest::newRow("only longitude")
        << QStringList { "--target-lon", "122" } << false << false << 0.0 << 0.0;
    QTest::newRow("latitude past the pole") << QStringList { "--target-lat", "90.5", "--target-lon",
        "122" } << false << true << 0.0 << 0.0;
    QTest::newRow("longitude out of range") << QStringList { "--target-lat", "30", "--target-lon",
        "-181" } << false << true << 0.0 << 0.0;
    QTest::newRow("not a number") << QStringList { "--target-lat", "north", "--target-lon", "122" }
                                  << false << true << 0.0 << 0.0;
}

void tst_WorldTarget::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, accepted);
    QFETCH(bool, set);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    SimConfig config;
    QString message;
    const auto outcome
        = SimOptions::parse(QStringList { "sonar-sim" } + arguments, config, message);
    QCOMPARE(outcome == SimOptions::Run, accepted);
    if (!accepted) {
        QVERIFY2(message.contains("--target-l"), qPrintable(message));
        return;
    }
    QCOMPARE(config.nav.target.set, set);
    QCOMPARE(config.nav.trackOn(), set);
    if (set) {
        QCOMPARE(config.nav.target.latitude, latitude);
        QCOMPARE(config.nav.target.longitude, longitude);
    }
}

void tst_WorldTarget::targetInTheFrame_data()
{
    QTest::addColumn<SimConfig>("config");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("targetLatitude");
    QTest::addColumn<double>("targetLongitude");
    QTest::addColumn<bool>("seen");
    QTest::addColumn<double>("distance"); // metres from the head at that time
    QTest::addColumn<double>("bearing"); // degrees from its heading, starboard positive

    // Positions worked out once with GeographicLib's direct geodesic problem.
    QTest::newRow("50 m ahead, heading north")
        << headOnTrack(30, 122, 0, 0, 0) << 0.0 << 30.000451050 << 122.0 << true << 50.0 << 0.0;
    QTest::newRow("50 m, 20 degrees to starboard, heading 87.3, south and west")
        << headOnTrack(-33.5125, -70.2375, 87.3, 0, 0) << 0.0 << -33.512634056 << -70.236986185
        << true << 50.0 << 20.0;
    QTest::newRow("50 m behind the head")
        << headOnTrack(30, 122, 0, 0, 0) << 0.0 << 29.999548950 << 122.0 << false << 50.0 << 180.0;

    // On a turning track, the head's place and heading at that time count.
    const auto relative
        = [](const SimConfig &config, double seconds, double bearing, double distance) {
              const TrackPoint head = SimTrack(config.nav.track).at(seconds);
              double latitude = 0, longitude = 0;
              GeographicLib::Geodesic::WGS84().Direct(head.latitude, head.longitude,
                  head.course + bearing, distance, latitude, longitude);
              return std::make_pair(latitude, longitude);
          };
    const SimConfig turning = headOnTrack(45.5, -63.25, 350, 2, 1.5);
    const auto port = relative(turning, 20, -40, 30);
    QTest::newRow("30 m, 40 degrees to port, 20 s into a turn")
        << turning << 20.0 << port.first << port.second << true << 30.0 << -40.0;
    const auto wide = relative(turning, 20, 75, 30);
    QTest::newRow("outside the fan to starboard")
        << turning << 20.0 << wide.first << wide.second << false << 30.0 << 75.0;
    const auto far = relative(turning, 20, 0, 300);
    QTest::newRow("beyond the range")
        << turning << 20.0 << far.first << far.second << false << 300.0 << 0.0;
}

void tst_WorldTarget::targetInTheFrame()
{
    QFETCH(SimConfig, config);
    QFETCH(double, seconds);
    QFETCH(double, targetLatitude);
    QFETCH(double, targetLongitude);
    QFETCH(bool, seen);
    QFETCH(double, distance);
    QFETCH(double, bearing);

    const SceneModel scene(config.seed);
    FrameBuilder plain(config, scene);
    SimConfig withTarget = config;
    withTarget.nav.target = { true, targetLatitude, targetLongitude };
    FrameBuilder targeted(withTarget, scene);
    const HeadSettings s = HeadState::defaults(config);
    const FrameGeometry g = HeadState::geometry(s, config);

    const uint32_t frameNumber = 7;
    const BuiltFrame without = plain.build(s, frameNumber, seconds, 1700000000000ull);
    const BuiltFrame with = targeted.build(s, frameNumber, seconds, 1700000000000ull);
    QVERIFY(with.size > 0);
    QCOMPARE(with.size, without.size);
    if (!seen) {
        QCOMPARE(std::memcmp(with.data, without.data, with.size), 0);
        return;
    }
    const Peak peak = strongestRise(with, without);
    const double row = distance / g.rangeStep;
    const double beam = (bearing + 0.5 * g.aperture) * g.beams / g.aperture - 0.5;
    QVERIFY2(std::abs(peak.row - row) <= 1.0,
        qPrintable(QString("row %1, expected %2").arg(peak.row).arg(row)));
    QVERIFY2(std::abs(peak.beam - beam) <= 1.0,
        qPrintable(QString("beam %1, expected %2").arg(peak.beam).arg(beam)));
    // Well above the seabed and the speckle: a bright point on the screen.
    QVERIFY2(peak.rise > 60, qPrintable(QString("rise %1").arg(peak.rise)));
}

QTEST_GUILESS_MAIN(tst_WorldTarget)
#include "tst_WorldTarget.moc"
