/*
 * Turns one frame of beam samples into a fan image, blending four samples per pixel by the offsets
 * and weights a FanPixelMap has prepared. fill settles the kernel, zeroes the pixels outside the
 * runs and passes on to fillWith for the sample width. That picks a checked, an AVX2 or a portable
 * loop for each run by how far the run reads into the frame, so only runs that reach past the end
 * of a short frame pay for a test per pixel. Single pixels come last and overwrite zeroes left by
 * fill.
 */
#include "FanKernel.h"

#include "FanPixelMap.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VV_HAVE_X86 1
#endif

namespace KtForwardSDK {

namespace {

// A power of two, so the float is exact, and 16-bit weights convert to float without loss too.
constexpr float kWeightUnit = float(1.0 / FanPixelMap::kWeightScale);

template<typename Sample> inline float sampleAt(const uint8_t *data, std::size_t index)
{
    // Copied rather than read through a cast pointer, because a 16-bit sample may sit at an odd
    // address.
    Sample s;
    std::memcpy(&s, data + index * sizeof(Sample), sizeof s);
    return float(s);
}

inline uint8_t toPixel(float value)
{
    // Truncation towards zero; values are never negative beyond rounding noise.
    const int v = int(value);
    // 16-bit samples can exceed a pixel's range: 300 saturates to 255 here instead of wrapping to
    // 44.
    return uint8_t(std::clamp(v, 0, 255));
}

// Interpolates between the two beams in the near and the far row, then between the rows. With
// samples 10 and 20 near, 30 and 40 far, and weights 0x80004000, fb is 0.25 and fr 0.5, so p is
// 12.5, q is 32.5 and the pixel is 22. Nothing is checked here: the caller must know that both
// indices plus stride lie within the data.
template<typename Sample>
inline uint8_t blend(const uint8_t *data, std::size_t near, std::size_t nearSecond,
    std::size_t stride, uint32_t weights)
{
    const float fb = float(weights & 0xFFFF) * kWeightUnit;
    const float fr = float(weights >> 16) * kWeightUnit;
    const float a = sampleAt<Sample>(data, near);
    const float b = sampleAt<Sample>(data, nearSecond);
    const float c = sampleAt<Sample>(data, near + stride);
    const float d = sampleAt<Sample>(data, nearSecond + stride);
    const float p = (b - a) * fb + a;
    const float q = (d - c) * fb + c;
    return toPixel((q - p) * fr + p);
}

// One run, every read checked: for frames shorter than their header says.
template<typename Sample>
void checkedRun(const FanPixelMap &map, const FanPixelMap::Run &run, const uint8_t *data,
    std::size_t available, uint8_t *image)
{
    const std::size_t stride = map.stride();
    for (uint32_t i = 0; i < run.count; ++i) {
        const std::size_t o = map.offsets()[run.firstEntry + i];
        // o + 1 + stride is the highest of the four indices, so one comparison covers them all.
        // With a stride of 256 and 1000 samples, o = 742 reads up to 999 and is blended, while o =
        // 743 gives 0.
        image[run.pixel + i] = o + 1 + stride < available
            ? blend<Sample>(data, o, o + 1, stride, map.weights()[run.firstEntry + i])
            : 0;
    }
}

// Has no bounds test of its own; fillWith sends a run here only when its maxSample lies within the
// frame.
template<typename Sample>
void portableRun(
    const FanPixelMap &map, const FanPixelMap::Run &run, const uint8_t *data, uint8_t *image)
{
    const std::size_t stride = map.stride();
    const uint32_t *offsets = map.offsets() + run.firstEntry;
    const uint32_t *weights = map.weights() + run.firstEntry;
    uint8_t *out = image + run.pixel;
    for (uint32_t i = 0; i < run.count; ++i)
        out[i] = blend<Sample>(data, offsets[i], std::size_t(offsets[i]) + 1, stride, weights[i]);
}

#ifdef VV_HAVE_X86
// Eight pixels at a time: one 32-bit gather brings a sample and its
// neighbour beam (two bytes or two 16-bit values), a second the row beyond.
template<int SampleBytes>
__attribute__((target("avx2,fma"))) void avx2Run(
    const FanPixelMap &map, const FanPixelMap::Run &run, const uint8_t *data, uint8_t *image)
{
    const uint32_t *offsets = map.offsets() + run.firstEntry;
    const uint32_t *weights = map.weights() + run.firstEntry;
    uint8_t *out = image + run.pixel;
    const int *base = reinterpret_cast<const int *>(data);
    const __m256i stride = _mm256_set1_epi32(int(map.stride()));
    // Keeps one sample of the gathered pair; the shift by 8 * SampleBytes further down brings the
    // neighbour beam into the same bits.
    const __m256i low = _mm256_set1_epi32(SampleBytes == 1 ? 0xFF : 0xFFFF);
    const __m256i weightMask = _mm256_set1_epi32(0xFFFF);
    const __m256 unit = _mm256_set1_ps(kWeightUnit);
    const __m256i maxPixel = _mm256_set1_epi32(255);
    uint32_t i = 0;
    for (; i + 8 <= run.count; i += 8) {
        const __m256i off = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(offsets + i));
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights + i));
        // The gather scale is the sample size, so the map's offsets, counted in samples, serve
        // both widths unchanged.
        const __m256i nearPair = _mm256_i32gather_epi32(base, off, SampleBytes);
        const __m256i farPair
            = _mm256_i32gather_epi32(base, _mm256_add_epi32(off, stride), SampleBytes);
        const __m256 a = _mm256_cvtepi32_ps(_mm256_and_si256(nearPair, low));
        const __m256 b = _mm256_cvtepi32_ps(
            _mm256_and_si256(_mm256_srli_epi32(nearPair, 8 * SampleBytes), low));
        const __m256 c = _mm256_cvtepi32_ps(_mm256_and_si256(farPair, low));
        const __m256 d = _mm256_cvtepi32_ps(
            _mm256_and_si256(_mm256_srli_epi32(farPair, 8 * SampleBytes), low));
        const __m256 fb = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(w, weightMask)), unit);
        const __m256 fr = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(w, 16)), unit);
        const __m256 p = _mm256_fmadd_ps(_mm256_sub_ps(b, a), fb, a);
        const __m256 q = _mm256_fmadd_ps(_mm256_sub_ps(d, c), fb, c);
        const __m256 v = _mm256_fmadd_ps(_mm256_sub_ps(q, p), fr, p);
        // Truncates like toPixel. Only the upper bound needs a minimum here, as the unsigned
        // packing below turns negative values into 0.
        const __m256i iv = _mm256_min_epi32(_mm256_cvttps_epi32(v), maxPixel);
        // 8 x int32 -> 8 bytes: pack within each 128-bit half, then join the halves.
        const __m256i words = _mm256_packus_epi32(iv, iv);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        // Each 128-bit half holds its own four pixels in its lowest four bytes: lo carries pixels
        // 0 to 3, hi carries 4 to 7.
        const uint32_t lo = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(bytes)));
        const uint32_t hi = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1)));
        const uint64_t eight = uint64_t(lo) | uint64_t(hi) << 32;
        std::memcpy(out + i, &eight, 8);
    }
    const std::size_t s = map.stride();
    // The last pixels, at most seven: a run of 19 takes two blocks of eight and leaves three for
    // this loop.
    for (; i < run.count; ++i) {
        out[i] = SampleBytes == 1
            ? blend<uint8_t>(data, offsets[i], std::size_t(offsets[i]) + 1, s, weights[i])
            : blend<uint16_t>(data, offsets[i], std::size_t(offsets[i]) + 1, s, weights[i]);
    }
}
#endif

template<typename Sample>
void fillWith(FanKernel::Kind kind, const FanPixelMap &map, const uint8_t *data,
    std::size_t dataSize, uint8_t *image)
{
    // Whole samples only: an odd last byte of a 16-bit frame does not count.
    const std::size_t available = dataSize / sizeof(Sample);
    for (const FanPixelMap::Run &run : map.runs()) {
        if (run.maxSample >= available) {
            checkedRun<Sample>(map, run, data, available, image);
            continue;
        }
#ifdef VV_HAVE_X86
        // A gather reads four bytes: two beyond the last 8-bit sample it needs.
        const std::size_t lastByte
            = sizeof(Sample) == 1 ? run.maxSample + 2 : 2 * std::size_t(run.maxSample) + 1;
        // An 8-bit run with maxSample 999 in a frame of 1000 bytes would gather up to byte 1001,
        // so it takes the portable loop although all its samples are present. A 16-bit gather ends
        // exactly with its second sample.
        if (kind == FanKernel::Kind::Avx2 && lastByte < dataSize) {
            avx2Run<int(sizeof(Sample))>(map, run, data, image);
            continue;
        }
#else
        (void)kind;
#endif
        portableRun<Sample>(map, run, data, image);
    }
    const std::size_t stride = map.stride();
    for (const FanPixelMap::Single &e : map.singles()) {
        // beamStep may be negative, as when the last beam blends with the first, so the sum is
        // signed and the larger index decides the bounds test.
        const std::size_t second = std::size_t(int64_t(e.offset) + e.beamStep);
        image[e.pixel] = std::max<std::size_t>(e.offset, second) + stride < available
            ? blend<Sample>(data, e.offset, second, stride, e.weights)
            : 0;
    }
}

} // namespace

bool FanKernel::avx2Available()
{
#ifdef VV_HAVE_X86
    // Both features are required because avx2Run is compiled for both. The processor is asked
    // once, on the first call.
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
#else
    return false;
#endif
}

FanKernel::Kind FanKernel::choose(Kind wanted)
{
    return wanted == Kind::Avx2 && avx2Available() ? Kind::Avx2 : Kind::Portable;
}

void FanKernel::fill(Kind kind, const FanPixelMap &map, const uint8_t *data, std::size_t dataSize,
    int bytesPerSample, uint8_t *image, std::size_t imageSize)
{
    // Checked again here, so that a caller who passes Avx2 directly cannot reach instructions the
    // processor lacks.
    kind = choose(kind);
    // Clear only what the runs do not write.
    std::size_t next = 0;
    // Relies on runs in increasing pixel order without overlap, as the unsigned differences would
    // wrap otherwise. Runs of 5 pixels at 10 and 4 at 20 in an image of 30 clear 0 to 9, 15 to 19
    // and 24 to 29.
    for (const FanPixelMap::Run &run : map.runs()) {
        std::memset(image + next, 0, run.pixel - next);
        next = std::size_t(run.pixel) + run.count;
    }
    // imageSize must reach at least the end of the last run, for the same reason.
    std::memset(image + next, 0, imageSize - next);
    if (bytesPerSample == 1)
        fillWith<uint8_t>(kind, map, data, dataSize, image);
    else if (bytesPerSample == 2)
        fillWith<uint16_t>(kind, map, data, dataSize, image);
    else
        std::memset(image, 0, imageSize);
}

} // namespace KtForwardSDK
