#include "DoaWaterfall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

float readF32(const uint8_t *data, std::size_t index)
{
    float value;
    std::memcpy(&value, data + index * 4, 4);
    return value;
}

// Smallest and largest finite value seen; a NaN or infinity from the wire
// would otherwise stick to every later comparison and reach the scale.
struct Extremes {
    double min = 0;
    double max = 0;
    bool any = false;
    void add(double value)
    {
        if (!std::isfinite(value))
            return;
        min = any ? std::min(min, value) : value;
        max = any ? std::max(max, value) : value;
        any = true;
    }
};

} // namespace

uint8_t DoaWaterfall::strengthByte(float value, float multiplier)
{
    // A float converted to uint8_t outside 0..255 (or NaN) is undefined.
    const double scaled = double(value) * double(multiplier);
    if (!(scaled > 0))
        return 0;
    if (scaled >= 255)
        return 255;
    return uint8_t(scaled);
}

std::optional<DoaWaterfall::Limits> DoaWaterfall::addFrame(const uint8_t *data, std::size_t size,
    int binCount, float frequencyMultiplier, float angleMultiplier)
{
    if (binCount <= 0) {
        m_binCount = 0;
        m_bytes.clear();
        return std::nullopt;
    }
    const std::size_t n = std::size_t(binCount);
    const std::size_t rowBytes = 2 * n;
    if (binCount != m_binCount) {
        m_binCount = binCount;
        m_bytes.assign(rowBytes * kRows, 0);
    }
    std::memmove(m_bytes.data() + rowBytes, m_bytes.data(), rowBytes * (kRows - 1));

    // Bin i is whole when its angle strength, the last of its four values, is inside.
    const std::size_t values = data ? size / 4 : 0;
    const std::size_t carried = values > 3 * n ? std::min(n, values - 3 * n) : 0;

    uint8_t *row0 = m_bytes.data();
    std::memset(row0, 0, rowBytes);
    if (carried == 0)
        return std::nullopt;

    Extremes frequencies;
    Extremes angles;
    for (std::size_t i = 0; i < carried; ++i) {
        row0[i] = strengthByte(readF32(data, n + i), frequencyMultiplier);
        row0[n + i] = strengthByte(readF32(data, 3 * n + i), angleMultiplier);
        frequencies.add(readF32(data, i));
        angles.add(readF32(data, 2 * n + i));
    }
    Limits limits;
    limits.minFrequency = frequencies.min;
    limits.maxFrequency = frequencies.max;
    limits.minAngle = angles.min;
    limits.maxAngle = angles.max;
    m_limits = limits;
    return limits;
}

void DoaWaterfall::clear()
{
    std::fill(m_bytes.begin(), m_bytes.end(), 0);
}

QImage DoaWaterfall::image() const
{
    if (m_binCount <= 0 || m_bytes.empty())
        return QImage();
    const int width = 2 * m_binCount;
    QImage image(width, kRows, QImage::Format_Indexed8);
    for (int y = 0; y < kRows; ++y)
        std::memcpy(image.scanLine(y), row(y), std::size_t(width));
    return image;
}
