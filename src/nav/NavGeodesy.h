#pragma once

// Positions on the WGS84 ellipsoid for the sonar: where the head is, given
// where a navigation source's antenna is and how the head is mounted from
// it; where a point at a range and bearing from the head lies; and the
// distance and bearing between two points. Geodesics are solved exactly
// (GeographicLib), good to nanometres at any distance.
class NavGeodesy {
public:
    struct Point {
        double latitude = 0; // degrees, north positive
        double longitude = 0; // degrees, east positive
    };

    // The head's mounting relative to the source, in the vessel's frame (metres).
    struct Mounting {
        double forward = 0;
        double starboard = 0;
        double down = 0;
    };

    struct Placed {
        Point point;
        double altitude = 0; // metres, the source's altitude less the mounting's depth
    };

    struct DistanceBearing {
        double distance = 0; // metres along the geodesic
        double bearing = 0; // degrees true at the start point, [0, 360)
    };

    // The head's position from the source's position and altitude, the
    // vessel's heading (degrees true) and the mounting offsets.
    static Placed headPosition(
        const Point &source, double sourceAltitude, double headingDeg, const Mounting &mounting);

    // The point `range` metres from `head` in the direction `bearingDeg`
    // relative to the head's heading `headingDeg` (starboard positive).
    static Point pointAt(const Point &head, double headingDeg, double bearingDeg, double range);

    // Distance and initial bearing from `from` to `to`.
    static DistanceBearing between(const Point &from, const Point &to);

    // An angle in degrees brought into [0, 360).
    static double normalizedDegrees(double degrees);
};
