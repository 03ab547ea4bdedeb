#pragma once

#include "NavGeodesy.h"

#include <optional>

// What one input says about where the sonar is, in the same units whatever
// its source: the head's own header fields, an NMEA sentence or a MAVLink
// message. Only what the input carries is set.
struct NavReading {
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

    bool isEmpty() const
    {
        return !position && !altitude && !heading && !attitude && !speed && !course;
    }
};
