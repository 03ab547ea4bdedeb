#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The scrolling DOA waterfall of kind 5 frames: 100 rows of 2N bytes, row 0
// the newest frame, each row the frequency strengths of the N bins followed
// by their angle strengths. A frame carries four arrays of N f32 values one
// after another: frequencies (Hz), frequency strengths, angles (degrees),
// angle strengths. Used by the processing worker alone.
class DoaWaterfall {
public:
    static constexpr int kRows = 100;

    struct Limits {
        double minFrequency = 0;
        double maxFrequency = 0;
        double minAngle = 0;
        double maxAngle = 0;
    };

    // Scrolls the waterfall and writes the frame into row 0. Only the bins
    // whose four values lie inside `size` bytes are used; the others stay 0.
    // Returns the frame's extremes, or nothing when it carries no whole bin.
    // A change of N starts the waterfall again from empty rows.
    std::optional<Limits> addFrame(const uint8_t *data, std::size_t size, int binCount,
        float frequencyMultiplier, float angleMultiplier);

    // Empties every row (channel frames reuse the buffer the waterfall lives in).
    void clear();

    // The rows as an 8-bit indexed image 2N wide and 100 high, uncoloured;
    // null before the first frame or when N is 0.
    QImage image() const;

    // The extremes of the last frame that had any, for redraws of its scale.
    const Limits &limits() const { return m_limits; }

    int binCount() const { return m_binCount; }
    // Row `row`, bytes 0..2N-1.
    const uint8_t *row(int row) const { return m_bytes.data() + std::size_t(row) * 2 * m_binCount; }

    // A strength scaled into a byte: truncated, limited to 0..255, NaN gives 0.
    static uint8_t strengthByte(float value, float multiplier);

private:
    std::vector<uint8_t> m_bytes;
    int m_binCount = 0;
    Limits m_limits;
};
