/*
 * Builds a NavReading from a head's header, an NMEA sentence or a MAVLink message. Each converter
 * starts from an empty reading and fills a field only after its check, so a refused value stays
 * unset instead of becoming 0. The position is tested first where other fields depend on it, as
 * those mean nothing without a fix. Units are brought to degrees, metres and metres per second on
 * the way.
 */
#include "NavReadingFrom.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kRadToDeg = 180.0 / M_PI;
constexpr uint16_t kUnknownU16 = std::numeric_limits<uint16_t>::max();

std::optional<double> angle(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nullopt;
    return NavGeodesy::normalizedDegrees(degrees);
}

std::optional<NavReading::Attitude> attitude(double pitch, double roll)
{
    // One bad angle drops both, as the pair is stored together. The limits are in degrees, so
    // radians must be converted before the call.
    if (!std::isfinite(pitch) || !std::isfinite(roll) || std::abs(pitch) > 90
        || std::abs(roll) > 180)
        return std::nullopt;
    return NavReading::Attitude { pitch, roll };
}

void setPosition(NavReading &r, double latitude, double longitude)
{
    if (NavReadingFrom::plausiblePosition(latitude, longitude))
        r.position = NavGeodesy::Point { latitude, longitude };
}

using FixQuality = NavReading::FixQuality;

// A GGA's quality indicator (0, no fix, is refused by the parser).
std::optional<FixQuality> ggaQuality(int code)
{
    // Indexed by code - 1: code 4 is RtkFixed and 5 RtkFloat, the reverse of their order in the
    // MAVLink table below.
    static constexpr FixQuality kByCode[] = { FixQuality::Gps, FixQuality::Dgps, FixQuality::Pps,
        FixQuality::RtkFixed, FixQuality::RtkFloat, FixQuality::DeadReckoning, FixQuality::Manual,
        FixQuality::Simulated };
    if (code < 1 || code > 8)
        return std::nullopt;
    return kByCode[code - 1];
}

// GPS_RAW_INT's fix type from 2 (2D) on.
std::optional<FixQuality> mavlinkFixType(int type)
{
    static constexpr FixQuality kByType[] = { FixQuality::Gps2d, FixQuality::Gps, FixQuality::Dgps,
        FixQuality::RtkFloat, FixQuality::RtkFixed, FixQuality::Static, FixQuality::Ppp };
    if (type < 2 || type > 8)
        return std::nullopt;
    return kByType[type - 2];
}

const char *nmeaName(NmeaSentence::Type type)
{
    switch (type) {
    case NmeaSentence::Type::HDT:
        return "HDT";
    case NmeaSentence::Type::THS:
        return "THS";
    case NmeaSentence::Type::HDG:
        return "HDG";
    default:
        return nullptr;
    }
}

} // namespace

bool NavReadingFrom::plausiblePosition(double latitude, double longitude)
{
    // Only both zeros together are refused: a point on the equator at longitude 100 passes.
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90
        && std::abs(longitude) <= 180 && !(latitude == 0 && longitude == 0);
}

NavReading NavReadingFrom::head(const KtForwardSDK::packageInfo &header)
{
    NavReading r;
    setPosition(r, header.latitude, header.longitude);
    // A head without its own sensors sends zeros in all these fields; its
    // heading 0 would otherwise count as a live value and lead the choice.
    if (!r.position)
        return r;
    r.heading = angle(header.yaw);
    r.attitude = attitude(header.pitch, header.roll);
    return r;
}

NavReading NavReadingFrom::nmea(const NmeaSentence &s)
{
    NavReading r;
    if (s.latitude && s.longitude)
        setPosition(r, *s.latitude, *s.longitude);
    if (r.position && s.altitude)
        r.altitude = *s.altitude;
    if (r.position && s.type == NmeaSentence::Type::GGA)
        r.fixQuality = ggaQuality(s.fixQuality);
    // Knots win; km/h is read only when knots are missing, negative or not finite. 36 km/h gives
    // 10 m/s.
    if (s.speedKnots && std::isfinite(*s.speedKnots) && *s.speedKnots >= 0)
        r.speed = *s.speedKnots * kKnot;
    else if (s.speedKmh && std::isfinite(*s.speedKmh) && *s.speedKmh >= 0)
        r.speed = *s.speedKmh / 3.6;
    if (s.courseTrue)
        r.course = angle(*s.courseTrue);
    if (s.headingTrue) {
        r.heading = angle(*s.headingTrue);
        // The name goes with a heading that passed angle(), never with a refused one.
        if (r.heading)
            r.headingInput = nmeaName(s.type);
    }
    return r;
}

NavReading NavReadingFrom::mavlink(const MavlinkMessage &m)
{
    NavReading r;
    if (const auto *p = std::get_if<MavlinkGlobalPositionInt>(&m.payload)) {
        setPosition(r, p->lat * 1e-7, p->lon * 1e-7);
        if (!r.position)
            return r; // no fix yet: its velocity and altitude mean nothing either
        r.altitude = p->alt * 1e-3;
        // Centimetres per second: vx 300 and vy 400 give 3 north and 4 east, so speed 5 and course
        // about 53.1.
        const double north = p->vx * 1e-2, east = p->vy * 1e-2;
        r.speed = std::hypot(north, east);
        // At rest atan2(0, 0) is 0 and would pass for a course due north.
        if (*r.speed > 0)
            r.course = angle(std::atan2(east, north) * kRadToDeg);
        if (p->hdg != kUnknownU16) {
            r.heading = angle(p->hdg * 1e-2);
            r.headingInput = "GLOBAL_POSITION_INT";
        }
    } else if (const auto *p = std::get_if<MavlinkGpsRawInt>(&m.payload)) {
        if (p->fixType < 2) // 0 no receiver, 1 no fix
            return r;
        setPosition(r, p->lat * 1e-7, p->lon * 1e-7);
        // Type 2 is a 2D fix, whose altitude was not measured.
        if (r.position && p->fixType >= 3)
            r.altitude = p->alt * 1e-3;
        if (r.position)
            r.fixQuality = mavlinkFixType(p->fixType);
        // Speed and course do not wait for a plausible position, unlike in the branch above.
        if (p->vel != kUnknownU16)
            r.speed = p->vel * 1e-2;
        if (p->cog != kUnknownU16)
            r.course = angle(p->cog * 1e-2);
        // 0 is "no yaw from this receiver", 36000 is north.
        if (p->yaw != 0 && p->yaw != kUnknownU16) {
            r.heading = angle(p->yaw * 1e-2);
            r.headingInput = "GPS_RAW_INT";
        }
    } else if (const auto *p = std::get_if<MavlinkAttitude>(&m.payload)) {
        // Pitch and roll are judged apart from yaw, so either can survive without the other.
        r.attitude = attitude(p->pitch * kRadToDeg, p->roll * kRadToDeg);
        r.heading = angle(p->yaw * kRadToDeg);
        if (r.heading)
            r.headingInput = "ATTITUDE";
    } else if (const auto *p = std::get_if<MavlinkVfrHud>(&m.payload)) {
        if (std::isfinite(p->groundspeed) && p->groundspeed >= 0)
            r.speed = p->groundspeed;
        // Checked before angle(), which would wrap an out-of-range heading into a believable one.
        if (p->heading >= 0 && p->heading <= 360) {
            r.heading = angle(p->heading);
            r.headingInput = "VFR_HUD";
        }
    }
    return r;
}
