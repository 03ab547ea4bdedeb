#pragma once

#include <QImage>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

// Resamples a channel-data frame (kind 1) into a 600 x 300 fan: channel 0 on
// the left edge of the fan, the last channel on the right edge, the first
// row at the apex (just below the bottom row, in the middle) and the last
// row on the arc. Pixels outside the fan take the background colour. The
// polar lookup is computed once, at construction.
class ChannelFanResampler {
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 300;
    static constexpr QRgb kBackground = 0xff001d41; // (0, 29, 65)

    ChannelFanResampler();

    // `bytes` holds rows x channels 8-bit values, row by row; `aperture` is
    // the opening angle in degrees. An aperture that is not a positive
    // finite number, no channel or no row gives the background alone.
    QImage resample(const uint8_t *bytes, int rows, int channels, float aperture,
        const QList<QRgb> &palette) const;

private:
    struct Polar {
        double angle; // degrees, 0 to the right, 90 straight up
        double radius; // fraction of the fan's radius
    };
    std::vector<Polar> m_table;
};
