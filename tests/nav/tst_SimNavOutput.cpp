/*
 * Checks the simulator's navigation output by reading it back with the viewer's own parsers. The
 * first tests work in memory: SimTrack gives the expected position, NavSender::cycle() gives the
 * messages for one moment, and parse() turns these into readings to compare with the track, with
 * and without faults switched on. The last test starts the simulator as a process, receives its
 * output over UDP, has pynmea2 read the same sentences, and compares the position in a sonar
 * packet header with the same track.
 */
#include "MavlinkEncoder.h"
#include "NavSender.h"
#include "NmeaEncoder.h"
#include "SimTrack.h"
#include "nav/MavlinkParser.h"
#include "nav/NavReadingFrom.h"
#include "nav/NavReceiver.h"
#include "nav/NmeaParser.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <cmath>
#include <cstring>

namespace {

SimConfig navConfig()
{
    SimConfig c;
    // In order: latitude, longitude, course in degrees, speed in knots and turn in degrees per
    // second. After 10 s the course is 30 + 0.5 * 10 = 35.
    c.nav.track = { 59.5, 10.25, 30.0, 6.0, 0.5 };
    c.nav.nmeaPort = 10110;
    c.nav.mavlinkPort = 14550;
    return c;
}

// What one cycle reads back as. nmea has an outcome for each sentence sent, but nmeaReadings only
// those accepted, so the two share indexes only while nothing is refused.
struct Parsed {
    QList<NmeaParser::Outcome> nmea;
    QList<NavReading> nmeaReadings;
    QList<NavReading> mavlinkReadings;
    uint64_t badCrc = 0;
};

// Sends a cycle through fresh parsers, so badCrc counts this cycle alone. Readings keep the order
// in which the messages were sent, and the tests pick them by index.
Parsed parse(const NavSender::Cycle &c)
{
    Parsed out;
    NmeaParser nmea;
    for (const QByteArray &s : c.nmea) {
        NmeaSentence sentence;
        out.nmea.append(
            nmea.parse(std::string_view(s.constData(), std::size_t(s.size())), sentence));
        if (out.nmea.back() == NmeaParser::Outcome::Accepted)
            out.nmeaReadings.append(NavReadingFrom::nmea(sentence));
    }
    MavlinkParser mavlink;
    for (const QByteArray &f : c.mavlink)
        mavlink.feedDatagram(reinterpret_cast<const uint8_t *>(f.constData()),
            std::size_t(f.size()), [&](const MavlinkMessage &m) {
                out.mavlinkReadings.append(NavReadingFrom::mavlink(m));
            });
    out.badCrc = mavlink.count(MavlinkParser::Count::BadCrc);
    return out;
}

} // namespace

class tst_SimNavOutput : public QObject {
    Q_OBJECT
private slots:
    void track_data();
    void track();
    void cycleReadsBack();
    void faults();
    void simulatorEndToEnd();
};

void tst_SimNavOutput::track_data()
{
    QTest::addColumn<double>("course");
    QTest::addColumn<double>("turn");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("north"); // metres expected
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("endCourse");
    // 1 knot for an hour is a nautical mile.
    QTest::newRow("north an hour") << 0.0 << 0.0 << 3600.0 << 1852.0 << 0.0 << 0.0;
    QTest::newRow("east an hour") << 90.0 << 0.0 << 3600.0 << 0.0 << 1852.0 << 90.0;
    // A full circle at 1 degree per second ends where it began.
    QTest::newRow("full circle") << 0.0 << 1.0 << 360.0 << 0.0 << 0.0 << 0.0;
    // Half a circle to port from north: radius v/w, ends 2r west.
    const double r = 1852.0 / 3600.0 / (M_PI / 180.0);
    // 1 knot is 0.5144 m/s and 1 degree per second 0.01745 rad/s, so r is about 29.5 m and the end
    // lies about 59 m west. The course of -180 has to come out as 180.
    QTest::newRow("half circle to port") << 0.0 << -1.0 << 180.0 << 0.0 << -2 * r << 180.0;
}

void tst_SimNavOutput::track()
{
    QFETCH(double, course);
    QFETCH(double, turn);
    QFETCH(double, seconds);
    QFETCH(double, north);
    QFETCH(double, east);
    QFETCH(double, endCourse);
    // The start is on the equator, where a degree of longitude is as long as one of latitude, so
    // one factor serves both checks below.
    const SimTrack track({ 0.0, 20.0, course, 1.0, turn });
    const TrackPoint p = track.at(seconds);
    // One centimetre in 1852 m leaves little room: SimTrack has to use nearly the same metres per
    // degree. With 111111 the hour north would be off by about 3.5 m.
    QVERIFY(std::abs(p.latitude * 111320.0 - north) < 0.01);
    QVERIFY(std::abs((p.longitude - 20.0) * 111320.0 - east) < 0.01);
    // After a full circle, rounding may leave the course just under 360 where 0 is expected; the
    // second test accepts that.
    QVERIFY(std::abs(p.course - endCourse) < 1e-9 || std::abs(p.course - endCourse - 360) < 1e-9);
    QCOMPARE(p.speed, 1852.0 / 3600.0);
}

void tst_SimNavOutput::cycleReadsBack()
{
    const SimConfig config = navConfig();
    SimClock clock;
    NavSender sender(config, clock);
    const double t = 123.4;
    // The first argument is the time along the track in seconds, the second the UTC time in
    // milliseconds since 1970.
    const NavSender::Cycle c = sender.cycle(t, 1734480000123);
    QCOMPARE(c.nmea.size(), 5);
    QCOMPARE(c.mavlink.size(), 5);
    const Parsed parsed = parse(c);
    // Has to come before the readings are picked by index: one refused sentence would shift all
    // those after it.
    for (NmeaParser::Outcome o : parsed.nmea)
        QCOMPARE(o, NmeaParser::Outcome::Accepted);
    QCOMPARE(parsed.mavlinkReadings.size(), 5);

    // At 123.4 s the course is 30 + 0.5 * 123.4 = 91.7 degrees. That is far from north, so the
    // plain differences below need no wrap at 360; a time that brings the course near 0 would.
    const TrackPoint p = SimTrack(config.nav.track).at(t);
    const NavReading &gga = parsed.nmeaReadings[0];
    QVERIFY(gga.position);
    // Four decimals of minutes: within 2e-6 degrees.
    QVERIFY(std::abs(gga.position->latitude - p.latitude) < 2e-6);
    // The last decimal of the minutes is 0.0001 / 60, about 1.7e-6 degrees, so the limit holds
    // whether the encoder rounds or cuts off.
    QVERIFY(std::abs(gga.position->longitude - p.longitude) < 2e-6);
    const NavReading &rmc = parsed.nmeaReadings[1];
    QVERIFY(std::abs(*rmc.speed - p.speed) < 0.01);
    QVERIFY(std::abs(*rmc.course - p.course) < 0.01);
    QVERIFY(std::abs(*parsed.nmeaReadings[3].heading - p.course) < 0.01);

    const NavReading &global = parsed.mavlinkReadings[0];
    QVERIFY(std::abs(global.position->latitude - p.latitude) < 1e-7);
    QVERIFY(std::abs(global.position->longitude - p.longitude) < 1e-7);
    QVERIFY(std::abs(*global.heading - p.course) < 0.01);
    QVERIFY(std::abs(*global.speed - p.speed) < 0.01);
    QVERIFY(std::abs(*global.course - p.course) < 2);
    QVERIFY(std::abs(*parsed.mavlinkReadings[2].heading - p.course) < 1e-3);
    QVERIFY(parsed.mavlinkReadings[2].attitude);
}

void tst_SimNavOutput::faults()
{
    SimClock clock;
    {
        SimConfig config = navConfig();
        // At 1 the fault hits the whole cycle: every sentence must fail its checksum, and the five
        // MAVLink frames must give no reading and be counted as bad CRCs.
        config.nav.faults.badChecksum = 1;
        NavSender sender(config, clock);
        const Parsed parsed = parse(sender.cycle(10, 1734480000000));
        for (NmeaParser::Outcome o : parsed.nmea)
            QCOMPARE(o, NmeaParser::Outcome::BadChecksum);
        QCOMPARE(parsed.mavlinkReadings.size(), 0);
        QCOMPARE(parsed.badCrc, uint64_t(5));
    }
    {
        SimConfig config = navConfig();
        config.nav.faults.gap = 1;
        NavSender sender(config, clock);
        // Nothing is parsed here, so the UTC time does not matter. The two calls look at different
        // moments and at one output each.
        QVERIFY(sender.cycle(10, 0).nmea.isEmpty());
        QVERIFY(sender.cycle(14.9, 0).mavlink.isEmpty());
    }
    {
        SimConfig config = navConfig();
        // Both readings must agree exactly. Without the freeze the ship would cover about 185 m in
        // the 60 s between them, at 6 knots.
        config.nav.faults.freezeAfter = 10;
        NavSender sender(config, clock);
        const Parsed early = parse(sender.cycle(10, 1734480000000));
        const Parsed late = parse(sender.cycle(70, 1734480060000));
        QCOMPARE(late.nmeaReadings[0].position->latitude, early.nmeaReadings[0].position->latitude);
        QCOMPARE(late.mavlinkReadings[0].position->longitude,
            early.mavlinkReadings[0].position->longitude);
        // Compares the sentence as bytes. GGA carries the time of day, so that has to stand still
        // as well although the UTC passed in is 60 s later.
        QCOMPARE(sender.cycle(70, 1734480060000).nmea[0], sender.cycle(10, 1734480000000).nmea[0]);
    }
    {
        SimConfig config = navConfig();
        config.nav.faults.jump = 1;
        NavSender sender(config, clock);
        const Parsed parsed = parse(sender.cycle(10, 1734480000000));
        const TrackPoint p = SimTrack(config.nav.track).at(10);
        // The jump adds 0.01 degrees of latitude, about 1.1 km, thousands of times the tolerance.
        QVERIFY(std::abs(parsed.nmeaReadings[0].position->latitude - (p.latitude + 0.01)) < 2e-6);
    }
}

// The simulator on the wire: its NMEA read by our receiver and by pynmea2,
// its MAVLink by our receiver, its packet headers carrying the same track.
void tst_SimNavOutput::simulatorEndToEnd()
{
    // The ports below are fixed, so outside a network namespace of its own the test could meet
    // another program using them.
    if (!qEnvironmentVariableIsSet("VV_NETNS"))
        QSKIP("runs only inside scripts/netns-run");
    NavReceiver nmea(*NavSourceAddress::parse(QStringLiteral("nmea-udp:10110")));
    NavReceiver mavlink(*NavSourceAddress::parse(QStringLiteral("mavlink-udp:14550")));
    // The spies are connected before start(), so that no early signal is missed.
    QSignalSpy nmeaInputs(&nmea, &NavReceiver::inputsReceived);
    QSignalSpy mavlinkInputs(&mavlink, &NavReceiver::inputsReceived);
    QUdpSocket data;
    // Port 0 lets the system choose a free one. The socket is bound before the simulator starts,
    // because its number goes into the --stream-to argument.
    QVERIFY(data.bind(QHostAddress::LocalHost, 0));
    nmea.start();
    mavlink.start();

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(SONAR_SIM_PATH),
        { "--command-port", "15007", "--discovery-port", "19001", "--track-lat", "-33.8",
            "--track-lon", "151.2", "--track-course", "45", "--track-speed", "4", "--nmea-to",
            "127.0.0.1:10110", "--mavlink-to", "127.0.0.1:14550", "--nav-rate", "10", "--stream-to",
            QStringLiteral("127.0.0.1:%1").arg(data.localPort()), "--autostart", "--samples", "64",
            "--beams", "64" });
    QVERIFY(sim.waitForStarted());

    // One signal can carry several inputs, so the vectors' sizes are added up; the spy's own count
    // would give signals, not messages.
    auto count = [](const QSignalSpy &spy) {
        int n = 0;
        for (const QList<QVariant> &args : spy)
            n += args.at(0).value<QVector<NavInput>>().size();
        return n;
    };
    // A cycle has five sentences, so ten inputs span two cycles, enough for each type to turn up.
    QTRY_VERIFY_WITH_TIMEOUT(count(nmeaInputs) >= 10 && count(mavlinkInputs) >= 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(data.hasPendingDatagrams(), 10000);
    const QByteArray packet = data.receiveDatagram().data();
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    // The simulator has ended and both receivers are stopped before the counters and the spies are
    // read, so they no longer change.
    nmea.stop();
    mavlink.stop();
    QCOMPARE(nmea.refusedCount(), uint64_t(0));
    QCOMPARE(mavlink.refusedCount(), uint64_t(0));

    // Every sentence type arrived; what our parser read, pynmea2 reads too.
    QByteArray sentences;
    QSet<QByteArray> types;
    QList<NavGeodesy::Point> ours;
    for (const QList<QVariant> &args : nmeaInputs) {
        for (const NavInput &in : args.at(0).value<QVector<NavInput>>()) {
            sentences += in.line.payload + '\n';
            // Skips '$' and the two letters of the talker: "$GPGGA,..." gives "GGA".
            types.insert(in.line.payload.mid(3, 3));
            if (in.line.payload.mid(3, 3) == "GGA")
                ours.append(*in.reading.position);
        }
    }
    QCOMPARE(types, (QSet<QByteArray> { "GGA", "RMC", "VTG", "HDT", "ZDA" }));
    QVERIFY(!ours.isEmpty());
    for (const NavGeodesy::Point &p : ours) {
        // 4 knots is about 2 m/s, so even 20 s of waiting moves the ship some 40 m, or 0.0004
        // degrees, well within the limit.
        QVERIFY(std::abs(p.latitude - -33.8) < 0.01);
        QVERIFY(std::abs(p.longitude - 151.2) < 0.01);
    }
    QProcess python;
    python.start(QStringLiteral(VV_NAV_PYTHON),
        { "-c",
            "import sys, pynmea2\n"
            "for line in sys.stdin:\n"
            "    m = pynmea2.parse(line.strip(), check=True)\n"
            "    if m.sentence_type == 'GGA':\n"
            "        print('%.9f %.9f' % (m.latitude, m.longitude))\n" });
    QVERIFY(python.waitForStarted());
    python.write(sentences);
    // The script reads until end of input. Without this it would keep waiting and the next check
    // would time out.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(10000));
    // A sentence that pynmea2 cannot parse raises an exception, which ends the script with a
    // nonzero code and its traceback as the message here.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    // trimmed() takes off the last newline, which would otherwise give split() an empty extra
    // element. The lines keep the order of the GGA sentences, so they are compared index by index.
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), ours.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split(' ');
        QVERIFY(std::abs(f[0].toDouble() - ours[i].latitude) < 1e-9);
        QVERIFY(std::abs(f[1].toDouble() - ours[i].longitude) < 1e-9);
    }

    // The head's own header carries the same track.
    QVERIFY(packet.size() >= int(sizeof(KtForwardSDK::packageInfo)));
    KtForwardSDK::packageInfo h;
    // Copied out because the bytes of a QByteArray need not be aligned for the struct.
    std::memcpy(&h, packet.constData(), sizeof h);
    const NavReading head = NavReadingFrom::head(h);
    QVERIFY(head.position);
    QVERIFY(std::abs(head.position->latitude - -33.8) < 0.01);
    QVERIFY(std::abs(*head.heading - 45.0) < 1e-3);
}

// Sockets and QProcess need an application object, but no display.
QTEST_GUILESS_MAIN(tst_SimNavOutput)
#include "tst_SimNavOutput.moc"
