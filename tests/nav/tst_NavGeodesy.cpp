/*
 * Checks the NavGeodesy functions against solved problems from a text file and against values
 * worked out by hand. Each file line becomes one data row, whose first word chooses the function
 * to call and whose numbers hold both the arguments and the expected answer. Positions are
 * compared as a distance in metres through metresApart(), which does not use the code under test.
 * The remaining tests cover altitude, a path out and back, and the wrapping of angles.
 */
#include "nav/NavGeodesy.h"

#include <QFile>
#include <QTest>

#include <cmath>

namespace {

// One centimetre, about 9e-8 degrees of latitude. This is why failing positions are printed with
// 12 decimals.
constexpr double kToleranceMetres = 0.01;
constexpr double kPi = 3.14159265358979323846;

// Metres between two nearby points, on a sphere of the equatorial radius:
// enough to tell a centimetre apart without the geodesic code under test.
double metresApart(double lat1, double lon1, double lat2, double lon2)
{
    // Metres in one degree, about 111319.5. East-west degrees shrink with the cosine of the
    // latitude. This holds only for points close together.
    const double r = 6378137.0 * kPi / 180.0;
    const double dLat = (lat1 - lat2) * r;
    // The remainder takes the short way round: 179.9999 and -179.9999 differ by 0.0002 degrees and
    // not by 359.9998.
    const double dLon = std::remainder(lon1 - lon2, 360.0) * r * std::cos(lat1 * kPi / 180.0);
    return std::hypot(dLat, dLon);
}

} // namespace

class tst_NavGeodesy : public QObject {
    Q_OBJECT
private slots:
    void againstGeodSolve_data();
    void againstGeodSolve();
    void mountingDepthAndRoundTrip();
    void normalizedDegrees_data();
    void normalizedDegrees();
};

// Problems solved by GeographicLib's own GeodSolve (tests/data/nav/make-geodesy-cases.py).
void tst_NavGeodesy::againstGeodSolve_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<double>>("values");
    QFile file(QStringLiteral(VV_NAV_DATA_DIR "/geodesy-cases.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        QStringList parts = line.split(QLatin1Char(' '));
        const QString kind = parts.takeFirst();
        QList<double> values;
        for (const QString &p : parts)
            values << p.toDouble();
        // The whole line serves as the row name, so a failure shows its problem directly.
        QTest::newRow(qPrintable(line)) << kind << values;
        ++rows;
    }
    // Catches a file that opens but is empty or cut short.
    QVERIFY(rows >= 18);
}

void tst_NavGeodesy::againstGeodSolve()
{
    QFETCH(QString, kind);
    QFETCH(QList<double>, values);
    if (kind == QLatin1String("direct")) {
        // pointAt with a heading and a relative bearing that add up to the azimuth.
        const double heading = 30.0;
        // Values are start latitude and longitude, azimuth, distance, then the expected end point.
        // The azimuth is split: 100 becomes heading 30 plus relative bearing 70, so a function
        // that ignored either part would miss.
        const NavGeodesy::Point p = NavGeodesy::pointAt(
            { values[0], values[1] }, heading, values[2] - heading, values[3]);
        QVERIFY2(metresApart(p.latitude, p.longitude, values[4], values[5]) < kToleranceMetres,
            qPrintable(
                QStringLiteral("%1 %2").arg(p.latitude, 0, 'f', 12).arg(p.longitude, 0, 'f', 12)));
    } else if (kind == QLatin1String("inverse")) {
        // Values are the two points, then the expected azimuth and distance.
        const NavGeodesy::DistanceBearing r
            = NavGeodesy::between({ values[0], values[1] }, { values[2], values[3] });
        QVERIFY2(std::abs(r.distance - values[5]) < kToleranceMetres,
            qPrintable(QString::number(r.distance, 'f', 9)));
        // The range is half open: north is 0 and never 360.
        QVERIFY(r.bearing >= 0.0 && r.bearing < 360.0);
        // The bearing, as the sideways miss it makes at the far point.
        const double bearingError = std::remainder(r.bearing - values[4], 360.0) * kPi / 180.0;
        // The error in radians times the distance is the sideways miss. At 1000 km it may be 1e-8
        // radians, while at short range a larger angle passes, since it moves the point no
        // further.
        QVERIFY2(std::abs(bearingError) * r.distance < kToleranceMetres,
            qPrintable(QString::number(r.bearing, 'f', 9)));
    } else if (kind == QLatin1String("mount")) {
        // Values are the antenna's position, the heading, the forward and starboard offsets, then
        // the expected head position. Altitude and down offset are zero here.
        const NavGeodesy::Placed placed = NavGeodesy::headPosition(
            { values[0], values[1] }, 0.0, values[2], { values[3], values[4], 0.0 });
        QVERIFY2(metresApart(placed.point.latitude, placed.point.longitude, values[5], values[6])
                < kToleranceMetres,
            qPrintable(QStringLiteral("%1 %2")
                           .arg(placed.point.latitude, 0, 'f', 12)
                           .arg(placed.point.longitude, 0, 'f', 12)));
    } else {
        QFAIL("unknown kind");
    }
}

void tst_NavGeodesy::mountingDepthAndRoundTrip()
{
    const NavGeodesy::Point antenna { 59.008333333, 10.504166667 };
    const NavGeodesy::Mounting mounting { 3.0, -1.5, 2.25 };
    const double heading = 123.0;
    const NavGeodesy::Placed head = NavGeodesy::headPosition(antenna, 4.5, heading, mounting);
    // The down offset is subtracted from the antenna's altitude: 4.5 - 2.25 = 2.25.
    QCOMPARE(head.altitude, 2.25);
    // The head lies hypot(3, 1.5) metres away, at the heading turned by atan2(-1.5, 3).
    const NavGeodesy::DistanceBearing back = NavGeodesy::between(antenna, head.point);
    // About 3.354 metres. The negative starboard offset means port, which turns the direction by
    // -26.57 degrees, so the expected bearing is about 96.43.
    QVERIFY(std::abs(back.distance - std::hypot(3.0, 1.5)) < 1e-6);
    const double expectedBearing
        = NavGeodesy::normalizedDegrees(heading + std::atan2(-1.5, 3.0) * 180.0 / kPi);
    QVERIFY(std::abs(back.bearing - expectedBearing) < 1e-6);
    // A target 40 m out on the starboard beam and back.
    const NavGeodesy::Point target = NavGeodesy::pointAt(head.point, heading, 90.0, 40.0);
    const NavGeodesy::DistanceBearing toTarget = NavGeodesy::between(head.point, target);
    QVERIFY(std::abs(toTarget.distance - 40.0) < 1e-6);
    // The beam is 90 degrees right of the heading: 123 + 90 = 213.
    QVERIFY(std::abs(toTarget.bearing - 213.0) < 1e-6);
}

void tst_NavGeodesy::normalizedDegrees_data()
{
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("360") << 360.0 << 0.0;
    QTest::newRow("negative") << -90.0 << 270.0;
    QTest::newRow("two turns") << 725.0 << 5.0;
    // Adding 360 to -1e-20 rounds to exactly 360.0, which lies outside the range, so a plain wrap
    // is not enough and the result must be 0.
    QTest::newRow("tiny negative") << -1e-20 << 0.0;
}

void tst_NavGeodesy::normalizedDegrees()
{
    QFETCH(double, in);
    QFETCH(double, out);
    // For an expected 0 this comparison is exact, because QCOMPARE's tolerance is relative.
    // Neither 360 nor a tiny negative remainder passes.
    QCOMPARE(NavGeodesy::normalizedDegrees(in), out);
}

QTEST_APPLESS_MAIN(tst_NavGeodesy)
#include "tst_NavGeodesy.moc"
