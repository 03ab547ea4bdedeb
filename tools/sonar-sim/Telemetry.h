#pragma once

// The head's own sensors: attitude, depth, temperatures, position, varying
// slowly and smoothly with time, fixed by the seed.

#include <cstdint>

struct TelemetrySample
{
    float yaw, pitch, roll;   // degrees
    float depth;              // metres below the surface
    float temp1, temp2;       // water and electronics, degrees Celsius
    float latitude, longitude;
    float altitude;           // metres above the seabed
    float speed, direction;   // knots, degrees
};

class Telemetry
{
public:
    Telemetry(uint64_t seed, float altitude);
    TelemetrySample at(double t) const;

private:
    float m_heading;
    float m_phase[4];
    float m_depth;
    float m_altitude;
};
