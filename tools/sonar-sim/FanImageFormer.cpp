/*
 * Resamples beam data, with range as rows and bearing as columns, into a picture: a sector with
 * its apex at the top, or a disc for a full circle. form() keeps a table with the source position
 * of each pixel and rebuilds it only when the geometry or picture size changes. Each frame then
 * costs one blend of four samples per pixel.
 */
#include "FanImageFormer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kPi = 3.14159265358979f;
}

FanImageFormer::FanImageFormer()
    : m_map(kMaxPixels)
{
}

ImageSize FanImageFormer::imageSize(const FrameGeometry &g)
{
    if (g.fullCircle()) {
        const int radius = std::min<int>(g.rows, kMaxDiscRadius);
        return {2 * radius, 2 * radius};
    }
    const int radius = std::min<int>(g.rows, kMaxSectorRadius);
    const float half = 0.5f * std::min(g.aperture, 180.0f) * kPi / 180.0f;
    // The chord of the sector plus a small margin, made even: radius 100 and 120 degrees give 174
    // + 2 = 176, below the limit of 200.
    int width = int(std::ceil(2.0f * radius * std::sin(half))) + 2;
    width += width % 2;
    return {std::min(width, 2 * radius), radius};
}

void FanImageFormer::buildMap(const FrameGeometry &g, ImageSize size)
{
    m_mapGeometry = g;
    m_mapSize = size;
    const bool disc = g.fullCircle();
    const float radius = disc ? 0.5f * size.width : float(size.height);
    const float centreX = 0.5f * size.width - 0.5f;
    const float centreY = disc ? 0.5f * size.height - 0.5f : 0.0f;
    const float spacing = g.aperture / float(g.beams);
    for (int i = 0; i < size.height; ++i) {
        for (int j = 0; j < size.width; ++j) {
            Tap &tap = m_map[std::size_t(i) * std::size_t(size.width) + std::size_t(j)];
            tap = Tap{};
            const float x = float(j) - centreX;
            // Ahead is up in a disc and down (away from the apex) in a sector.
            const float y = disc ? centreY - float(i) : float(i) + 0.5f;
            const float rho = std::hypot(x, y) / radius;
            const float bearing = std::atan2(x, y) * 180.0f / kPi;
            if (rho >= 1.0f || (!disc && std::abs(bearing) > 0.5f * g.aperture))
                continue;
            float beam = (bearing + 0.5f * g.aperture) / spacing - 0.5f;
            const float row = rho * float(g.rows - 1);
            // In a disc, a position before beam 0 wraps round to lie between the last beam and the
            // first; in a sector it is held at the edge beam.
            if (disc)
                beam = std::fmod(beam + float(g.beams), float(g.beams));
            else
                beam = std::clamp(beam, 0.0f, float(g.beams - 1));
            tap.row = int32_t(row);
            tap.beam = uint16_t(beam);
            tap.rowFraction = uint8_t((row - float(tap.row)) * 255.0f);
            tap.beamFraction = uint8_t((beam - float(tap.beam)) * 255.0f);
        }
    }
}

ImageSize FanImageFormer::form(const FrameGeometry &g, const uint8_t *beamData, uint8_t *out)
{
    const ImageSize size = imageSize(g);
    const std::size_t pixels = std::size_t(size.width) * std::size_t(size.height);
    // Nothing is written for such input, and the caller gets an empty size.
    if (pixels > kMaxPixels || g.beams == 0 || g.rows < 2)
        return {};
    const FrameGeometry &m = m_mapGeometry;
    if (m.beams != g.beams || m.rows != g.rows || m.aperture != g.aperture
        || m_mapSize.width != size.width || m_mapSize.height != size.height)
        buildMap(g, size);

    const std::size_t beams = g.beams;
    const int lastRow = g.rows - 1;
    for (std::size_t p = 0; p < pixels; ++p) {
        const Tap &tap = m_map[p];
        // A negative row marks a pixel outside the fan.
        if (tap.row < 0) {
            out[p] = 0;
            continue;
        }
        const std::size_t b0 = tap.beam;
        // The last beam's neighbour is beam 0 in a full circle, and the beam itself in a sector.
        const std::size_t b1 = b0 + 1 < beams ? b0 + 1 : (g.fullCircle() ? 0 : b0);
        const uint8_t *near = beamData + std::size_t(tap.row) * beams;
        const uint8_t *far = beamData + std::size_t(std::min(tap.row + 1, lastRow)) * beams;
        const int fb = tap.beamFraction, fr = tap.rowFraction;
        const int top = near[b0] * (255 - fb) + near[b1] * fb;
        const int bottom = far[b0] * (255 - fb) + far[b1] * fb;
        // The weights add up to 255 in each direction, so four samples of 200 give exactly 200.
        // The largest sum, 255 cubed, fits an int.
        out[p] = uint8_t((top * (255 - fr) + bottom * fr) / (255 * 255));
    }
    return size;
}
