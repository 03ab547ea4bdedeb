#include "SimTrack.h"

#include <cmath>

namespace {
constexpr double kDegToRad = M_PI / 180.0;
constexpr double kMetresPerDegree = 111320.0; // along a meridian, near enough for a simulation
} // namespace

TrackPoint SimTrack::at(double t) const
{
    const double v = m_config.speedKnots * 1852.0 / 3600.0;
    const double c0 = m_config.course * kDegToRad;
    const double w = m_config.turnRate * kDegToRad;
    double north, east;
    if (std::abs(w) < 1e-12) {
        north = v * t * std::cos(c0);
        east = v * t * std::sin(c0);
    } else {
        // The integral of the velocity along an arc of constant turn rate.
        north = v / w * (std::sin(c0 + w * t) - std::sin(c0));
        east = -v / w * (std::cos(c0 + w * t) - std::cos(c0));
    }
    TrackPoint p;
    p.latitude = m_config.latitude + north / kMetresPerDegree;
    p.longitude
        = m_config.longitude + east / (kMetresPerDegree * std::cos(m_config.latitude * kDegToRad));
    double course = std::fmod(m_config.course + m_config.turnRate * t, 360.0);
    if (course < 0)
        course += 360.0;
    p.course = course >= 360.0 ? 0.0 : course;
    p.speed = v;
    return p;
}
