#include "PlaybackCorrection.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

void PlaybackCorrection::fApplyPlaybackGamma(uint8_t *pixels, std::size_t n, float recordGamma) const
{
    if (!readingFile)
        return;
    const bool adjustGamma = std::fabs(gammaOffset) > 0.001;
    const bool adjustBrightness = std::fabs(brightnessFactor - 1) > 0.001;
    if (std::fabs(gammaOffset) < 0.001 && std::fabs(brightnessFactor - 1) < 0.001)
        return;
    const double g = std::fabs(recordGamma) < 0.001 ? 1.0 : double(recordGamma);
    double p = gammaOffset + g;
    if (p <= 0) {
        qDebug() << "伽马值错误，伽马值小于等于0：" << p;
        p = 0.01;
    }
    // Rounding up must not turn floating-point noise into a whole step:
    // sqrt(2) squared is 2.0000000000000004, and 100 x 2 must stay 200.
    constexpr double kNoise = 1e-9;
    // The result depends on the pixel value alone: map through a table.
    uint8_t table[256];
    table[0] = 0;
    for (int v = 1; v < 256; ++v) {
        double e = v;
        if (adjustGamma)
            e = std::ceil(std::pow(e / 255, p / g) * 255 - kNoise);
        if (adjustBrightness)
            e = std::ceil(e * brightnessFactor - kNoise);
        table[v] = uint8_t(std::clamp(e, 0.0, 255.0));
    }
    for (std::size_t i = 0; i < n; ++i)
        pixels[i] = table[pixels[i]];
}

double PlaybackCorrection::brightnessFactorFor(int offset)
{
    double factor = 1.0;
    for (int i = 0; i < std::abs(offset); ++i)
        factor = offset > 0 ? factor * 1.4142135623730951 : factor / 1.4142135623730951;
    return factor;
}
