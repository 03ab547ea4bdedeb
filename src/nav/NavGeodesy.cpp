/*
 * Turns mounting offsets, ranges and bearings into WGS84 positions, and pairs of positions into
 * distance and bearing, by handing the direct and inverse geodesic problems to GeographicLib.
 * Angles come and go in degrees; only the trigonometry in headPosition works in radians.
 */
#include "NavGeodesy.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

const GeographicLib::Geodesic &ellipsoid()
{
    return GeographicLib::Geodesic::WGS84();
}

} // namespace

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270, while 725 becomes 5.
double NavGeodesy::normalizedDegrees(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    // fmod of a tiny negative angle can round up to 360 itself.
    return d >= 360.0 ? 0.0 : d;
}

NavGeodesy::Placed NavGeodesy::headPosition(
    const Point &source, double sourceAltitude, double headingDeg, const Mounting &mounting)
{
    // The vessel frame turned by the heading gives north and east offsets.
    const double h = headingDeg * kDegToRad;
    // With heading 90, forward 2 and starboard 1, north is -1 and east is 2.
    const double north = mounting.forward * std::cos(h) - mounting.starboard * std::sin(h);
    const double east = mounting.forward * std::sin(h) + mounting.starboard * std::cos(h);
    Placed placed;
    placed.altitude = sourceAltitude - mounting.down;
    const double distance = std::hypot(north, east);
    // Without a horizontal offset there is no direction to go, so the source's point is returned
    // unchanged.
    if (distance == 0.0) {
        placed.point = source;
        return placed;
    }
    // East comes first so that the angle runs clockwise from north, as an azimuth does.
    const double azimuth = std::atan2(east, north) / kDegToRad;
    ellipsoid().Direct(source.latitude, source.longitude, azimuth, distance, placed.point.latitude,
        placed.point.longitude);
    return placed;
}

NavGeodesy::Point NavGeodesy::pointAt(
    const Point &head, double headingDeg, double bearingDeg, double range)
{
    Point p;
    ellipsoid().Direct(
        head.latitude, head.longitude, headingDeg + bearingDeg, range, p.latitude, p.longitude);
    return p;
}

NavGeodesy::DistanceBearing NavGeodesy::between(const Point &from, const Point &to)
{
    DistanceBearing r;
    double azimuthAtEnd = 0;
    ellipsoid().Inverse(from.latitude, from.longitude, to.latitude, to.longitude, r.distance,
        r.bearing, azimuthAtEnd);
    // Inverse gives azimuths from -180 to 180, so due west comes as -90 and leaves as 270.
    r.bearing = normalizedDegrees(r.bearing);
    return r;
}
