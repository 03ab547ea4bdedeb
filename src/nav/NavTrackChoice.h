#pragma once

#include "NavGeodesy.h"
#include "NavReading.h"
#include "NavSourceChoice.h"
#include "NavTrack.h"

#include <cstdint>
#include <optional>

// Where the head was at a moment of a recording, by the automatic order the
// live view uses (NavSourceChoice): the frame header's own fix, else the
// NMEA inputs, else the MAVLink inputs, each as its NavTrack gives it at
// that time. An outside source's position is moved to the head by the
// mounting offsets, turned by the heading in the same order (head, NMEA,
// MAVLink); without any, the position's own course over ground stands in,
// as in NavState, and without that the source's position is taken as it is.
class NavTrackChoice {
public:
    using Origin = NavSourceChoice::Origin;

    struct Fix {
        NavGeodesy::Point position;
        std::optional<double> altitude; // metres above mean sea level
        std::optional<double> heading; // degrees true
        Origin origin = Origin::None;
        // An outside position the offsets could not be applied to (no
        // heading, no course) while the head is mounted away from the source.
        bool offsetsMissed = false;
    };

    NavTrackChoice(
        const NavTrack &nmea, const NavTrack &mavlink, const NavGeodesy::Mounting &mounting);

    // `head`: what the frame's header says (NavReadingFrom::head); `utcMs`:
    // the frame's time, nothing when the head sends none (then only the
    // header's own fix can place it).
    std::optional<Fix> at(const NavReading &head, std::optional<int64_t> utcMs) const;

private:
    const NavTrack &m_nmea;
    const NavTrack &m_mavlink;
    NavGeodesy::Mounting m_mounting;
};
