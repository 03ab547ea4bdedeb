/*
 * Stores fixes in one series per quantity and looks them up by time. add() appends and notes
 * disorder; at() sorts when needed, then asks valueAt() for each quantity with the mixing function
 * that suits it: a straight line, the geodesic or the short turn. The binary search in valueAt()
 * relies on that sort.
 */
#include "NavTrack.h"

#include <algorithm>
#include <cmath>

template<class T> void NavTrack::append(Series<T> &series, int64_t utcMs, const T &value)
{
    // Checked before the append, while back() is still the previous fix. Equal times count as in
    // order.
    m_unsorted = m_unsorted || (!series.empty() && series.back().first > utcMs);
    series.emplace_back(utcMs, value);
}

void NavTrack::sortIfNeeded() const
{
    if (!m_unsorted)
        return;
    // Stable: of inputs at one time, the one that came last counts.
    const auto byTime = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(m_positions.begin(), m_positions.end(), byTime);
    std::stable_sort(m_altitudes.begin(), m_altitudes.end(), byTime);
    std::stable_sort(m_headings.begin(), m_headings.end(), byTime);
    std::stable_sort(m_courses.begin(), m_courses.end(), byTime);
    std::stable_sort(m_speeds.begin(), m_speeds.end(), byTime);
    std::stable_sort(m_attitudes.begin(), m_attitudes.end(), byTime);
    m_unsorted = false;
}

template<class T, class Mix>
std::optional<T> NavTrack::valueAt(const Series<T> &series, int64_t utcMs, Mix mix)
{
    // Finds the first fix strictly later, so the one before it is the last at or before utcMs, and
    // of several at that time the last added.
    const auto after = std::upper_bound(series.begin(), series.end(), utcMs,
        [](int64_t t, const std::pair<int64_t, T> &fix) { return t < fix.first; });
    const bool hasAfter = after != series.end();
    const bool hasBefore = after != series.begin();
    const auto before = hasBefore ? std::prev(after) : after;
    // One side within reach is enough. With fixes at 0 and 10000, a look at 2000 gives a fifth of
    // the way and one at 5000 gives nothing.
    const bool nearBefore = hasBefore && utcMs - before->first <= kReachMs;
    const bool nearAfter = hasAfter && after->first - utcMs <= kReachMs;
    if (!nearBefore && !nearAfter)
        return std::nullopt;
    // Past the reach test at least one neighbour exists. Without a later one it is the earlier;
    // without an earlier one both iterators are the same later fix, so reading its time here is
    // valid and cannot equal utcMs.
    if (!hasAfter || before->first == utcMs)
        return before->second;
    if (!hasBefore)
        return after->second;
    const double fraction = double(utcMs - before->first) / double(after->first - before->first);
    return mix(before->second, after->second, fraction);
}

void NavTrack::add(int64_t utcMs, const NavReading &r)
{
    if (r.position)
        append(m_positions, utcMs, *r.position);
    if (r.altitude)
        append(m_altitudes, utcMs, *r.altitude);
    if (r.heading)
        append(m_headings, utcMs, *r.heading);
    if (r.course)
        append(m_courses, utcMs, *r.course);
    if (r.speed)
        append(m_speeds, utcMs, *r.speed);
    if (r.attitude)
        append(m_attitudes, utcMs, *r.attitude);
}

NavTrack::Sample NavTrack::at(int64_t utcMs) const
{
    sortIfNeeded();
    const auto linear = [](double a, double b, double f) { return a + (b - a) * f; };
    Sample s;
    s.position = valueAt(m_positions, utcMs, &NavTrack::between);
    s.altitude = valueAt(m_altitudes, utcMs, linear);
    s.heading = valueAt(m_headings, utcMs, &NavTrack::angleBetween);
    s.course = valueAt(m_courses, utcMs, &NavTrack::angleBetween);
    s.speed = valueAt(m_speeds, utcMs, linear);
    s.attitude = valueAt(m_attitudes, utcMs, &NavTrack::attitudeBetween);
    return s;
}

NavGeodesy::Point NavTrack::between(
    const NavGeodesy::Point &a, const NavGeodesy::Point &b, double fraction)
{
    const NavGeodesy::DistanceBearing path = NavGeodesy::between(a, b);
    // Two equal points have no bearing to follow.
    if (path.distance == 0.0)
        return a;
    return NavGeodesy::pointAt(a, path.bearing, 0.0, path.distance * fraction);
}

double NavTrack::angleBetween(double a, double b, double fraction)
{
    // The turn from a to b the short way, in (-180, 180].
    double turn = std::remainder(b - a, 360.0);
    // Opposite angles turn clockwise whichever comes first: 0 to 180 and 180 to 0 both give +180.
    if (turn == -180.0)
        turn = 180.0;
    // From 350 to 10 the turn is 20, so halfway is 360, which normalizes to 0.
    return NavGeodesy::normalizedDegrees(a + turn * fraction);
}

NavReading::Attitude NavTrack::attitudeBetween(
    const NavReading::Attitude &a, const NavReading::Attitude &b, double fraction)
{
    // Pitch and roll stay well inside ±90°: no wrap to take the short way round.
    return { a.pitch + (b.pitch - a.pitch) * fraction, a.roll + (b.roll - a.roll) * fraction };
}
