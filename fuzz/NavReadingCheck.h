/*
 * Stops the fuzzer through FUZZ_CHECK when a field that is present lies outside its range; absent
 * fields pass. NaN fails as well, since its comparisons are false.
 */
#pragma once

// What a navigation reading may hold, whatever input it came from.
#include "FuzzInput.h"
#include "nav/NavReading.h"

#include <cmath>

inline void checkNavReading(const NavReading &r)
{
    if (r.position) {
        FUZZ_CHECK(
            std::abs(r.position->latitude) <= 90.0 && std::abs(r.position->longitude) <= 180.0);
        // Exactly 0, 0 traps, while 0, 10 passes.
        FUZZ_CHECK(r.position->latitude != 0.0 || r.position->longitude != 0.0);
    }
    if (r.heading)
        FUZZ_CHECK(*r.heading >= 0.0 && *r.heading < 360.0);
    if (r.course)
        FUZZ_CHECK(*r.course >= 0.0 && *r.course < 360.0);
    if (r.speed)
        FUZZ_CHECK(std::isfinite(*r.speed) && *r.speed >= 0.0);
    if (r.attitude)
        FUZZ_CHECK(std::abs(r.attitude->pitch) <= 90.0 && std::abs(r.attitude->roll) <= 180.0);
    if (r.altitude)
        FUZZ_CHECK(std::isfinite(*r.altitude));
}
