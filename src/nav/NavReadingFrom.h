#pragma once

#include "MavlinkMessage.h"
#include "NavReading.h"
#include "NmeaSentence.h"
#include "sdk/packageInfo.h"

// Turns what each source sends into a NavReading. A value that cannot be
// true (a latitude beyond the poles, a position at exactly 0, 0 which
// sources send while they have no fix, a value that is not a number, a
// field the sender marks as unknown) is left out rather than passed on.
class NavReadingFrom {
public:
    static constexpr double kKnot = 1852.0 / 3600.0; // metres per second

    // The head's header fields: longitude, latitude, yaw, pitch, roll, all
    // only with a plausible fix (else the head has no sensors of its own). The
    // header's altitude is the head's height above the seabed and its speed
    // has no stated unit, so neither is read.
    static NavReading head(const KtForwardSDK::packageInfo &header);
    static NavReading nmea(const NmeaSentence &sentence);
    static NavReading mavlink(const MavlinkMessage &message);

    // A latitude and longitude that can be a fix.
    static bool plausiblePosition(double latitude, double longitude);
};
