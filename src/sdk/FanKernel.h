#pragma once

#include <cstddef>
#include <cstdint>

namespace KtForwardSDK {

class FanPixelMap;

// Fills a fan image from beam data through a FanPixelMap. Two kernels give
// the same pictures: a portable one, and one with AVX2 gathers that is used
// where the processor has them. Every value lies within one grey level of
// the double-precision interpolation (single-precision arithmetic on 1/65536
// weights); samples a frame does not carry are never read and leave their
// pixels at 0.
class FanKernel {
public:
    enum class Kind { Portable, Avx2 };

    static bool avx2Available();
    // The kernel to use for a wish: AVX2 only where the processor has it.
    static Kind choose(Kind wanted);
    static Kind best() { return choose(Kind::Avx2); }

    // image holds the whole map area (imageSize bytes); every pixel of it is
    // written, 0 where there is no data. bytesPerSample is 1 or 2.
    static void fill(Kind kind, const FanPixelMap &map, const uint8_t *data, std::size_t dataSize,
        int bytesPerSample, uint8_t *image, std::size_t imageSize);
};

} // namespace KtForwardSDK
