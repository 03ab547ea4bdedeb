#pragma once

// Forms the fan image a head sends instead of beam data: 8-bit pixels, the
// apex at the top centre with range growing downwards and the first beam on
// the left; a full circle becomes a disc with the head at its centre. The
// pixel-to-sample map is kept until the geometry changes.

#include "HeadState.h"

#include <cstdint>
#include <vector>

struct ImageSize
{
    int width = 0;
    int height = 0;
};

class FanImageFormer
{
public:
    // Largest sector radius and disc radius in pixels; keeps every image
    // within 1,280,000 pixels, the most a receiver's image buffer holds.
    static constexpr int kMaxSectorRadius = 512;
    static constexpr int kMaxDiscRadius = 400;
    static constexpr std::size_t kMaxPixels = 1024 * 1024;

    FanImageFormer();

    static ImageSize imageSize(const FrameGeometry &g);
    // Forms the image of 8-bit range-major beam data into `out` (kMaxPixels bytes).
    ImageSize form(const FrameGeometry &g, const uint8_t *beamData, uint8_t *out);

private:
    struct Tap
    {
        int32_t row = -1; // -1: outside the fan
        uint16_t beam = 0;
        uint8_t rowFraction = 0, beamFraction = 0;
    };
    void buildMap(const FrameGeometry &g, ImageSize size);

    std::vector<Tap> m_map;
    FrameGeometry m_mapGeometry;
    ImageSize m_mapSize;
};
