/*
 * Turns the scene into one frame of beam samples, working in decibels until the last step.
 * render() copies the cached seabed into the working buffer, lowers it in the hull's shadow,
 * raises it where scatterers lie, then prepares the row gains and the output table with which
 * finish() adds speckle, noise and gain. Scatterers have to come after the shadow, which would
 * otherwise darken them too. Buffers and tables are members, so an instance can render only one
 * frame at a time.
 */
#include "EchoRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTrueSoundSpeed = 1500.0f;
// Levels are dB relative to a near seabed return; these place them on the
// display scale, where 0 dB is black and kDisplayRange dB full brightness.
constexpr float kDisplayRange = 60.0f;
constexpr float kReferenceDb = 24.0f;
constexpr float kNoiseDb = -79.0f;      // receiver noise before TVG
constexpr float kWaterDb = -45.0f;      // volume reverberation of the water column
constexpr float kBrightnessStepDb = 1.5f;
constexpr float kShadowDb = -60.0f;
constexpr float kHullHeight = 0.8f;

struct WindowShape
{
    // Used as the distance from the beam centre, not as the full width: a scatterer of radius 0
    // loses 6 dB at this offset and 24 dB at twice it.
    float mainlobe; // beams at -6 dB
    float sidelobeDb;
};

WindowShape windowShape(uint8_t window)
{
    switch (window) {
    case 0: return {0.9f, -13.0f};  // rectangle
    case 1: return {1.05f, -30.0f}; // Chebyshev 30 dB
    case 2: return {1.25f, -50.0f}; // Chebyshev 50 dB
    case 3: return {1.5f, -80.0f};  // Chebyshev 80 dB
    case 4: return {1.3f, -43.0f};  // Hamming
    default: return {0.9f, -13.0f};
    }
}

// Gain of the pulse over a 30 us CW pulse: longer chirps put more energy out.
float pulseGainDb(uint8_t signalMode)
{
    switch (signalMode) {
    case 0: return 8.0f; // automatic
    case 1: return 0.0f;
    case 2: return 8.0f;
    case 3: return 11.0f;
    case 4: return 14.0f;
    case 5: return -5.0f;
    case 6: return 6.0f;
    case 7: return 10.0f;
    case 8: return -8.0f;
    default: return 0.0f;
    }
}

// Absorption of sea water, dB per metre one way, growing with frequency.
float absorptionDbPerMetre(float frequencyHz)
{
    const float mhz = frequencyHz / 1e6f;
    return 0.03f + 0.15f * mhz * mhz;
}

// Brings an angle into -180 up to but not including 180. fmod keeps the sign of its argument, so a
// negative remainder is lifted by a full turn. For 190 the remainder is 10 and the result -170.
float wrapDegrees(float d)
{
    d = std::fmod(d + 180.0f, 360.0f);
    return (d < 0 ? d + 360.0f : d) - 180.0f;
}

// The middle of three values without sorting: for 5, 9, 2 it is max(min(5, 9), min(9, 2)) = max(5,
// 2) = 5.
template<typename T>
T median3(T a, T b, T c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

// Floats are compared exactly, so the slightest change rebuilds the seabed. A setting that
// buildBackground() starts to use has to be added here, or an outdated seabed would stay in place.
bool EchoRenderer::BackgroundKey::operator==(const BackgroundKey &o) const
{
    return beams == o.beams && rows == o.rows && rangeStep == o.rangeStep && aperture == o.aperture
        && soundSpeed == o.soundSpeed && verticalAngle == o.verticalAngle;
}

EchoRenderer::EchoRenderer(const SceneModel &scene, uint16_t maxBeams, uint8_t baseBrightness)
    : m_scene(scene)
    , m_capacity(std::size_t(maxBeams) * HeadState::kMaxRows)
    , m_background(m_capacity)
    , m_work(m_capacity)
    , m_echoGain(HeadState::kMaxRows)
    , m_noise(HeadState::kMaxRows)
    , m_rxGain(HeadState::kMaxRows)
    , m_medianScratch(std::size_t(maxBeams) * 2 * sizeof(uint16_t))
    , m_baseBrightness(baseBrightness)
{
    m_scatterers.reserve(256);
    for (int i = 0; i < 256; ++i) {
        // Index i stands for a difference of i/4 dB between two levels. Equal levels (i = 0) add 3
        // dB, a gap of 10 dB (i = 40) only 0.4 dB.
        m_logAdd[std::size_t(i)] = 10.0f * std::log10(1.0f + std::pow(10.0f, -0.25f * i / 10.0f));
        // Rayleigh amplitude with unit mean power, at the i-th quantile.
        const float u = (float(i) + 0.5f) / 256.0f;
        // The half step keeps u strictly between 0 and 1, so neither logarithm meets 0. The
        // entries run from about +8 dB down to -27 dB.
        const float db = 10.0f * std::log10(-std::log(u));
        m_speckle[std::size_t(i)] = db;
        m_calmSpeckle[std::size_t(i)] = 0.4f * db;
    }
    // Each index is a quarter of a mainlobe width: at 1.5 widths (i = 6) the sidelobes have
    // dropped by 6 dB.
    for (std::size_t i = 0; i < m_sidelobeFalloff.size(); ++i)
        m_sidelobeFalloff[i] = 20.0f * std::log10(1.0f + float(i) / 4.0f / 1.5f);
}

// The aperture is split into equal cells and the bearing is the middle of a cell: 120 degrees and
// 4 beams give -45, -15, 15 and 45.
float EchoRenderer::beamBearing(const FrameGeometry &g, int beam)
{
    return -0.5f * g.aperture + (float(beam) + 0.5f) * g.aperture / float(g.beams);
}

void EchoRenderer::buildBackground(const BackgroundKey &key)
{
    m_backgroundKey = key;
    const float h = SceneModel::kAltitude;
    const float tilt = SceneModel::kTilt;
    const float halfVertical = 0.5f * key.verticalAngle;
    FrameGeometry g;
    g.beams = key.beams;
    g.aperture = key.aperture;
    std::vector<float> sinB(key.beams), cosB(key.beams);
    for (int b = 0; b < key.beams; ++b) {
        const float theta = beamBearing(g, b) * kPi / 180.0f;
        sinB[std::size_t(b)] = std::sin(theta);
        cosB[std::size_t(b)] = std::cos(theta);
    }
    for (int r = 0; r < key.rows; ++r) {
        float *row = m_background.data() + std::size_t(r) * key.beams;
        // A row stands for a distance worked out with the set sound speed, while the scene uses
        // the true one. With 1450 m/s set, the row shown at 29 m lies at 30 m.
        const float slant = float(r) * key.rangeStep * kTrueSoundSpeed / key.soundSpeed;
        // Nearer than the altitude no seabed is reached. The margin also keeps the arcsine
        // argument below 1 and the root below positive, and catches the division by zero in row 0.
        if (slant <= h * 1.01f) {
            std::fill(row, row + key.beams, kWaterDb);
            continue;
        }
        const float grazing = std::asin(h / slant) * 180.0f / kPi;
        const float off = (grazing - tilt) / halfVertical;
        // 12 dB down at the edge of the vertical aperture (off = 1), and no lower than -40 dB
        // further out.
        const float beamDb = std::max(-40.0f, -12.0f * off * off);
        const float lambertDb = 10.0f * std::log10(std::sin(grazing * kPi / 180.0f));
        const float ground = std::sqrt(slant * slant - h * h);
        for (int b = 0; b < key.beams; ++b) {
            const float x = ground * sinB[std::size_t(b)];
            const float y = ground * cosB[std::size_t(b)];
            const float db = m_scene.seabedDb(x, y, ground) + beamDb + lambertDb;
            row[b] = std::max(db, kWaterDb);
        }
    }
}

void EchoRenderer::drawHullShadow(const HeadSettings &s, const FrameGeometry &g, double t)
{
    float x0, y0, x1, y1;
    m_scene.hullAt(t, x0, y0, x1, y1);
    // Scene distances are true ones; this factor turns them into the range at which the head shows
    // them.
    const float scale = s.soundSpeed / kTrueSoundSpeed;
    const float b0 = std::atan2(x0, y0) * 180.0f / kPi, b1 = std::atan2(x1, y1) * 180.0f / kPi;
    const float nearGround = std::min(std::hypot(x0, y0), std::hypot(x1, y1));
    const float farGround = std::max(std::hypot(x0, y0), std::hypot(x1, y1));
    const float h = SceneModel::kAltitude;
    const float shadowEnd = farGround + kHullHeight * farGround / h;
    const float spacing = g.aperture / float(g.beams);
    for (int b = 0; b < g.beams; ++b) {
        const float bearing = beamBearing(g, b);
        // Half a beam of margin on each side lets a hull seen end on, narrower than the beam
        // spacing, still darken a beam.
        if (bearing < std::min(b0, b1) - 0.5f * spacing
            || bearing > std::max(b0, b1) + 0.5f * spacing)
            continue;
        // The shadow begins where the hull is at this bearing and reaches past its far end.
        const float from = std::hypot(nearGround, h) * scale / g.rangeStep;
        const float to = std::hypot(shadowEnd, h) * scale / g.rangeStep;
        const int r0 = std::max(0, int(from) + 1), r1 = std::min(int(g.rows) - 1, int(to));
        for (int r = r0; r <= r1; ++r) {
            float &w = m_work[std::size_t(r) * g.beams + std::size_t(b)];
            w = std::min(w, kShadowDb);
        }
    }
}

void EchoRenderer::drawScatterers(
    const HeadSettings &s, const FrameGeometry &g, double t, const std::vector<Scatterer> &placed)
{
    m_scatterers.clear();
    m_scene.scatterersAt(t, m_scatterers);
    m_scatterers.insert(m_scatterers.end(), placed.begin(), placed.end());
    const WindowShape window = windowShape(s.windowFunction);
    const float spacing = g.aperture / float(g.beams);
    const float scale = s.soundSpeed / kTrueSoundSpeed;
    const int beams = g.beams;
    const std::size_t lastQuarter = m_sidelobeFalloff.size() - 1;
    for (const Scatterer &sc : m_scatterers) {
        const float range = std::hypot(sc.x, sc.y) * scale;
        const float row = range / g.rangeStep;
        // Objects up to three rows past the end are kept, because their blur can still reach the
        // last rows.
        if (row < 0 || row > float(g.rows) + 3.0f)
            continue;
        const float bearing = std::atan2(sc.x, sc.y) * 180.0f / kPi;
        float offset = bearing + 0.5f * g.aperture;
        if (g.fullCircle())
            offset = wrapDegrees(offset - 180.0f) + 180.0f;
        // The inverse of beamBearing(), with fractions: at 120 degrees and 4 beams, bearing 15
        // gives 75 / 30 - 0.5 = beam 2. In a full circle the offset was first wrapped into 0 to
        // 360.
        const float beam = offset / spacing - 0.5f;
        if (!g.fullCircle() && (beam < -4.0f || beam > float(beams) + 3.0f))
            continue;
        // The object's radius in beams. The floor of 0.5 keeps an object close to the head from
        // dividing by almost zero.
        const float angularSize = sc.radius / std::max(range, 0.5f) * 180.0f / kPi / spacing;
        const float sigmaB = window.mainlobe + angularSize;
        // At least 0.7 rows, so a small object does not fall between two rows and vanish.
        const float sigmaR = std::max(0.7f, sc.radius / g.rangeStep);
        const int r0 = std::max(0, int(row - 3 * sigmaR)),
                  r1 = std::min(int(g.rows) - 1, int(row + 3 * sigmaR) + 1);
        // At three widths the main lobe is 54 dB down, so the drawing stops there.
        const int bFrom = int(std::floor(beam - 3 * sigmaB)),
                  bTo = int(std::ceil(beam + 3 * sigmaB));
        for (int r = r0; r <= r1; ++r) {
            const float dr = (float(r) - row) / sigmaR;
            const float rowLevel = sc.strengthDb - 6.0f * dr * dr;
            float *work = m_work.data() + std::size_t(r) * std::size_t(beams);
            for (int bb = bFrom; bb <= bTo; ++bb) {
                // bb stays unwrapped for the distance to the centre, while b is the beam stored
                // to: in a circle of 8 beams, bb = -1 lands in beam 7.
                int b = bb;
                if (g.fullCircle())
                    b = ((bb % beams) + beams) % beams;
                else if (b < 0 || b >= beams)
                    continue;
                const float db = (float(bb) - beam) / sigmaB;
                // The stronger level wins instead of a sum, so the order in which scatterers are
                // drawn does not matter.
                work[b] = std::max(work[b], rowLevel - 6.0f * db * db);
            }
            // Sidelobes spread a strong return along its whole range cell.
            const float lobe = rowLevel + window.sidelobeDb;
            if (std::abs(dr) > 1.0f || lobe < kWaterDb)
                continue;
            // They fall off with the distance from the main lobe, as sidelobes of a line array do.
            const int reach
                = std::min(beams, int(8.0f * sigmaB * std::pow(10.0f, (lobe - kWaterDb) / 20.0f)));
            // The reach grows tenfold for every 20 dB the lobe lies above kWaterDb: 20 dB and a
            // sigmaB of 1 give 80 beams each way, if there are that many. In a full circle a beam
            // may be visited twice, which the maximum makes harmless.
            for (int bb = int(beam) - reach; bb <= int(beam) + reach; ++bb) {
                int b = bb;
                if (g.fullCircle())
                    b = ((bb % beams) + beams) % beams;
                else if (b < 0 || b >= beams)
                    continue;
                const std::size_t quarters = std::size_t(std::abs(float(bb) - beam) / sigmaB * 4);
                const float falloff = m_sidelobeFalloff[std::min(quarters, lastQuarter)];
                work[b] = std::max(work[b], lobe - falloff);
            }
        }
    }
}

void EchoRenderer::buildRowGains(const HeadSettings &s, const FrameGeometry &g, float frequencyHz,
                                 bool withBrightness)
{
    const float alpha = absorptionDbPerMetre(frequencyHz);
    const uint8_t power = s.power == 255 ? 80 : std::min<uint8_t>(s.power, 100);
    // Zero power has no logarithm; -200 dB puts the echoes far below the noise, which remains.
    const float sourceDb = power == 0 ? -200.0f : 20.0f * std::log10(float(power) / 100.0f);
    const float brightnessDb = withBrightness
        ? kBrightnessStepDb * (float(s.brightness) - float(m_baseBrightness))
        : 0.0f;
    const float transmitDb = kReferenceDb + sourceDb + pulseGainDb(s.signalMode);
    for (int r = 0; r < g.rows; ++r) {
        // The TVG works on the range the head believes, the loss on the true one, so they drift
        // apart when the set sound speed differs from kTrueSoundSpeed. The floor of 1 keeps log10
        // away from 0 in the first rows.
        const float apparent = std::max(1.0f, float(r) * g.rangeStep);
        const float range = std::max(1.0f, apparent * kTrueSoundSpeed / s.soundSpeed);
        const float lossDb = 30.0f * std::log10(range) + 2.0f * alpha * range;
        const float tvgDb = s.tvgA + s.tvgC * std::log10(apparent) + 2.0f * s.tvgB * apparent;
        // Transmit power and loss act on the echo alone, whereas the receiver gain is applied
        // after the noise has been added. More power therefore lifts echoes out of the noise, and
        // more TVG or brightness lifts both.
        m_echoGain[std::size_t(r)] = transmitDb - lossDb;
        m_noise[std::size_t(r)] = kNoiseDb;
        m_rxGain[std::size_t(r)] = tvgDb + brightnessDb;
    }
}

void EchoRenderer::buildOutputTable(float gamma)
{
    m_tableGamma = gamma;
    for (int i = 0; i < kTableSize; ++i) {
        // Entry 240 is 60 dB and gives 255. The table runs on beyond that, so 16-bit samples can
        // exceed 255: the last entry gives about 551 at gamma 1.
        const float x = float(i) / kTableSteps / kDisplayRange;
        const float v = 255.0f * std::pow(x, gamma);
        m_table[std::size_t(i)] = uint16_t(std::min(65535.0f, v + 0.5f));
    }
}

template<typename T>
void EchoRenderer::finish(const HeadSettings &s, const FrameGeometry &g, uint32_t frameNumber,
                          T *out, const uint16_t *table)
{
    const float *speckle = s.dynamicImprove ? m_calmSpeckle.data() : m_speckle.data();
    const float *logAdd = m_logAdd.data();
    const uint16_t limit = std::is_same<T, uint8_t>::value ? 255 : 65535;
    // Seeded by scene and frame number, so rendering a frame again gives the same speckle.
    SplitMix seeder(m_scene.seed() * 0x2545F4914F6CDD1Dull + frameNumber);
    // An xorshift generator stuck at 0 would return 0 for ever, hence the lowest bit is set.
    uint64_t x = seeder.next() | 1;
    const std::size_t beams = g.beams;
    for (std::size_t r = 0; r < g.rows; ++r) {
        const float echo = m_echoGain[r], noise = m_noise[r], rx = m_rxGain[r];
        const float *work = m_work.data() + r * beams;
        T *row = out + r * beams;
        for (std::size_t b = 0; b < beams; b += 4) {
            // One xorshift step gives the speckle of four samples and their noise.
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            uint64_t bits = x;
            const std::size_t n = std::min<std::size_t>(4, beams - b);
            // Each sample uses 16 of the 64 bits: the low byte picks the echo's speckle, the next
            // one the noise's.
            for (std::size_t k = 0; k < n; ++k, bits >>= 16) {
                const float e = work[b + k] + echo + speckle[bits & 0xFF];
                const float nz = noise + speckle[(bits >> 8) & 0xFF];
                const float high = std::max(e, nz);
                // Adds two powers given in dB: the larger level plus a correction looked up by
                // their difference. Levels of 10 and 7 dB give step 12, a correction of 1.8 dB and
                // a sum of 11.8 dB. Gaps past the table's end use its last, nearly zero entry.
                const int step = std::min(255, int(std::abs(e - nz) * 4.0f));
                const float level = (high + logAdd[step] + rx) * kTableSteps;
                const int index = std::clamp(int(level), 0, kTableSize - 1);
                row[b + k] = T(std::min(table[index], limit));
            }
        }
    }
    if (s.medianFilter)
        medianAlongRange(g, out, reinterpret_cast<T *>(m_medianScratch.data()));
}

// Filters each beam over three neighbouring rows in place. The row above has already been
// overwritten, so its unfiltered copy is kept in the scratch buffer, which has to hold two rows.
// The first and last rows stay as they are.
template<typename T>
void EchoRenderer::medianAlongRange(const FrameGeometry &g, T *data, T *scratch)
{
    const std::size_t beams = g.beams;
    if (g.rows < 3)
        return;
    T *previous = scratch, *current = scratch + beams;
    std::memcpy(previous, data, beams * sizeof(T));
    for (std::size_t r = 1; r + 1 < g.rows; ++r) {
        T *row = data + r * beams;
        const T *next = row + beams;
        std::memcpy(current, row, beams * sizeof(T));
        for (std::size_t b = 0; b < beams; ++b)
            row[b] = median3(previous[b], current[b], next[b]);
        std::swap(previous, current);
    }
}

void EchoRenderer::render(const HeadSettings &s, const FrameGeometry &g, float frequencyHz,
    double t, uint32_t frameNumber, uint8_t sampleCode, bool withBrightness, uint8_t *out,
    const std::vector<Scatterer> &placed)
{
    const std::size_t samples = std::size_t(g.rows) * g.beams;
    // A frame that is empty or larger than the buffers is dropped, and `out` keeps its old
    // content.
    if (samples > m_capacity || g.beams == 0 || g.rows == 0)
        return;
    const BackgroundKey key{g.beams,    g.rows,       g.rangeStep,
                            g.aperture, s.soundSpeed, s.verticalAngle};
    if (!(key == m_backgroundKey))
        buildBackground(key);
    std::memcpy(m_work.data(), m_background.data(), samples * sizeof(float));
    drawHullShadow(s, g, t);
    drawScatterers(s, g, t, placed);
    buildRowGains(s, g, frequencyHz, withBrightness);
    // m_tableGamma starts at -1, so the first frame with a real gamma builds the table.
    if (m_tableGamma != s.gamma)
        buildOutputTable(s.gamma);
    // 16-bit output needs two bytes per sample and a buffer aligned for uint16_t; any other code
    // is written as 8-bit.
    if (sampleCode == 1)
        finish(s, g, frameNumber, reinterpret_cast<uint16_t *>(out), m_table.data());
    else
        finish(s, g, frameNumber, out, m_table.data());
}
