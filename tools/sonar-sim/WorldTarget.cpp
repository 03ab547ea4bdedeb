/*
 * Solves the geodesic from head to target, then turns distance and bearing into the head's frame.
 */
#include "WorldTarget.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

WorldTarget::WorldTarget(double latitude, double longitude)
    : m_latitude(latitude)
    , m_longitude(longitude)
{
}

Scatterer WorldTarget::seenFrom(const TrackPoint &head) const
{
    double distance = 0, azimuth = 0, azimuthThere = 0;
    GeographicLib::Geodesic::WGS84().Inverse(
        head.latitude, head.longitude, m_latitude, m_longitude, distance, azimuth, azimuthThere);
    // Azimuth and course are clockwise from north: azimuth 90 on course 0 puts the target fully to
    // starboard.
    const double relative = (azimuth - head.course) * M_PI / 180.0;
    return { float(distance * std::sin(relative)), float(distance * std::cos(relative)),
        kStrengthDb, kRadius };
}
