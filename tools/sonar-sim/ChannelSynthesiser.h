#pragma once

// Channel (demodulation) data: per receive channel, the echo over time. Each
// channel hears the part of the fan in front of it most, so the brightest
// channel follows the strongest echo. Written as bytes (code 0), 16-bit
// values whose high byte is the level (code 1), or signed 16-bit I/Q pairs
// whose magnitude is the level (code 17).

#include "HeadState.h"

#include <cstddef>
#include <cstdint>

class ChannelSynthesiser
{
public:
    // Bytes one sample of a code takes; 0 for codes this head does not send.
    static int sampleBytes(uint8_t sampleCode);

    // From 8-bit range-major beam data, writes g.rows x channels samples.
    static void synthesise(const FrameGeometry &g, const uint8_t *beamData, uint16_t channels,
                           uint8_t sampleCode, uint8_t *out);
};
