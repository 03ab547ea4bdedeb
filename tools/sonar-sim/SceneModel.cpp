/*
 * Builds a repeatable underwater scene from a seed and answers what lies where at a given time.
 * The constructor draws all rocks, movers and fish once; afterwards the queries are const and
 * compute positions directly from t, so times can be asked in any order. seabedDb() covers the
 * fixed ground with its rocks, while scatterersAt() and targetsAt() describe the same moving
 * objects in fine and in coarse form.
 */
#include "SceneModel.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

uint32_t hash3(int32_t x, int32_t y, uint32_t salt)
{
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ salt * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// Eases t from 0 to 1 with zero slope at both ends, so the noise shows no creases at cell borders;
// 0.25 gives about 0.156.
float smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

SceneModel::SceneModel(uint64_t seed)
    : m_seed(seed)
{
    // All values come from one sequence, so adding, removing or reordering a draw changes
    // everything drawn after it for the same seed.
    SplitMix rng(seed);
    m_rippleAngle = float(rng.uniform(0, kPi));
    for (int i = 0; i < 7; ++i) {
        const float range = float(rng.uniform(10, 110));
        const float bearing = float(rng.uniform(-55, 55)) * kPi / 180.0f;
        m_rocks.push_back({range * std::sin(bearing), range * std::cos(bearing),
                           float(rng.uniform(0.4, 1.6)), float(rng.uniform(0.3, 1.2))});
    }
    // Point targets at different ranges, crossing at different speeds and sides.
    for (int i = 0; i < 3; ++i) {
        Mover m;
        // The start ranges are 6 to 22, 26 to 46 and 46 to 70 metres.
        m.y0 = float(rng.uniform(6 + 20 * i, 22 + 24 * i));
        m.halfWidth = m.y0 * 2.2f; // wider than a 130 degree fan at that range
        m.x0 = float(rng.uniform(-m.halfWidth, m.halfWidth));
        const float speed = float(rng.uniform(0.5, 1.5));
        m.vx = (rng.uniform() < 0.5 ? -speed : speed);
        m.vy = float(rng.uniform(0.03, 0.08)); // angular rate of a slow range swing
        m.strengthDb = float(rng.uniform(20, 28));
        m_points.push_back(m);
    }
    m_hull.y0 = float(rng.uniform(18, 34));
    m_hull.halfWidth = m_hull.y0 * 2.2f;
    m_hull.x0 = float(rng.uniform(-m_hull.halfWidth, m_hull.halfWidth));
    m_hull.vx = float(rng.uniform(0.3, 0.6));
    m_hull.vy = 0;
    m_hull.strengthDb = 16;
    m_hullHeading = float(rng.uniform(-0.4, 0.4));
    m_hullLength = float(rng.uniform(3, 6));

    m_school.y0 = float(rng.uniform(12, 40));
    m_school.halfWidth = m_school.y0 * 2.2f;
    m_school.x0 = float(rng.uniform(-m_school.halfWidth, m_school.halfWidth));
    m_school.vx = -float(rng.uniform(0.2, 0.5));
    m_school.vy = 0;
    m_school.strengthDb = 8;
    for (int i = 0; i < 24; ++i) {
        m_schoolOffsets.push_back(float(rng.uniform(-1.5, 1.5)));
        m_schoolOffsets.push_back(float(rng.uniform(-1.0, 1.0)));
        m_schoolOffsets.push_back(float(rng.uniform(0, 2 * kPi)));
    }
}

float SceneModel::noise(float x, float y, uint32_t salt) const
{
    // floor() keeps the cells continuous below zero: -0.25 lies in cell -1 at 0.75, where a plain
    // cast would give cell 0.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const float tx = smooth(x - fx), ty = smooth(y - fy);
    const uint32_t s = salt ^ uint32_t(m_seed) ^ uint32_t(m_seed >> 32);
    // The top 24 bits of the hash fit a float exactly, so the scaled value stays below 1.
    auto v
        = [s](int32_t a, int32_t b) { return float(hash3(a, b, s) >> 8) * (1.0f / 16777216.0f); };
    const float top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    const float bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Adds coarse texture of up to 7 dB either way, fine texture of up to 3 dB and ripples of 1.5 dB
// repeating every 1.1 m. The first rock in the list that covers or shades the point decides the
// result. groundRange must belong to the same point as x and y.
float SceneModel::seabedDb(float x, float y, float groundRange) const
{
    float db = 14.0f * (noise(x / 9.0f, y / 9.0f, 1) - 0.5f)
        + 6.0f * (noise(x / 1.3f, y / 1.3f, 2) - 0.5f);
    const float along = x * std::cos(m_rippleAngle) + y * std::sin(m_rippleAngle);
    db += 1.5f * std::sin(2.0f * kPi * along / 1.1f);

    for (const Rock &rock : m_rocks) {
        const float dx = x - rock.x, dy = y - rock.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 < rock.radius * rock.radius) {
            // The face towards the head is brighter than the top.
            const float facing = -(dx * rock.x + dy * rock.y) / (std::sqrt(d2) + 1e-3f)
                / (std::hypot(rock.x, rock.y) + 1e-3f);
            return db + 10.0f + 4.0f * facing;
        }
        // Behind the rock, within its angular width, the seabed gets no sound.
        const float rockRange = std::hypot(rock.x, rock.y);
        // A rock 50 m away with radius 1 and height 1 shades the ground from 51 to 61 m.
        const float shadowEnd = rockRange + rock.radius
            + rock.height * rockRange / kAltitude;
        if (groundRange > rockRange + rock.radius && groundRange < shadowEnd) {
            const float cross
                = std::abs(x * rock.y - y * rock.x) / rockRange; // distance off the ray
            // The shadow widens with range, to 1.22 m either side at 61 m in that example.
            const float widthThere = rock.radius * groundRange / rockRange;
            // The dot product rules out points on the opposite side of the head, which can lie
            // just as close to the line through the rock.
            if (cross < widthThere && x * rock.x + y * rock.y > 0)
                return -40.0f;
        }
    }
    return db;
}

// Leaving at one edge means entering at the other: with halfWidth 44, x0 40 and 1 m/s, t = 10
// gives 94, wrapped to 6, so x = -38. fmod() keeps the sign, hence the correction for negative
// results.
float SceneModel::wrapX(const Mover &m, double t) const
{
    const double span = 2.0 * m.halfWidth;
    double x = std::fmod(m.x0 + m.vx * t + m.halfWidth, span);
    if (x < 0)
        x += span;
    return float(x - m.halfWidth);
}

// Swings 2 m either side of y0; x0 doubles as the phase, so the targets don't move in step.
float SceneModel::pointRange(const Mover &m, double t) const
{
    return m.y0 + 2.0f * float(std::sin(m.vy * t + m.x0));
}

void SceneModel::hullAt(double t, float &x0, float &y0, float &x1, float &y1) const
{
    const float cx = wrapX(m_hull, t);
    const float cy = m_hull.y0;
    const float hx = 0.5f * m_hullLength * std::cos(m_hullHeading);
    const float hy = 0.5f * m_hullLength * std::sin(m_hullHeading);
    x0 = cx - hx;
    y0 = cy - hy;
    x1 = cx + hx;
    y1 = cy + hy;
}

// Does not clear `out`. Adds one scatterer per point target, 11 along the hull and one per fish.
void SceneModel::scatterersAt(double t, std::vector<Scatterer> &out) const
{
    for (const Mover &m : m_points)
        out.push_back({wrapX(m, t), pointRange(m, t), m.strengthDb, 0.25f});
    float x0, y0, x1, y1;
    hullAt(t, x0, y0, x1, y1);
    const int parts = 10;
    for (int i = 0; i <= parts; ++i) {
        const float f = float(i) / parts;
        // The ends return more than the middle of the hull.
        const float edge = (i == 0 || i == parts) ? 4.0f : 0.0f;
        out.push_back({x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, m_hull.strengthDb + edge, 0.35f});
    }
    // The school wraps as a whole, since the fish offsets are added afterwards. targetsAt()
    // repeats this centre formula, and the two must stay equal for the reported target to sit in
    // the school.
    const float cx = wrapX(m_school, t);
    const float cy = m_school.y0 + 1.5f * std::sin(float(t) * 0.11f);
    for (std::size_t i = 0; i + 2 < m_schoolOffsets.size(); i += 3) {
        const float phase = m_schoolOffsets[i + 2];
        const float wiggle = 0.3f * std::sin(float(t) * 1.7f + phase);
        // The phase also sets a fixed strength for each fish, within 3 dB of the school's.
        out.push_back({cx + m_schoolOffsets[i] + wiggle, cy + m_schoolOffsets[i + 1] - wiggle,
                       m_school.strengthDb + 3.0f * std::sin(phase), 0.12f});
    }
}

void SceneModel::targetsAt(double t, std::vector<SceneTarget> &out) const
{
    for (const Mover &m : m_points)
        out.push_back({wrapX(m, t), pointRange(m, t), m.strengthDb});
    // The hull counts as one target at its centre, the midpoint of the ends hullAt() gives.
    out.push_back({wrapX(m_hull, t), m_hull.y0, m_hull.strengthDb});
    out.push_back({wrapX(m_school, t), m_school.y0 + 1.5f * std::sin(float(t) * 0.11f),
                   m_school.strengthDb});
}
