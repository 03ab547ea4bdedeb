/*
 * Turns one frame of beam levels into per-channel samples. Each row is split evenly among the
 * channels, and a sample's level is the integer mean of the beams in its share. The sample code
 * then decides both the stride in `out` and the encoding of that level. Nothing is kept between
 * calls, and the caller provides room for rows x channels x sampleBytes() bytes.
 */
#include "ChannelSynthesiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int ChannelSynthesiser::sampleBytes(uint8_t sampleCode)
{
    switch (sampleCode) {
    case 0: return 1;
    case 1: return 2;
    case 17: return 4;
    default: return 0;
    }
}

void ChannelSynthesiser::synthesise(const FrameGeometry &g, const uint8_t *beamData,
                                    uint16_t channels, uint8_t sampleCode, uint8_t *out)
{
    if (channels == 0 || g.beams == 0)
        return;
    const std::size_t beams = g.beams;
    const float beamsPerChannel = float(beams) / float(channels);
    const int bytes = sampleBytes(sampleCode);
    for (std::size_t r = 0; r < g.rows; ++r) {
        const uint8_t *row = beamData + r * beams;
        for (std::size_t c = 0; c < channels; ++c) {
            std::size_t from = std::size_t(float(c) * beamsPerChannel);
            // At least one beam is always taken, so the division below is never by zero. With 4
            // beams and 8 channels the share is 0.5: channel 1 would span 0 to 1, and channel 0,
            // which would be empty, also gets beam 0.
            std::size_t to = std::max(from + 1, std::size_t(float(c + 1) * beamsPerChannel));
            from = std::min(from, beams - 1);
            to = std::min(to, beams);
            unsigned sum = 0;
            for (std::size_t b = from; b < to; ++b)
                sum += row[b];
            const unsigned level = sum / unsigned(to - from);
            uint8_t *sample = out + (r * channels + c) * std::size_t(bytes);
            if (sampleCode == 0) {
                sample[0] = uint8_t(level);
            } else if (sampleCode == 1) {
                const uint16_t v = uint16_t(level << 8);
                std::memcpy(sample, &v, 2);
            } else {
                // The carrier phase turns with time and differs between channels.
                const float phase = 0.37f * float(r) + 1.9f * float(c);
                // The level is at most 255, so both parts fit in 16 bits.
                const int16_t i = int16_t(std::lround(float(level) * std::cos(phase)));
                const int16_t q = int16_t(std::lround(float(level) * std::sin(phase)));
                std::memcpy(sample, &i, 2);
                std::memcpy(sample + 2, &q, 2);
            }
        }
    }
}
