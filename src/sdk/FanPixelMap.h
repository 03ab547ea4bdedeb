#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KtForwardSDK {

// Where each pixel of a fan image takes its samples from, laid out for a fast
// per-frame fill: runs of consecutive pixels whose entries blend the samples
// at offset and offset + 1 (near row) with the same a row further out, and a
// short list of single pixels whose second beam is elsewhere (the last beam
// of a sector, the 360-degree wrap). Weights are fractions in 1/65536.
class FanPixelMap {
public:
    struct Run {
        uint32_t pixel; // first pixel of the run
        uint32_t count; // consecutive pixels
        uint32_t firstEntry; // index into offsets() and weights()
        uint32_t maxSample; // highest sample index any pixel of the run reads
    };
    struct Single {
        uint32_t pixel;
        uint32_t offset;
        int32_t beamStep;
        uint32_t weights;
    };

    static constexpr double kWeightScale = 65536.0;

    void reserve(std::size_t pixels);
    // Starts a new map whose rows hold `stride` samples (the beam count).
    void clear(uint32_t stride);
    // Pixels must come in increasing order. Returns false (and adds nothing)
    // when the samples lie beyond what 32-bit offsets reach: no frame holds them.
    bool add(std::size_t pixel, uint64_t offset, int64_t beamStep, double beamFraction,
        double rangeFraction);

    uint32_t stride() const { return m_stride; }
    const std::vector<Run> &runs() const { return m_runs; }
    const std::vector<Single> &singles() const { return m_singles; }
    const uint32_t *offsets() const { return m_offsets.data(); }
    // Beam weight in the low 16 bits, range weight in the high 16 bits.
    const uint32_t *weights() const { return m_weights.data(); }
    std::size_t pixelCount() const { return m_offsets.size() + m_singles.size(); }

    static uint32_t packWeights(double beamFraction, double rangeFraction);

private:
    uint32_t m_stride = 0;
    std::vector<Run> m_runs;
    std::vector<Single> m_singles;
    std::vector<uint32_t> m_offsets;
    std::vector<uint32_t> m_weights;
};

} // namespace KtForwardSDK
