#include "NavTrack.h"

#include <algorithm>
#include <cmath>

template<class T> void NavTrack::insert(Series<T> &series, int64_t utcMs, const T &value)
{
    // Inputs come in time order but for the odd late one: appending is the rule.
    if (series.empty() || series.back().first <= utcMs) {
        series.emplace_back(utcMs, value);
        return;
    }
    const auto at = std::upper_bound(series.begin(), series.end(), utcMs,
        [](int64_t t, const std::pair<int64_t, T> &fix) { return t < fix.first; });
    series.insert(at, { utcMs, value });
}

template<class T, class Mix>
std::optional<T> NavTrack::valueAt(const Series<T> &series, int64_t utcMs, Mix mix)
{
    const auto after = std::upper_bound(series.begin(), series.end(), utcMs,
        [](int64_t t, const std::pair<int64_t, T> &fix) { return t < fix.first; });
    const bool hasAfter = after != series.end();
    const bool hasBefore = after != series.begin();
    const auto before = hasBefore ? std::prev(after) : after;
    const bool nearBefore = hasBefore && utcMs - before->first <= kReachMs;
    const bool nearAfter = hasAfter && after->first - utcMs <= kReachMs;
    if (!nearBefore && !nearAfter)
        return std::nullopt;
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
        insert(m_positions, utcMs, *r.position);
    if (r.altitude)
        insert(m_altitudes, utcMs, *r.altitude);
    if (r.heading)
        insert(m_headings, utcMs, *r.heading);
    if (r.course)
        insert(m_courses, utcMs, *r.course);
}

NavTrack::Sample NavTrack::at(int64_t utcMs) const
{
    const auto linear = [](double a, double b, double f) { return a + (b - a) * f; };
    Sample s;
    s.position = valueAt(m_positions, utcMs, &NavTrack::between);
    s.altitude = valueAt(m_altitudes, utcMs, linear);
    s.heading = valueAt(m_headings, utcMs, &NavTrack::angleBetween);
    s.course = valueAt(m_courses, utcMs, &NavTrack::angleBetween);
    return s;
}

NavGeodesy::Point NavTrack::between(
    const NavGeodesy::Point &a, const NavGeodesy::Point &b, double fraction)
{
    const NavGeodesy::DistanceBearing path = NavGeodesy::between(a, b);
    if (path.distance == 0.0)
        return a;
    return NavGeodesy::pointAt(a, path.bearing, 0.0, path.distance * fraction);
}

double NavTrack::angleBetween(double a, double b, double fraction)
{
    // The turn from a to b the short way, in (-180, 180].
    double turn = std::remainder(b - a, 360.0);
    if (turn == -180.0)
        turn = 180.0;
    return NavGeodesy::normalizedDegrees(a + turn * fraction);
}
