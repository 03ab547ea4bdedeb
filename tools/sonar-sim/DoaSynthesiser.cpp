/*
 * Builds the two spectra of a passive listening frame from noise and one pinger. The constructor
 * draws the pinger's frequency and the phase of its bearing from the seed; synthesise() seeds its
 * noise from the same seed and the frame number, so equal arguments give equal output. The summary
 * is gathered in the same pass that writes the arrays.
 */
#include "DoaSynthesiser.h"

#include "SceneModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kHalfBandHz = 20000.0f;
constexpr float kNoiseStrength = 30000.0f;
constexpr float kPeakStrength = 200000.0f;
}

DoaSynthesiser::DoaSynthesiser(uint64_t seed)
    : m_seed(seed)
{
    SplitMix rng(seed ^ 0xD0A0D0A0ull);
    m_pingerFrequency = float(rng.uniform(36000, 39000));
    m_bearingPhase = float(rng.uniform(0, 6.2831853));
}

DoaSummary DoaSynthesiser::synthesise(uint16_t bins, float listenFrequency, double t,
                                      uint32_t frameNumber, uint8_t *out) const
{
    DoaSummary summary;
    // A single bin would divide by zero in the bin spacing; here `out` stays untouched.
    if (bins < 2)
        return summary;
    SplitMix rng(m_seed * 31 + frameNumber);
    // Array k, value i; the arrays are f32 on the wire and `out` need not be aligned for float.
    auto put = [out, bins](std::size_t k, std::size_t i, float v) {
        std::memcpy(out + (k * bins + i) * sizeof v, &v, sizeof v);
    };

    // The band keeps its 40 kHz width at the lower limit: listening at 15000 Hz gives 1000 to
    // 41000 Hz.
    const float low = std::max(1000.0f, listenFrequency - kHalfBandHz);
    const float high = low + 2.0f * kHalfBandHz;
    // Swings 40 degrees to either side, with a period of about 126 s.
    const float bearing = 40.0f * std::sin(0.05f * float(t) + m_bearingPhase);
    const bool heard = m_pingerFrequency >= low && m_pingerFrequency <= high;
    float frequencySum = 0, frequencyPeak = 0, angleSum = 0, anglePeak = 0;
    for (uint16_t i = 0; i < bins; ++i) {
        const float f = low + (high - low) * float(i) / float(bins - 1);
        const float a = -90.0f + 180.0f * float(i) / float(bins - 1);
        // The peaks are Gaussians with a deviation of 400 Hz and 4 degrees.
        const float df = (f - m_pingerFrequency) / 400.0f;
        const float da = (a - bearing) / 4.0f;
        const float fs = kNoiseStrength * float(rng.uniform(0.5, 1.5))
            + (heard ? kPeakStrength * std::exp(-0.5f * df * df) : 0.0f);
        const float as = kNoiseStrength * float(rng.uniform(0.5, 1.5))
            + (heard ? 0.9f * kPeakStrength * std::exp(-0.5f * da * da) : 0.0f);
        put(0, i, f);
        put(1, i, fs);
        put(2, i, a);
        put(3, i, as);
        frequencySum += fs;
        angleSum += as;
        if (fs > frequencyPeak) {
            frequencyPeak = fs;
            summary.peakFrequency = heard ? f : 0.0f;
        }
        if (as > anglePeak) {
            anglePeak = as;
            summary.angle = a;
        }
    }
    summary.frequencyPeakToMean = frequencyPeak / (frequencySum / bins);
    summary.anglePeakToMean = anglePeak / (angleSum / bins);
    if (!heard)
        summary.angle = 0;
    return summary;
}
