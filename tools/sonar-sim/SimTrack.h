#pragma once

// Where the simulated vessel is: it leaves a start point on a course at a
// steady speed and turns at a steady rate. Positions are dead-reckoned on a
// plane tangent at the start, good for the few kilometres of a test run.

struct TrackConfig {
    double latitude = 30.0; // degrees
    double longitude = 122.0;
    double course = 0; // degrees true at the start
    double speedKnots = 2.0;
    double turnRate = 0; // degrees per second, starboard positive
};

struct TrackPoint {
    double latitude = 0, longitude = 0;
    double course = 0; // degrees true, [0, 360); the heading too
    double speed = 0; // metres per second
};

class SimTrack {
public:
    explicit SimTrack(const TrackConfig &config)
        : m_config(config)
    {
    }
    TrackPoint at(double seconds) const;

private:
    TrackConfig m_config;
};
