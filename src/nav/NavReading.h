#pragma once

#include "NavGeodesy.h"

#include <cstdint>
#include <optional>

// What one input says about where the sonar is, in the same units whatever
// its source: the head's own header fields, an NMEA sentence or a MAVLink
// message. Only what the input carries is set.
struct NavReading {
    // How a position was fixed, as its source states it (an NMEA GGA's
    // quality, a MAVLink GPS_RAW_INT's fix type).
    enum class FixQuality : uint8_t {
        Gps2d,
        Gps,
        Dgps,
        Pps,
        RtkFloat,
        RtkFixed,
        DeadReckoning,
        Manual,
        Simulated,
        Static,
        Ppp,
    };

    struct Attitude {
        double pitch = 0; // degrees, bow up positive
        double roll = 0; // degrees, starboard down positive
    };

    std::optional<NavGeodesy::Point> position;
    std::optional<double> altitude; // metres above mean sea level
    std::optional<double> heading; // degrees true, [0, 360)
    std::optional<Attitude> attitude;
    std::optional<double> speed; // metres per second over ground
    std::optional<double> course; // degrees true over ground, [0, 360)
    std::optional<FixQuality> fixQuality; // with a position only
    // The input the heading came from ("HDT", "ATTITUDE"): a static text,
    // set with the heading only.
    const char *headingInput = nullptr;

    bool isEmpty() const
    {
        return !position && !altitude && !heading && !attitude && !speed && !course;
    }
};
