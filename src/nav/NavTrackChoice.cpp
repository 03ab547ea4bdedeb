/*
 * Answers where the head was at one moment by trying the header's own fix, then NMEA, then
 * MAVLink. It refers to the two tracks, which must outlive it, but copies the mounting, so later
 * changes to the mounting do not reach it.
 */
#include "NavTrackChoice.h"

NavTrackChoice::NavTrackChoice(
    const NavTrack &nmea, const NavTrack &mavlink, const NavGeodesy::Mounting &mounting)
    : m_nmea(nmea)
    , m_mavlink(mavlink)
    , m_mounting(mounting)
{
}

std::optional<NavTrackChoice::Fix> NavTrackChoice::at(
    const NavReading &head, std::optional<int64_t> utcMs) const
{
    if (head.position) {
        Fix fix;
        fix.position = *head.position;
        fix.heading = head.heading;
        fix.origin = Origin::Head;
        return fix;
    }
    if (!utcMs)
        return std::nullopt;
    const NavTrack::Sample nmea = m_nmea.at(*utcMs);
    const NavTrack::Sample mavlink = m_mavlink.at(*utcMs);
    const NavTrack::Sample *source = nmea.position ? &nmea : mavlink.position ? &mavlink : nullptr;
    if (!source)
        return std::nullopt;
    Fix fix;
    fix.origin = source == &nmea ? Origin::Nmea : Origin::Mavlink;
    // Picked apart from the position: a MAVLink position can be turned by an NMEA heading.
    fix.heading = head.heading ? head.heading : nmea.heading ? nmea.heading : mavlink.heading;
    const std::optional<double> turn = fix.heading ? fix.heading : source->course;
    // The mounting's down is left out: it needs no heading and is applied to the altitude either
    // way.
    const bool offset = m_mounting.forward != 0 || m_mounting.starboard != 0;
    if (turn) {
        fix.position = NavGeodesy::headPosition(*source->position, 0, *turn, m_mounting).point;
    } else {
        fix.position = *source->position;
        fix.offsetsMissed = offset;
    }
    if (source->altitude)
        fix.altitude = *source->altitude - m_mounting.down;
    return fix;
}
