#pragma once

// Direction-of-arrival data of the passive (DOA) work mode: a frequency
// spectrum around the listening frequency and an angle spectrum, each as
// bin values and strengths, with a pinger of the scene standing out in both.

#include <cstdint>

struct DoaSummary
{
    float peakFrequency = 0; // Hz; 0 when the pinger is outside the band
    float frequencyPeakToMean = 0;
    float angle = 0;         // degrees
    float anglePeakToMean = 0;
};

class DoaSynthesiser
{
public:
    explicit DoaSynthesiser(uint64_t seed);

    // Writes four arrays of `bins` f32 values: frequencies (Hz), frequency
    // strengths, angles (degrees), angle strengths.
    DoaSummary synthesise(uint16_t bins, float listenFrequency, double t, uint32_t frameNumber,
                          uint8_t *out) const;

    float pingerFrequency() const { return m_pingerFrequency; }

private:
    uint64_t m_seed;
    float m_pingerFrequency;
    float m_bearingPhase;
};
