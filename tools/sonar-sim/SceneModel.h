#pragma once

// The simulated world in front of the head, fixed by a seed: a seabed below
// the head with texture and rocks, and objects that move across the fan (a
// few point targets, a drifting hull on the seabed, a fish school). Positions
// are in metres on the seabed plane: x to the right, y straight ahead.

#include <cstdint>
#include <vector>

// One reflecting point of a moving object.
struct Scatterer
{
    float x, y;
    float strengthDb; // relative to a near seabed return
    float radius;     // metres
};

// An object an obstacle detector would report.
struct SceneTarget
{
    float x, y;
    float strengthDb;
};

class SceneModel
{
public:
    explicit SceneModel(uint64_t seed);

    uint64_t seed() const { return m_seed; }
    // The head's height above the seabed (metres) and the tilt of its beams
    // below the horizontal (degrees).
    static constexpr float kAltitude = 5.0f;
    static constexpr float kTilt = 12.0f;

    // Seabed backscatter at a seabed point, dB relative to a flat near
    // return, without the beam pattern: texture, ripples, rocks, their shadows.
    // groundRange is the horizontal distance from the head.
    float seabedDb(float x, float y, float groundRange) const;

    // Appends the scatterers of every moving object at time t (seconds).
    void scatterersAt(double t, std::vector<Scatterer> &out) const;
    // Appends one entry per moving object at time t.
    void targetsAt(double t, std::vector<SceneTarget> &out) const;
    // The seabed object that casts a shadow: its ends at time t.
    void hullAt(double t, float &x0, float &y0, float &x1, float &y1) const;

    // Value noise in [0, 1), smooth over a unit lattice.
    float noise(float x, float y, uint32_t salt) const;

private:
    struct Rock
    {
        float x, y, radius, height;
    };
    struct Mover
    {
        float x0, y0;   // position at t = 0
        float vx, vy;   // lateral metres per second; vy: radians per second of a range swing
        float halfWidth; // the lateral wrap: x stays within +-halfWidth
        float strengthDb;
    };

    float wrapX(const Mover &m, double t) const;
    float pointRange(const Mover &m, double t) const;

    uint64_t m_seed;
    float m_rippleAngle = 0;
    std::vector<Rock> m_rocks;
    std::vector<Mover> m_points;
    Mover m_hull{};
    float m_hullLength = 4.0f;
    float m_hullHeading = 0;
    Mover m_school{};
    std::vector<float> m_schoolOffsets; // x, y, phase per fish
};

// Deterministic pseudo-random numbers (splitmix64), cheap to seed per frame.
class SplitMix
{
public:
    explicit SplitMix(uint64_t seed)
        : m_state(seed)
    {
    }
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t m_state;
};
