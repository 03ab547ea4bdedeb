/*
 * Produces the head's sensor readings as sums of slow sines around base values. The constructor
 * draws the bases and phases from the seed, and at() depends on nothing but those and its
 * argument, so times may be asked for in any order and repeat exactly.
 */
#include "Telemetry.h"

#include "SceneModel.h"

#include <cmath>

Telemetry::Telemetry(uint64_t seed, float altitude)
    : m_altitude(altitude)
{
    // The draws share one generator, so reordering them changes the readings a seed gives.
    SplitMix rng(seed ^ 0x7E1E3E7Eull);
    m_heading = float(rng.uniform(0, 360));
    for (float &p : m_phase)
        p = float(rng.uniform(0, 6.2831853));
    m_depth = float(rng.uniform(8, 25));
}

TelemetrySample Telemetry::at(double t) const
{
    const float s = float(t);
    TelemetrySample v;
    // Adding 360 keeps the sum positive for fmod: heading 2 with swings of -5.5 gives 356.5, not
    // -3.5.
    v.yaw = std::fmod(m_heading + 4.0f * std::sin(0.02f * s + m_phase[0])
                          + 1.5f * std::sin(0.13f * s + m_phase[1]) + 360.0f,
                      360.0f);
    v.pitch = 1.2f * std::sin(0.21f * s + m_phase[2]);
    v.roll = 2.0f * std::sin(0.17f * s + m_phase[3]);
    v.depth = m_depth + 0.3f * std::sin(0.05f * s + m_phase[1]);
    v.temp1 = 18.4f + 0.2f * std::sin(0.003f * s + m_phase[2]);
    // The electronics warm up over the first minutes.
    v.temp2 = 31.0f + 4.0f * (1.0f - std::exp(-s / 600.0f));
    v.latitude = 30.0f + 1e-6f * s;
    v.longitude = 122.0f + 1.5e-6f * s;
    v.altitude = m_altitude + 0.1f * std::sin(0.05f * s + m_phase[0]);
    v.speed = 0.6f + 0.1f * std::sin(0.07f * s + m_phase[3]);
    v.direction = v.yaw;
    return v;
}
