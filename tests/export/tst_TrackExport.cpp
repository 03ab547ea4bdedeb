/*
 * Drives the convert program as a child process on recordings built in temporary directories, then
 * checks what it wrote with readers that share no code with it. Each test writes synthetic frames,
 * adds sidecar files with marks or NMEA sentences where it needs them, and runs the converter on
 * the first file. GPX and CSV output comes back through an embedded Python script as JSON, KML
 * output through GDAL's ogrinfo, and interpolated positions are compared with GeodSolve's
 * geodesics. Exit codes, messages and the directory's contents are checked too, so a failing run
 * must also leave no file behind.
 */
#include "nav/NavSidecarWriter.h"
#include "recording/RecordFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <cstring>

using namespace KtForwardSDK;

namespace {

// Every frame time is a millisecond offset from this. The marks' timeMs values, the times inside
// the NMEA sentences and several expected UTC strings are written out by hand to match, so a new
// value here means changing all of those as well.
constexpr uint64_t kT0 = 1700000000000ull; // 2023-11-14T22:13:20Z
constexpr double kPi = 3.14159265358979323846;

// The result of one child process. The defaults stand for a process that did not start or did not
// finish in time.
struct Run {
    // -1 differs from the 0, 1 and 2 that the tests expect, so a run that never exited normally
    // cannot pass an exit code check.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end and blocks meanwhile. Failure is reported only through exitCode, so
// callers must check it or the output they get.
Run run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted())
        return {};
    // The write is buffered and sent while waiting below. Closing the channel then gives the child
    // an end of file; without it, a program that reads standard input to its end, as GeodSolve
    // does, would wait until the timeout.
    p.write(input);
    p.closeWriteChannel();
    // After 60 s the result is the default one, and the QProcess destructor kills the child that
    // is still running.
    if (!p.waitForFinished(60000))
        return {};
    // exitCode() means nothing after a crash, so that case becomes -1, while the output is still
    // kept for the failure message.
    return { p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
        QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()) };
}

// VV_CONVERT_PATH must be a string literal supplied by the build, since QStringLiteral does not
// take a run-time string.
Run convert(const QStringList &args)
{
    return run(QStringLiteral(VV_CONVERT_PATH), args);
}

// A one-packet frame whose header carries a fix (0, 0: none) and a heading.
QByteArray frame(
    uint32_t serial, uint64_t utc, float latitude = 0, float longitude = 0, float yaw = 0)
{
    // Builds the datagram first, then overwrites three header fields in place. The offsets count
    // from the first byte, so the header must start the datagram. memcpy is used because a float
    // inside a byte buffer need not be aligned.
    QByteArray d = RecordFixtures::datagram(serial, 0, 1, RecordFixtures::kRecord, 0.1f, utc);
    std::memcpy(d.data() + offsetof(packageInfo, latitude), &latitude, sizeof latitude);
    std::memcpy(d.data() + offsetof(packageInfo, longitude), &longitude, sizeof longitude);
    std::memcpy(d.data() + offsetof(packageInfo, yaw), &yaw, sizeof yaw);
    return d;
}

// Wraps an NMEA body as '$' body '*' checksum. The body must be given without '$' and '*', since
// neither counts towards the sum.
QByteArray withChecksum(const QByteArray &body)
{
    // The checksum is the XOR of all the body's bytes. "AB" gives 0x41 ^ 0x42 = 0x03, and the
    // padding below makes that "03", because the field is two hex digits wide.
    uint8_t sum = 0;
    for (const char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// Python's own readers: the GPX's points and waypoints, or the CSV's rows, as JSON.
const char kReader[] = R"(
import csv, json, sys
import xml.etree.ElementTree as ET
kind, path = sys.argv[1], sys.argv[2]
if kind == 'csv':
    with open(path, newline='', encoding='utf-8') as f:
        print(json.dumps(list(csv.reader(f, strict=True))))
    sys.exit(0)
ns = {'g': 'http://www.topografix.com/GPX/1/1'}
root = ET.parse(path).getroot()
def place(e):
    t = e.find('g:time', ns)
    n = e.find('g:name', ns)
    k = e.find('g:type', ns)
    return {'lat': float(e.get('lat')), 'lon': float(e.get('lon')),
            'time': t.text if t is not None else '', 'name': n.text if n is not None else '',
            'type': k.text if k is not None else ''}
print(json.dumps({'root': root.tag, 'version': root.get('version'), 'creator': root.get('creator'),
    'trk': [t.find('g:name', ns).text for t in root.findall('g:trk', ns)],
    'trkpt': [place(p) for p in root.iterfind('g:trk/g:trkseg/g:trkpt', ns)],
    'wpt': [place(w) for w in root.findall('g:wpt', ns)]}))
)";

// Returns the file as Python sees it. If the script fails, its error is printed as a warning and
// the empty output parses to a null document, so the caller's size checks fail rather than crash.
QJsonDocument readBack(const QString &kind, const QString &path)
{
    // With -c, Python sets sys.argv[0] to "-c", so kind and path arrive as argv[1] and argv[2],
    // where the script looks for them.
    const Run r = run(QStringLiteral(VV_PYTHON),
        { QStringLiteral("-c"), QString::fromLatin1(kReader), kind, path });
    if (r.exitCode != 0)
        qWarning("%s", qPrintable(r.err));
    return QJsonDocument::fromJson(r.out.toUtf8());
}

// GeodSolve's answers, one line of numbers per problem.
QList<QList<double>> geodSolve(const QStringList &args, const QStringList &problems)
{
    // One problem per line goes in on standard input. Without -i each line is latitude, longitude,
    // azimuth and distance, and the answer begins with the end point; with -i it is two points,
    // and the answer is both azimuths and the distance. If GeodSolve cannot start, the list is
    // empty, which the callers' size checks catch.
    const Run r = run(QStringLiteral("GeodSolve"),
        args + QStringList { QStringLiteral("-p"), QStringLiteral("9") },
        problems.join(QLatin1Char('\n')).toLatin1() + '\n');
    QList<QList<double>> answers;
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QList<double> values;
        for (const QString &v : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            values << v.toDouble();
        answers << values;
    }
    return answers;
}

// Metres between two nearby points, on a sphere of the equatorial radius.
double metresApart(double lat1, double lon1, double lat2, double lon2)
{
    // Metres per degree, about 111319.5. A degree of longitude shrinks with the cosine of the
    // latitude, so the formula holds only for points close together and does not handle the 180
    // degree meridian.
    const double r = 6378137.0 * kPi / 180.0;
    return std::hypot((lat1 - lat2) * r, (lon1 - lon2) * r * std::cos(lat1 * kPi / 180.0));
}

// Hidden and system entries are listed as well, so a leftover temporary file shows up in the
// comparisons. Sorting by name gives a stable order to compare with.
QStringList entriesIn(const QString &dir)
{
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data fills the table for the
// test of the same name, which then runs once per row.
class tst_TrackExport : public QObject {
    Q_OBJECT
private slots:
    void gpxFromHeaderFixes_data();
    void gpxFromHeaderFixes();
    void csvFromRecordedNmea();
    void kmlReadByGdal();
    void noPositionWritesNothing();
    void badMount_data();
    void badMount();
};

void tst_TrackExport::gpxFromHeaderFixes_data()
{
    QTest::addColumn<QStringList>("clip");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("firstSerial");
    QTest::addColumn<int>("lastSerial");
    QTest::addColumn<int>("points");
    // Ten frames less the one without a fix leave nine points.
    QTest::newRow("whole recording") << QStringList() << QStringLiteral("run.gpx") << 1 << 10 << 9;
    // The #numbers count frames from 0 and both ends are included: #2 to #6 are serials 3 to 7.
    // Serial 6 has no fix, so four of those five become points.
    QTest::newRow("clip") << QStringList { QStringLiteral("--from"), QStringLiteral("#2"),
        QStringLiteral("--until"), QStringLiteral("#6") }
                          << QStringLiteral("run-clip-2-6.gpx") << 3 << 7 << 4;
}

// Ten frames moving north-east, the sixth without a fix; two bookmarks, one on that frame.
void tst_TrackExport::gpxFromHeaderFixes()
{
    QFETCH(QStringList, clip);
    QFETCH(QString, output);
    QFETCH(int, firstSerial);
    QFETCH(int, lastSerial);
    QFETCH(int, points);
    // Created anew for each row and deleted with its contents on return, so the directory listing
    // at the end sees this row's files alone.
    QTemporaryDir dir;
    // Returns float because the header stores floats. Near 122 degrees neighbouring floats are
    // about 7.6e-6 apart, so comparing with the unrounded double would miss the 1e-9 tolerance
    // used below.
    const auto latOf = [](int s) { return float(30.0 + s * 1e-4); };
    const auto lonOf = [](int s) { return float(122.0 + s * 2e-4); };
    std::vector<QByteArray> records;
    for (uint32_t s = 1; s <= 10; ++s)
        records.push_back(s == 6 ? frame(s, kT0 + s * 100)
                                 : frame(s, kT0 + s * 100, latOf(int(s)), lonOf(int(s)), 45));
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, RecordFixtures::join(records)));
    QVERIFY(RecordFixtures::writeFile(input + QStringLiteral(".marks.json"),
        QByteArrayLiteral(R"({"format": "vantorviewer-marks", "version": 1, "marks": [
            {"frame": 2, "number": 3, "timeMs": 1700000000300, "text": "wreck & <rock>\u0001"},
            {"frame": 5, "number": 6, "timeMs": 1700000000600, "text": "no fix here"}],
          "pins": [
            {"number": 1, "latitude": 30.25, "longitude": 122.125, "timeMs": 1700000000700,
             "text": "buoy <B>"},
            {"number": 2, "latitude": 95, "longitude": 122, "timeMs": 0},
            {"number": 3, "latitude": -0.5, "longitude": -0.75, "timeMs": 1700000000800}]})")));

    const Run r = convert(QStringList { QStringLiteral("--to"), QStringLiteral("gpx") } + clip
        + QStringList { input });
    // A damaged pin gives a warning, not a failure, so the exit code stays 0.
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The bookmark on serial 6 is not counted, as its frame has no position. Both bookmarked
    // frames lie inside the clip, so only the number of points differs between the rows.
    QVERIFY2(r.out.contains(QStringLiteral("%1 track points (%1 from the head), 1 bookmarks, 1 "
                                           "frames without a position (skipped), 2 pins")
                                .arg(points)),
        qPrintable(r.out));
    // The pin off the earth is named and left out.
    QVERIFY2(r.err.contains(QStringLiteral("has 1 damaged pins")), qPrintable(r.err));
    const QJsonObject gpx = readBack(QStringLiteral("gpx"), dir.filePath(output)).object();
    // ElementTree writes a tag's namespace in braces before its name, so this checks the namespace
    // and the root element at once.
    QCOMPARE(
        gpx.value("root").toString(), QStringLiteral("{http://www.topografix.com/GPX/1/1}gpx"));
    QCOMPARE(gpx.value("version").toString(), QStringLiteral("1.1"));
    QCOMPARE(gpx.value("creator").toString(), QStringLiteral("vantorviewer-convert"));
    // The script reads each track's name without testing that it exists, so a track with no name
    // makes the script fail and this count comes out as 0.
    QCOMPARE(gpx.value("trk").toArray().size(), 1);
    const QJsonArray trkpt = gpx.value("trkpt").toArray();
    QCOMPARE(trkpt.size(), points);
    // A failed check returns from the lambda only: the test is marked as failed but goes on to the
    // next statement.
    const auto check = [&](const QJsonObject &p, int serial) {
        QVERIFY(std::abs(p.value("lat").toDouble() - double(latOf(serial))) < 1e-9);
        QVERIFY(std::abs(p.value("lon").toDouble() - double(lonOf(serial))) < 1e-9);
        QCOMPARE(p.value("time").toString(),
            QDateTime::fromMSecsSinceEpoch(qint64(kT0) + serial * 100, Qt::UTC)
                .toString(Qt::ISODateWithMs));
    };
    check(trkpt.first().toObject(), firstSerial);
    check(trkpt.last().toObject(), lastSerial);
    // The frame without a fix is left out, not placed.
    for (const auto &p : trkpt)
        QVERIFY(
            p.toObject().value("time").toString() != QStringLiteral("2023-11-14T22:13:20.600Z"));
    const QJsonArray wpt = gpx.value("wpt").toArray();
    // The bookmark on a placed frame, then every pin (a clip has them all).
    QCOMPARE(wpt.size(), 3);
    // The bookmark takes the position and time of its frame, serial 3.
    check(wpt.first().toObject(), 3);
    QCOMPARE(wpt.first().toObject().value("name").toString(), QStringLiteral("wreck & <rock>"));
    // Bookmarks carry no type, which is what tells them from pins in the waypoint list.
    QCOMPARE(wpt.first().toObject().value("type").toString(), QString());
    const QJsonObject pin1 = wpt[1].toObject();
    QCOMPARE(pin1.value("lat").toDouble(), 30.25);
    QCOMPARE(pin1.value("lon").toDouble(), 122.125);
    QCOMPARE(pin1.value("time").toString(), QStringLiteral("2023-11-14T22:13:20.700Z"));
    QCOMPARE(pin1.value("name").toString(), QStringLiteral("Pin 1: buoy <B>"));
    QCOMPARE(pin1.value("type").toString(), QStringLiteral("pin"));
    // Leaving out pin 2 does not renumber the rest, and a pin without text is named by its number
    // alone, with no colon.
    const QJsonObject pin3 = wpt[2].toObject();
    QCOMPARE(pin3.value("lat").toDouble(), -0.5);
    QCOMPARE(pin3.value("lon").toDouble(), -0.75);
    QCOMPARE(pin3.value("name").toString(), QStringLiteral("Pin 3"));
    // Exactly the two inputs and the one output: no temporary file may remain.
    QStringList expected { QStringLiteral("run.DB"), QStringLiteral("run.DB.marks.json"), output };
    expected.sort();
    QCOMPARE(entriesIn(dir.path()), expected);
}

// No fix in the headers: the NMEA inputs recorded beside both files of the
// recording place the frames, moved by the mounting offsets.
void tst_TrackExport::csvFromRecordedNmea()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("run.DB"));
    const QString second = dir.filePath(QStringLiteral("run_1.DB"));
    // Serials 1 to 20 go to the first file and 21 to 40 to the second, 200 ms apart, so the first
    // ends at 4.0 s and the recording lasts until 8.0 s.
    std::vector<QByteArray> a, b;
    for (uint32_t s = 1; s <= 40; ++s)
        (s <= 20 ? a : b).push_back(frame(s, kT0 + s * 200));
    QVERIFY(RecordFixtures::writeFile(first, RecordFixtures::join(a)));
    QVERIFY(RecordFixtures::writeFile(second, RecordFixtures::join(b)));
    const QString source = QStringLiteral("nmea-udp:10110");
    // The order follows a live recording: open beside the first file, write, move on to the
    // second, write, close. The fix at 4 s is written after the move, so frames of the first file
    // from 2.2 to 3.8 s lie between fixes on either side of the file change. Closing comes before
    // the conversion reads the sidecars.
    NavSidecarWriter writer;
    QVERIFY(writer.open(first));
    QVERIFY(writer.writeNmea(qint64(kT0), source,
        withChecksum("GPGGA,221320.00,3000.00000,N,12200.00000,E,1,08,0.9,5.0,M,0.0,M,,")));
    QVERIFY(writer.writeNmea(qint64(kT0), source, withChecksum("HEHDT,350.0,T")));
    // NMEA packs degrees and minutes together: 3000.05400 is 30 degrees and 0.054 minutes, or
    // 30.0009 degrees. RMC has no altitude field, so this fix gives a position alone.
    QVERIFY(writer.writeNmea(qint64(kT0) + 2000, source,
        withChecksum("GPRMC,221322.00,A,3000.05400,N,12200.06600,E,2.0,45.0,141123,,,A")));
    QVERIFY(writer.writeNmea(qint64(kT0) + 2000, source, withChecksum("HEHDT,10.0,T")));
    QVERIFY(writer.continueWith(second));
    QVERIFY(writer.writeNmea(qint64(kT0) + 4000, source,
        withChecksum("GPGGA,221324.00,3000.12000,N,12200.09000,E,1,08,0.9,7.0,M,0.0,M,,")));
    QVERIFY(writer.writeNmea(qint64(kT0) + 4000, source, withChecksum("HEHDT,30.0,T")));
    writer.close();
    // The first pin's text holds a comma and quotes, which the CSV must quote and double. The
    // second pin's timeMs of 0 comes out as an empty utc field.
    QVERIFY(RecordFixtures::writeFile(first + QStringLiteral(".marks.json"),
        QByteArrayLiteral(R"({"format": "vantorviewer-marks", "version": 1, "marks": [],
          "pins": [{"number": 2, "latitude": 30.001, "longitude": 122.002, "timeMs": 1700000001000,
                    "text": "rock, \"big\""},
                   {"number": 5, "latitude": 29.5, "longitude": -0.25, "timeMs": 0}]})")));

    // Only the first file is named. The 35 placed and 5 skipped frames expected below add up to
    // 40, so the second file must have been picked up as well.
    const Run r = convert({ QStringLiteral("--to"), QStringLiteral("csv"),
        QStringLiteral("--mount"), QStringLiteral("2,1,0.5"), first });
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    // Frames after 7 s are further than 3 s from every fix.
    QVERIFY2(r.out.contains(QStringLiteral("35 track points (35 from NMEA), 0 bookmarks, 5 frames "
                                           "without a position (skipped), 2 pins")),
        qPrintable(r.out));
    const QJsonArray rows = readBack(QStringLiteral("csv"), dir.filePath("run.csv")).array();
    // One header row, 35 frames and 2 pins. The last placed frame, serial 35 at 7.0 s, is exactly
    // 3 s after the last fix, so the limit itself still counts as near enough.
    QCOMPARE(rows.size(), 38);
    QCOMPARE(rows.first().toArray().toVariantList(),
        QVariantList({ "frame", "number", "utc", "latitude", "longitude", "altitude", "heading",
            "source", "kind", "text" }));
    // The pins after the frames.
    QCOMPARE(rows[36].toArray().toVariantList(),
        QVariantList({ "", "2", "2023-11-14T22:13:21.000Z", "30.0010000", "122.0020000", "", "", "",
            "pin", "rock, \"big\"" }));
    QCOMPARE(rows[37].toArray().toVariantList(),
        QVariantList({ "", "5", "", "29.5000000", "-0.2500000", "", "", "", "pin", "" }));

    // The antenna between its fixes (the geodesic between them, by time), then the head from it.
    struct Fix {
        // Milliseconds after kT0, then degrees.
        double t, lat, lon;
    };
    // The same three positions as in the sentences above, with their minutes divided by 60.
    const Fix fixes[] = { { 0, 30.0, 122.0 }, { 2000, 30.0 + 0.054 / 60, 122.0 + 0.066 / 60 },
        { 4000, 30.0 + 0.12 / 60, 122.0 + 0.09 / 60 } };
    // Solves both legs backwards from their end points. In each answer, value 0 is the bearing at
    // the start and value 2 the length in metres. Seventeen significant digits carry a double
    // through text unchanged.
    const QList<QList<double>> legs = geodSolve({ QStringLiteral("-i") },
        { QStringLiteral("%1 %2 %3 %4")
                .arg(fixes[0].lat, 0, 'g', 17)
                .arg(fixes[0].lon, 0, 'g', 17)
                .arg(fixes[1].lat, 0, 'g', 17)
                .arg(fixes[1].lon, 0, 'g', 17),
            QStringLiteral("%1 %2 %3 %4")
                .arg(fixes[1].lat, 0, 'g', 17)
                .arg(fixes[1].lon, 0, 'g', 17)
                .arg(fixes[2].lat, 0, 'g', 17)
                .arg(fixes[2].lon, 0, 'g', 17) });
    QCOMPARE(legs.size(), 2);
    const double headings[] = { 350, 10, 30 };
    QStringList antennaProblems;
    QList<double> expectedHeading, expectedAltitude;
    for (int s = 1; s <= 35; ++s) {
        const double t = s * 200;
        // A frame at exactly 2000 ms belongs to the second leg with a fraction of 0, which is the
        // same point as the end of the first.
        const int leg = t < 2000 ? 0 : 1;
        // The fraction of the leg covered: 0.5 at 1000 ms. Past the last fix it is held at 1, so
        // at 7000 ms the raw 2.5 becomes 1 and the antenna stays at the last fix.
        const double f = std::min(1.0, (t - fixes[leg].t) / 2000);
        antennaProblems << QStringLiteral("%1 %2 %3 %4")
                               .arg(fixes[leg].lat, 0, 'g', 17)
                               .arg(fixes[leg].lon, 0, 'g', 17)
                               .arg(legs[leg][0], 0, 'g', 17)
                               .arg(legs[leg][2] * f, 0, 'g', 17);
        // Takes the short way round: 10 - 350 = -340 becomes a turn of +20. Halfway, at 1000 ms,
        // 350 + 10 + 360 = 720 wraps to a heading of 0, where plain averaging would give 180.
        const double turn = std::remainder(headings[leg + 1] - headings[leg], 360.0);
        expectedHeading << std::fmod(headings[leg] + turn * f + 360.0, 360.0);
        // Altitudes come with the GGA fixes only (at 0 and 4 s).
        expectedAltitude << 5.0 + 2.0 * std::min(1.0, t / 4000) - 0.5;
    }
    // Without -i, each problem goes from the leg's start along its bearing for the distance
    // covered, and the answer's first two values are the antenna's position.
    const QList<QList<double>> antenna = geodSolve({}, antennaProblems);
    QCOMPARE(antenna.size(), 35);
    QStringList headProblems;
    // The mount 2,1,0.5 puts the head 2 m ahead of the antenna, 1 m to its right and 0.5 m below
    // it. On the ground that is about 26.57 degrees clockwise of the heading and 2.236 m away; the
    // 0.5 m was taken off the altitude above.
    const double offsetBearing = std::atan2(1.0, 2.0) * 180 / kPi;
    for (int i = 0; i < 35; ++i)
        headProblems << QStringLiteral("%1 %2 %3 %4")
                            .arg(antenna[i][0], 0, 'g', 17)
                            .arg(antenna[i][1], 0, 'g', 17)
                            .arg(expectedHeading[i] + offsetBearing, 0, 'g', 17)
                            .arg(std::hypot(2.0, 1.0), 0, 'g', 17);
    const QList<QList<double>> head = geodSolve({}, headProblems);
    QCOMPARE(head.size(), 35);

    for (int i = 0; i < 35; ++i) {
        // Row 0 is the header. The frame column counts from 0 and the number column is the serial,
        // so both follow from i.
        const QJsonArray row = rows[i + 1].toArray();
        QCOMPARE(row.size(), 10);
        QCOMPARE(row[0].toString(), QString::number(i));
        QCOMPARE(row[1].toString(), QString::number(i + 1));
        QCOMPARE(row[2].toString(),
            QDateTime::fromMSecsSinceEpoch(qint64(kT0) + (i + 1) * 200, QTimeZone::utc())
                .toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'")));
        // Seven decimals, as in the pin rows, round by up to 5e-8 degree: about 5.6 mm in latitude
        // and 4.8 mm in longitude here, 7.4 mm together. The 0.01 m limit therefore leaves little
        // room for any other error.
        const double metres = metresApart(
            row[3].toString().toDouble(), row[4].toString().toDouble(), head[i][0], head[i][1]);
        QVERIFY2(metres <= 0.01, qPrintable(QStringLiteral("frame %1: %2 m").arg(i).arg(metres)));
        QVERIFY(std::abs(row[5].toString().toDouble() - expectedAltitude[i]) < 1e-3);
        // The difference is wrapped so that 359.9995 and 0 count as 0.0005 apart rather than
        // nearly 360.
        QVERIFY2(std::abs(std::remainder(row[6].toString().toDouble() - expectedHeading[i], 360.0))
                < 1e-3,
            qPrintable(row[6].toString()));
        QCOMPARE(row[7].toString(), QStringLiteral("nmea"));
        QCOMPARE(row[8].toString(), QStringLiteral("frame"));
        QCOMPARE(row[9].toString(), QString());
    }
}

void tst_TrackExport::kmlReadByGdal()
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    // GDAL is optional: without it the test is skipped before any file is made.
    if (ogrinfo.isEmpty())
        QSKIP("ogrinfo (package gdal-bin) is not installed");
    QTemporaryDir dir;
    std::vector<QByteArray> records;
    // Southern latitudes, and one longitude for all, so the track runs straight south and the
    // signs get checked.
    for (uint32_t s = 1; s <= 5; ++s)
        records.push_back(frame(s, kT0 + s * 100, float(-33.8 - s * 1e-4), 151.2f, 10));
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, RecordFixtures::join(records)));
    QVERIFY(RecordFixtures::writeFile(input + QStringLiteral(".marks.json"),
        QByteArrayLiteral(R"({"format": "vantorviewer-marks", "version": 1, "marks": [
            {"frame": 3, "number": 4, "timeMs": 1700000000400, "text": "anchor"}],
          "pins": [{"number": 1, "latitude": -33.75, "longitude": 151.125,
                    "timeMs": 1700000000900, "text": "buoy"}]})")));
    // A name that is taken stays as it is.
    QVERIFY(RecordFixtures::writeFile(dir.filePath(QStringLiteral("run.kml")), "mine"));
    const Run r = convert({ QStringLiteral("--to"), QStringLiteral("kml"), input });
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(RecordFixtures::readFile(dir.filePath(QStringLiteral("run.kml"))), QByteArray("mine"));
    // The taken name makes the converter add a number instead of overwriting.
    const QString kml = dir.filePath(QStringLiteral("run (1).kml"));
    // -so prints a summary without the features. ogrinfo counts per layer, so the count of 3 below
    // needs the track, the bookmark and the pin in one layer.
    const Run summary = run(ogrinfo, { QStringLiteral("-al"), QStringLiteral("-so"), kml });
    QVERIFY2(summary.exitCode == 0, qPrintable(summary.err));
    // The track, the bookmark and the pin.
    QVERIFY2(summary.out.contains(QStringLiteral("Feature Count: 3")), qPrintable(summary.out));
    const Run all = run(ogrinfo, { QStringLiteral("-al"), kml });
    // Five points along the line (the header's floats as they are), the bookmark at the fourth.
    const QString lon = QString::number(double(151.2f), 'f', 9);
    // Cuts out the text between the opening bracket and the next closing one. If there is no line,
    // the result is empty and splits into a single piece, so the count of 5 fails. KML puts
    // longitude before latitude.
    const QString line
        = all.out.section(QStringLiteral("LINESTRING ("), 1).section(QLatin1Char(')'), 0, 0);
    QCOMPARE(line.split(QLatin1Char(',')).size(), 5);
    QVERIFY2(line.startsWith(
                 lon + QLatin1Char(' ') + QString::number(double(float(-33.8 - 1e-4)), 'f', 9)),
        qPrintable(line));
    // Trailing zeros are trimmed from the latitude to match how ogrinfo prints the point. The
    // longitude, 151.199996948 as a float, ends in none and needs no trimming.
    QVERIFY2(all.out.contains(QStringLiteral("POINT (%1 %2)")
                                  .arg(lon,
                                      QString::number(double(float(-33.8 - 4e-4)), 'f', 9)
                                          .remove(QRegularExpression(QStringLiteral("0+$"))))),
        qPrintable(all.out));
    QVERIFY2(all.out.contains(QStringLiteral("Name (String) = anchor")), qPrintable(all.out));
    QVERIFY2(all.out.contains(QStringLiteral("Name (String) = Pin 1: buoy")), qPrintable(all.out));
    QVERIFY2(all.out.contains(QStringLiteral("POINT (151.125 -33.75)")), qPrintable(all.out));
}

void tst_TrackExport::noPositionWritesNothing()
{
    QTemporaryDir dir;
    std::vector<QByteArray> records;
    // The fix stays at 0, 0 and no sidecar is written, so there is no other source of positions.
    for (uint32_t s = 1; s <= 5; ++s)
        records.push_back(frame(s, kT0 + s * 100));
    const QString input = dir.filePath(QStringLiteral("run.DB"));
    QVERIFY(RecordFixtures::writeFile(input, RecordFixtures::join(records)));
    // Random bytes: whatever floats sit where a header's fix would be place nothing.
    QByteArray noise(RecordFixtures::kRecord * 30, '\0');
    // A fixed seed makes the same bytes on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (char &c : noise)
        c = char(rng.bounded(256));
    const QString random = dir.filePath(QStringLiteral("noise.DB"));
    QVERIFY(RecordFixtures::writeFile(random, noise));
    // Taken after both inputs are written and before the first conversion, so any later difference
    // comes from the converter.
    const QStringList before = entriesIn(dir.path());
    for (const char *format : { "gpx", "kml", "csv" }) {
        for (const QString &file : { input, random }) {
            const Run r = convert({ QStringLiteral("--to"), QString::fromLatin1(format), file });
            // 1 means the conversion failed; a wrong command line gives 2, as badMount expects.
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains(QFileInfo(file).fileName()
                         + QStringLiteral(": failed: no frame has a position")),
                qPrintable(r.err));
            // Checked after each of the six runs, so a leftover is pinned to the format and input
            // that made it.
            QCOMPARE(entriesIn(dir.path()), before);
        }
    }
}

void tst_TrackExport::badMount_data()
{
    QTest::addColumn<QStringList>("args");
    // No x.DB is created here. The error must name --mount, so the option has to be rejected
    // before a missing input is reported.
    const auto mount = [](const char *value, const char *format = "gpx") {
        return QStringList { QStringLiteral("--to"), QString::fromLatin1(format),
            QStringLiteral("--mount"), QString::fromLatin1(value), QStringLiteral("x.DB") };
    };
    QTest::newRow("two numbers") << mount("1,2");
    QTest::newRow("four numbers") << mount("1,2,3,4");
    QTest::newRow("not a number") << mount("a,0,0");
    // 1e2 is only 100 and would be within range, so it is the notation that must be refused.
    QTest::newRow("an exponent") << mount("1e2,0,0");
    QTest::newRow("not finite") << mount("inf,0,0");
    QTest::newRow("too far") << mount("1000.5,0,0");
    // Two commas make three fields, so the count is right but none of them is a number.
    QTest::newRow("empty") << mount(",,");
    // The offsets are valid here; the format is what does not go with --mount.
    QTest::newRow("not a track") << mount("1,2,3", "evd");
}

void tst_TrackExport::badMount()
{
    QFETCH(QStringList, args);
    const Run r = convert(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.contains(QStringLiteral("--mount")), qPrintable(r.err));
}

// The guiless main creates a QCoreApplication, enough for QProcess and free of any need for a
// display. The .moc include must follow the class, since Q_OBJECT is used in a source file and its
// generated code needs the full definition.
QTEST_GUILESS_MAIN(tst_TrackExport)
#include "tst_TrackExport.moc"
