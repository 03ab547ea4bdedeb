/*
 * Sends the vessel's simulated navigation data over UDP once per timer tick. sendCycle() reads
 * both clocks, cycle() turns them into NMEA sentences and MAVLink frames with the configured
 * faults, and each result goes out as its own datagram. Random draws and the end of a gap carry
 * over from one cycle to the next, so cycle() has to be called with rising scene time.
 */
#include "NavSender.h"

#include "NmeaEncoder.h"
#include "SceneModel.h"

#include <QDebug>

#include <cmath>

namespace {
constexpr double kAntennaAltitude = 2.0; // metres above the sea
constexpr double kJumpDegrees = 0.01; // about a kilometre north
} // namespace

// Keeps references to the configuration and the clock, so both must outlive this object. The
// random generator gets an altered seed, so its seed differs from the one given to the telemetry.
NavSender::NavSender(const SimConfig &config, const SimClock &clock, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_clock(clock)
    , m_track(config.nav.track)
    , m_telemetry(config.seed, SceneModel::kAltitude)
    , m_random(config.seed ^ 0x4E415653ull)
{
    connect(&m_timer, &QTimer::timeout, this, &NavSender::sendCycle);
}

bool NavSender::start()
{
    if (!m_socket.bind(m_config.network.bindAddress, 0)) {
        qWarning().noquote() << "sonar-sim: navigation socket:" << m_socket.errorString();
        return false;
    }
    m_timer.setTimerType(Qt::PreciseTimer);
    // The rate must be above zero; 3 Hz gives an interval of 333 ms.
    m_timer.start(int(std::lround(1000.0 / m_config.nav.rateHz)));
    return true;
}

// A probability of zero draws no number, so a fault that is off does not shift the random sequence
// of the others.
bool NavSender::chance(double p)
{
    return p > 0 && std::uniform_real_distribution<double>(0, 1)(m_random) < p;
}

void NavSender::corrupt(QByteArray &bytes, bool nmea)
{
    if (nmea) {
        // The last checksum digit, changed to another hexadecimal digit.
        const int at = bytes.indexOf('*') + 2;
        // Without a '*' indexOf() gives -1 and `at` is 1, so the sentence stays as it is.
        if (at > 1 && at < bytes.size())
            bytes[at] = bytes[at] == '0' ? '1' : '0';
    } else if (!bytes.isEmpty()) {
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x5A);
    }
}

NavSender::Cycle NavSender::cycle(double t, int64_t utcMs)
{
    const NavOutputFaults &faults = m_config.nav.faults;
    Cycle c;
    if (t < m_silentUntil)
        return c;
    // A gap drawn at t = 10 silences this cycle and those before t = 15; no numbers are drawn
    // meanwhile.
    if (chance(faults.gap)) {
        m_silentUntil = t + NavOutputFaults::kGapSeconds;
        return c;
    }
    double fixT = t;
    int64_t fixUtcMs = utcMs;
    if (faults.freezeAfter >= 0 && t > faults.freezeAfter) {
        fixT = faults.freezeAfter;
        // The fix time stops with the position: frozen at 60 s, a cycle at 62.5 s reports a fix
        // 2500 ms old. ZDA, SYSTEM_TIME and bootMs keep running.
        fixUtcMs = utcMs - int64_t(std::llround((t - faults.freezeAfter) * 1000.0));
    }
    TrackPoint p = m_track.at(fixT);
    // Changed before any encoding, so every message of the cycle that has a position shows the
    // same jump.
    if (chance(faults.jump))
        p.latitude += kJumpDegrees;
    const TelemetrySample sensors = m_telemetry.at(fixT);
    const uint32_t bootMs = uint32_t(std::llround(t * 1000.0));

    if (m_config.nav.nmeaPort != 0) {
        c.nmea = { NmeaEncoder::gga(p, fixUtcMs, kAntennaAltitude), NmeaEncoder::rmc(p, fixUtcMs),
            NmeaEncoder::vtg(p), NmeaEncoder::hdt(p.course), NmeaEncoder::zda(utcMs) };
        for (QByteArray &s : c.nmea) {
            if (chance(faults.badChecksum))
                corrupt(s, true);
        }
    }
    if (m_config.nav.mavlinkPort != 0) {
        c.mavlink = { m_mavlink.globalPositionInt(p, kAntennaAltitude, p.course, bootMs),
            m_mavlink.gpsRawInt(p, kAntennaAltitude, fixUtcMs),
            m_mavlink.attitude({ p.course, sensors.pitch, sensors.roll }, bootMs),
            m_mavlink.vfrHud(p, kAntennaAltitude, p.course), m_mavlink.systemTime(utcMs, bootMs) };
        for (QByteArray &f : c.mavlink) {
            if (chance(faults.badChecksum))
                corrupt(f, false);
        }
    }
    return c;
}

void NavSender::sendCycle()
{
    const Cycle c = cycle(m_clock.sceneSeconds(), SimClock::systemMs());
    const NavOutputConfig &nav = m_config.nav;
    for (const QByteArray &s : c.nmea)
        m_socket.writeDatagram(s, nav.nmeaHost, nav.nmeaPort);
    for (const QByteArray &f : c.mavlink)
        m_socket.writeDatagram(f, nav.mavlinkHost, nav.mavlinkPort);
}
