/*
 * Draws the fan backwards, from picture to data: for each pixel the constructor's table gives the
 * angle and radius, and resample turns these into a fractional channel and row, mixes the four
 * neighbouring values and looks the result up in the palette. The table depends only on the
 * picture size, so one object serves frames of different shape and aperture.
 */
#include "ChannelFanResampler.h"

#include <algorithm>
#include <cmath>

ChannelFanResampler::ChannelFanResampler()
{
    m_table.resize(std::size_t(kWidth) * kHeight);
    constexpr double kDegreesPerRadian = 180 / 3.14159;
    const int half = kWidth / 2;
    for (int r = 0; r < kHeight; ++r) {
        for (int k = 0; k < kWidth; ++k) {
            const double x = k - half;
            // The apex lies one row below the picture, so y runs from 300 at the top to 1 at the
            // bottom and is never 0. The top row therefore has a radius of at least 1 and stays
            // background.
            const double y = kHeight - r;
            m_table[std::size_t(r) * kWidth + k]
                = { std::atan2(y, x) * kDegreesPerRadian, std::sqrt(x * x + y * y) / kHeight };
        }
    }
}

QImage ChannelFanResampler::resample(
    const uint8_t *bytes, int rows, int channels, float aperture, const QList<QRgb> &palette) const
{
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    // Filled first, because the early return and the pixels skipped in the loop rely on the
    // background being there.
    image.fill(QColor::fromRgb(kBackground));
    // The palette needs 256 entries because the mixed value, 0 to 255, indexes it without a
    // further check.
    if (!bytes || rows <= 0 || channels <= 0 || !std::isfinite(aperture) || aperture <= 0
        || palette.size() < 256)
        return image;

    const double a = aperture;
    // The fan is centred on 90 degrees: an aperture of 120 spans 30 to 150.
    const double left = (180 - a) / 2;
    const double n = channels;
    const double lastChannel = channels - 1;
    const double lastRow = rows - 1;
    const std::size_t stride = std::size_t(channels);
    auto value = [&](int u, int v) { return double(bytes[std::size_t(v) * stride + u]); };
    constexpr double kEpsilon = 1e-6;

    for (int r = 0; r < kHeight; ++r) {
        uchar *line = image.scanLine(r);
        const Polar *polar = m_table.data() + std::size_t(r) * kWidth;
        for (int k = 0; k < kWidth; ++k) {
            const double theta = polar[k].angle;
            const double rho = polar[k].radius;
            // The small tolerance keeps pixels on the fan's edges from being lost to rounding.
            if (theta < left - kEpsilon || theta > a + left + kEpsilon || rho >= 1)
                continue;
            // Angles grow to the left while channels grow to the right, hence the subtraction.
            // With 256 channels and an aperture of 120, 30 degrees gives 255, 90 gives 127, and
            // 150 gives -1, which the clamp lifts to 0.
            const double u = std::clamp(lastChannel - n / a * (theta - left), 0.0, lastChannel);
            const double v = std::clamp(lastRow * rho, 0.0, lastRow);
            const int ua = int(u);
            const int va = int(v);
            // At the last channel or row the neighbour is the sample itself, so nothing is read
            // past the data.
            const int ub = std::min(ua + 1, channels - 1);
            const int vb = std::min(va + 1, rows - 1);
            const double fu = u - ua;
            const double fv = v - va;
            // The bilinear mix as nested interpolations: equal neighbours give
            // their value exactly, where the four-weight sum can fall just below.
            const double near = value(ua, va) + fu * (value(ub, va) - value(ua, va));
            const double far = value(ua, vb) + fu * (value(ub, vb) - value(ua, vb));
            const double mixed = near + fv * (far - near);
            // The conversion cuts the fraction off, so 127.9 picks entry 127.
            const QRgb colour = palette.at(uint8_t(unsigned(mixed)));
            uchar *p = line + 3 * k;
            p[0] = uchar(qRed(colour));
            p[1] = uchar(qGreen(colour));
            p[2] = uchar(qBlue(colour));
        }
    }
    return image;
}
