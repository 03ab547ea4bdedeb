#pragma once

// A strong, small point target fixed in the world. Seen from the head's
// current position and heading it becomes one scatterer of the scene, in
// the head's frame (x to starboard, y ahead). The distance is the geodesic
// distance on the WGS84 ellipsoid and lies along the scene's plane, as the
// scene's other point targets do: the range sample it lands in reads that
// distance, which is what a viewer placing the fan in the world takes a
// sample's range for.

#include "SceneModel.h"
#include "SimTrack.h"

class WorldTarget {
public:
    static constexpr float kStrengthDb = 34.0f; // above every moving object of the scene
    static constexpr float kRadius = 0.1f; // metres

    WorldTarget(double latitude, double longitude);

    // The target as a scatterer for a head at `head` (position, and course as heading).
    Scatterer seenFrom(const TrackPoint &head) const;

private:
    double m_latitude;
    double m_longitude;
};
