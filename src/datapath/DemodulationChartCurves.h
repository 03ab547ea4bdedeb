#pragma once

#include <QList>
#include <QPointF>

#include <cstddef>
#include <cstdint>

// The three curves of the demodulation chart for one channel and one row of
// a channel-data frame (kind 1): the channel's strength over the rows, its
// phase over the rows (I/Q frames only) and the strength of every channel in
// the row. The selection is clamped to the frame it is applied to.
struct DemodulationChartCurves {
    QList<QPointF> strength;
    QList<QPointF> phase;
    QList<QPointF> contrast;

    // The sample code of I/Q pairs of signed 16-bit values, I first.
    static constexpr uint8_t kIq16 = 17;

    // `bytes` holds rows x channels 8-bit values; `frameData` the frame's
    // `frameSize` raw sample bytes, read for the phase when `sampleCode` is
    // kIq16, only as far as they reach.
    static DemodulationChartCurves fUpdateDemodulatingChart(const uint8_t *bytes, int rows,
        int channels, uint8_t sampleCode, const uint8_t *frameData, std::size_t frameSize,
        int channel, int row);
};
