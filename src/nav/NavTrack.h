#pragma once

#include "NavGeodesy.h"
#include "NavReading.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The fixes of one navigation source over a recording, by time (UTC ms),
// read back for any moment: a value between two fixes is interpolated
// (positions along the geodesic between them, angles the short way round),
// a moment before the first or after the last fix takes that fix as it is
// (nothing is extrapolated), and a moment further than kReachMs from every
// fix of a quantity has no value of it, as a live value is stale after that
// long. Position, altitude, heading, course, speed and attitude are kept
// apart, since a source sends them in different inputs (GGA and RMC, HDT,
// MAVLink's position and attitude messages) at its own times.
// Inputs out of time order are put in order once, at the first look after
// them, so a file in any order costs no more than a sort. One thread.
class NavTrack {
public:
    static constexpr int64_t kReachMs = 3000;

    struct Sample {
        std::optional<NavGeodesy::Point> position;
        std::optional<double> altitude; // metres above mean sea level
        std::optional<double> heading; // degrees true, [0, 360)
        std::optional<double> course; // degrees true over ground, [0, 360)
        std::optional<double> speed; // metres per second over ground
        std::optional<NavReading::Attitude> attitude;
    };

    // Takes what `reading` says at `utcMs`; inputs may come in any order.
    void add(int64_t utcMs, const NavReading &reading);
    Sample at(int64_t utcMs) const;

private:
    template<class T> using Series = std::vector<std::pair<int64_t, T>>;
    template<class T> void append(Series<T> &series, int64_t utcMs, const T &value);
    void sortIfNeeded() const;
    // The fixes around `utcMs` and how far between them it lies (0 at the
    // first); nothing when it is out of reach.
    template<class T, class Mix>
    static std::optional<T> valueAt(const Series<T> &series, int64_t utcMs, Mix mix);

    static NavGeodesy::Point between(
        const NavGeodesy::Point &a, const NavGeodesy::Point &b, double fraction);
    static double angleBetween(double a, double b, double fraction);
    static NavReading::Attitude attitudeBetween(
        const NavReading::Attitude &a, const NavReading::Attitude &b, double fraction);

    mutable Series<NavGeodesy::Point> m_positions;
    mutable Series<double> m_altitudes;
    mutable Series<double> m_headings;
    mutable Series<double> m_courses;
    mutable Series<double> m_speeds;
    mutable Series<NavReading::Attitude> m_attitudes;
    // Inputs came out of time order since the last look.
    mutable bool m_unsorted = false;
};
