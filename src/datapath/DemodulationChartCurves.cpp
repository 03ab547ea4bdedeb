/*
 * Cuts one column and one row out of a row-major image of byte strengths and computes the phase
 * from raw samples stored in the same order.
 */
#include "DemodulationChartCurves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

DemodulationChartCurves DemodulationChartCurves::fUpdateDemodulatingChart(const uint8_t *bytes,
    int rows, int channels, uint8_t sampleCode, const uint8_t *frameData, std::size_t frameSize,
    int channel, int row)
{
    DemodulationChartCurves curves;
    if (!bytes || rows <= 0 || channels <= 0)
        return curves;
    // The selection was made on an earlier frame, which may have been larger.
    const int ch = std::clamp(channel, 0, channels - 1);
    const int p = std::clamp(row, 0, rows - 1);
    const std::size_t n = std::size_t(channels);

    curves.strength.reserve(rows);
    for (int i = 0; i < rows; ++i)
        curves.strength.append(QPointF(i, bytes[std::size_t(i) * n + ch]));

    if (sampleCode == kIq16 && frameData) {
        curves.phase.reserve(rows);
        for (int i = 0; i < rows; ++i) {
            // Each I/Q pair takes 4 bytes: with 64 channels, row 2 of channel 3 starts at (2 * 64
            // + 3) * 4 = 524. A short frame ends the phase curve early, leaving it with fewer
            // points than strength.
            const std::size_t at = (std::size_t(i) * n + ch) * 4;
            if (at + 4 > frameSize)
                break;
            int16_t iq[2];
            // Copied because the raw bytes need not be aligned for int16_t.
            std::memcpy(iq, frameData + at, sizeof iq);
            curves.phase.append(QPointF(i, std::atan2(double(iq[1]), double(iq[0]))));
        }
    }

    curves.contrast.reserve(channels);
    const uint8_t *rowBytes = bytes + std::size_t(p) * n;
    for (int j = 0; j < channels; ++j)
        curves.contrast.append(QPointF(j, rowBytes[j]));
    return curves;
}
