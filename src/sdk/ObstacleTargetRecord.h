#pragma once

// The obstacle-target record that follows the compressed image in a frame of
// kind 3 (PNG) or 4 (JPEG), at byte dataHeight of the frame data:
//   byte 0      not read
//   bytes 1..2  u16 target count n
//   then n targets of 9 bytes: f32 x (m), f32 y (m), u8 strength.
// Little-endian, unaligned. Shared by the viewer and the simulated head.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KtForwardSDK {
namespace ObstacleTargetRecord {

constexpr std::size_t kCountOffset = 1;
constexpr std::size_t kTargetsOffset = 3;
constexpr std::size_t kTargetSize = 9;

struct Target
{
    float x;
    float y;
    uint8_t strength;
};

constexpr std::size_t recordSize(std::size_t count)
{
    return kTargetsOffset + count * kTargetSize;
}

// Writes the record for `count` targets at `out`, which holds recordSize(count) bytes.
inline void write(uint8_t *out, const Target *targets, uint16_t count)
{
    out[0] = 0;
    std::memcpy(out + kCountOffset, &count, sizeof count);
    for (std::size_t k = 0; k < count; ++k) {
        uint8_t *t = out + kTargetsOffset + k * kTargetSize;
        std::memcpy(t, &targets[k].x, 4);
        std::memcpy(t + 4, &targets[k].y, 4);
        t[8] = targets[k].strength;
    }
}

// The number of whole targets a record of `available` bytes holds, at most
// the count it claims; 0 when not even the count fits.
inline uint16_t readableCount(const uint8_t *record, std::size_t available)
{
    if (available < kTargetsOffset)
        return 0;
    uint16_t count;
    std::memcpy(&count, record + kCountOffset, sizeof count);
    const std::size_t fits = (available - kTargetsOffset) / kTargetSize;
    return count < fits ? count : uint16_t(fits);
}

inline Target readTarget(const uint8_t *record, std::size_t index)
{
    const uint8_t *t = record + kTargetsOffset + index * kTargetSize;
    Target target;
    std::memcpy(&target.x, t, 4);
    std::memcpy(&target.y, t + 4, 4);
    target.strength = t[8];
    return target;
}

} // namespace ObstacleTargetRecord
} // namespace KtForwardSDK
