#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Averages the last frames of the current kind: one buffer per frame to mix,
// sized for the kind, reallocated only when the kind or the count changes.
// Buffers that were never written count as zero, so a new kind fades in.
class FrameMixer
{
public:
    FrameMixer() = default;

    // 1 shows frames unaveraged; 0 or less is refused (logged, count kept),
    // above 255 is clamped.
    void f_setMixMaxImgCount(int inMixMaxImgCount);
    int mixCount() const { return m_mixCount; }

    // Call before building a frame of the given kind: follows a change of kind
    // or of the count by freeing and adding buffers.
    void prepareForFrame(uint8_t kind);

    // Stores the n pixels as the newest frame and replaces them by the mean of
    // the stored frames. False when there is nothing to average with.
    bool f_mixImgColor(uint8_t *pixels, std::size_t n);

    std::size_t bufferCount() const { return m_buffers.size(); }
    static std::size_t bufferSizeForKind(uint8_t kind);

private:
    struct FreeDeleter { void operator()(uint8_t *p) const; };
    using Buffer = std::unique_ptr<uint8_t[], FreeDeleter>;

    void f_addMixBuffer(int count, uint8_t kind);
    void clearBuffers();

    std::vector<Buffer> m_buffers;
    std::size_t m_bufferSize = 0;
    uint8_t m_mixIndex = 0;
    uint8_t m_mixCount = 2;
    uint8_t m_lastKind = 0;
    std::vector<uint16_t> m_sums; // at most 255 frames of 255
};
