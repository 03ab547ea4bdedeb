/*
 * Turns polar sonar frames into pixels and per-sample values. For an image, the frame header is
 * reduced to beams, samples, aperture and range, which select a sector or a full-circle map; that
 * map ties each covered pixel to a place in the beam data plus two interpolation fractions, and
 * the fill kernel then applies it to the bytes. Both map kinds share one map object and one cached
 * geometry key, so alternating between them rebuilds the map each time. The per-sample conversion
 * and the colour table use neither the map nor the key.
 */
#include "KtForwardImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace KtForwardSDK {

namespace {

const double kPi = 4.0 * std::atan(1.0);

// An explicit dataHeight wins; when it is zero, the count is packets times rows per packet, so 20
// packets of 50 rows give 1000.
int sampleCountOf(const packageInfo &h)
{
    // Header values from the network: their product does not fit an int.
    const uint64_t rows = h.dataHeight != 0 ? uint64_t(h.dataHeight)
                                            : uint64_t(h.packNumPerFrame) * h.rowNumPerPack;
    return int(std::min<uint64_t>(rows, 0x7FFFFFFF));
}

template<typename Sample>
Sample sampleAt(const uint8_t *data, std::size_t index)
{
    Sample s;
    // The copy avoids a misaligned read, since frame bytes carry no alignment guarantee.
    std::memcpy(&s, data + index * sizeof(Sample), sizeof s);
    return s;
}

// Fractions that round to 1 are taken as 0, as the beam or sample index already counts them.
double snapFraction(double f)
{
    return std::fabs(f - 1.0) < 1e-7 ? 0.0 : f;
}

} // namespace

// Clamping both sides to 1 keeps the later divisions by height and size away from zero. m_size
// reads the clamped members, so it must stay declared after them.
KtForwardImage::KtForwardImage(int width, int height)
    : m_width(std::max(width, 1))
    , m_height(std::max(height, 1))
    , m_size(std::max(m_width, m_height))
{
    // Room for a full-circle map, so no geometry change ever allocates.
    m_map.reserve(std::size_t(m_size) * std::size_t(m_size));
    m_map.clear(0);
    generateColorTable();
}

bool KtForwardImage::isFullCircle(const packageInfo &header) const
{
    // The comparison is exact: 720 beams spaced 0.5 degrees give 360, while a product that rounds
    // to anything else takes the sector path.
    return double(horizontalAperture(header)) == 360.0;
}

double KtForwardImage::generateForwardImage(const packageInfo &header, const uint8_t *data,
                                            std::size_t dataSize, uint8_t *image)
{
    const int samples = sampleCountOf(header);
    const int beams = header.numPerRow;
    const double aperture = horizontalAperture(header);
    const double range = header.maxDist;
    const double rangeStep = header.distReso;

    if (aperture != 360.0) {
        const double metresPerPixel = generateParameter(beams, samples, range, rangeStep, aperture);
        fillImage(data, dataSize, header.dataWidth, image, std::size_t(m_width) * m_height);
        return metresPerPixel;
    }
    if (!sameGeometry(MapKind::FullCircle, beams, samples, rangeStep, aperture, range)) {
        // The builder receives neither of these two key fields, so they are stored here; otherwise
        // the next frame would not match and would rebuild the map.
        m_cachedRangeStep = rangeStep;
        m_cachedAperture = aperture;
        bilinerInp360GenerateMap(beams, samples, range);
    }
    fillImage(data, dataSize, header.dataWidth, image, std::size_t(m_size) * m_size);
    m_metresPerPixel = range / m_size * 2;
    return m_metresPerPixel;
}

bool KtForwardImage::sameGeometry(MapKind kind, int beams, int samples, double rangeStep,
                                  double aperture, double range) const
{
    // Exact equality is enough because the same header yields the same doubles. A NaN field never
    // matches itself, so such a frame rebuilds every time.
    return m_mapKind == kind && m_cachedBeams == beams && m_cachedSamples == samples
        && m_cachedRangeStep == rangeStep && m_cachedAperture == aperture && m_cachedRange == range;
}

double KtForwardImage::generateParameter(int beams, int samples, double range, double rangeStep,
                                         double aperture)
{
    if (sameGeometry(MapKind::Sector, beams, samples, rangeStep, aperture, range))
        return m_metresPerPixel;
    m_mapKind = MapKind::Sector;
    m_cachedBeams = beams;
    m_cachedSamples = samples;
    m_cachedRangeStep = rangeStep;
    m_cachedAperture = aperture;
    m_cachedRange = range;
    ++m_mapBuilds;
    // Emptying comes before the early return, so a header without beams or samples does not keep
    // the previous geometry's pixels.
    m_map.clear(uint32_t(std::max(beams, 0)));

    // Maximum range lands at 95% of the height: 57 m on 600 rows gives 0.1 m per pixel and ends at
    // row 570.
    const double s = range / (m_height * 0.95);
    m_metresPerPixel = s;
    if (beams <= 0 || samples <= 0)
        return s;
    const double apertureRad = aperture * kPi / 180.0;
    const double t = aperture / beams * kPi / 180.0;
    const double centre = (m_width / 2) - 0.5;
    for (int i = 0; i < m_height; ++i) {
        const double y = i * s;
        for (int j = 0; j < m_width; ++j) {
            const double x = (j - centre) * s;
            const double r = std::sqrt(x * x + y * y);
            // The negated tests here and below also reject NaN, which a plain reversed comparison
            // would let through to the integer casts.
            if (!(r <= range))
                continue;
            // p is a beam position counted from 1, with beam centres half a spacing inside the
            // aperture edges. For 120 degrees and 240 beams, straight ahead gives (0 - 0.25 + 60)
            // / 0.5 + 1 = 120.5, midway between beams 120 and 121.
            const double p = (std::atan2(x, y) - (t / 2 - apertureRad / 2)) / t + 1;
            if (!(p >= 1 && p <= beams))
                continue;
            const double q = r / rangeStep + 1;
            // Stopping at samples - 1 leaves a further row for the range interpolation: g - 1 is
            // the zero-based near row and g the far one.
            if (!(q >= 0 && q <= samples - 1))
                continue;
            const int k = int(std::floor(p));
            const int g = int(std::floor(q));
            // Only a negative range step gets here with zero; g - 1 would then wrap to a huge
            // unsigned offset.
            if (g == 0)
                continue;
            // At the last beam both beam columns read that beam.
            const bool lastBeam = k == beams;
            const uint64_t offset
                = uint64_t(g - 1) * uint64_t(beams) + (lastBeam ? beams - 1 : k - 1);
            m_map.add(std::size_t(i) * m_width + j, offset, lastBeam ? 0 : 1, p - k, q - g);
        }
    }
    return s;
}

void KtForwardImage::bilinerInp360GenerateMap(int beams, int samples, double range)
{
    m_mapKind = MapKind::FullCircle;
    m_cachedBeams = beams;
    m_cachedSamples = samples;
    m_cachedRange = range;
    ++m_mapBuilds;
    m_map.clear(uint32_t(std::max(beams, 0)));
    if (beams <= 0 || samples <= 0)
        return;

    const double centre = (m_size / 2) - 0.5;
    const double step = range / m_size * 2;
    // Unlike the sector map, spacing comes from range and sample count, not from the header's
    // range step.
    const double sampleSpacing = range / samples;
    const double beamSpacing = 2 * kPi / beams;
    for (int i = 0; i < m_size; ++i) {
        const double x = step * (i - centre);
        for (int j = 0; j < m_size; ++j) {
            const double y = step * (j - centre);
            const double p = (kPi + std::atan2(y, x)) / beamSpacing;
            const double q = std::sqrt(x * x + y * y) / sampleSpacing;
            if (!(p >= 0 && p < beams && q >= 0 && q < samples - 1))
                continue;
            const int k = int(std::floor(p));
            const int v = int(std::floor(q));
            // The circle wraps: the neighbour of the last beam is beam 0.
            const int k2 = k + 1 > beams - 1 ? 0 : k + 1;
            // The beam step may be negative: with 360 beams, k = 359 wraps to 0 and gives -359,
            // staying in the same row.
            m_map.add(std::size_t(i) * m_size + j, uint64_t(v) * uint64_t(beams) + uint64_t(k),
                      k2 - k, snapFraction(p - k), snapFraction(q - v));
        }
    }
}

void KtForwardImage::fillImage(const uint8_t *data, std::size_t dataSize, uint8_t sampleCode,
                               uint8_t *image, std::size_t imageSize) const
{
    // Other sample codes give a black image.
    const int bytesPer = sampleCode == 0 ? 1 : sampleCode == 1 ? 2 : 0;
    FanKernel::fill(m_kernel, m_map, data, dataSize, bytesPer, image, imageSize);
}

std::size_t KtForwardImage::preprocessData(const packageInfo &header, const uint8_t *data,
                                           std::size_t dataSize, double *out,
                                           std::size_t outCapacity) const
{
    std::size_t rows;
    if (header.packType == kChannelData)
        rows = std::size_t(header.packNumPerFrame) * header.rowNumPerPack;
    else if (header.packType == kFanImage)
        rows = header.dataHeight;
    else
        return 0;
    const int bytesPer = bytesPerSample(header.dataWidth);
    if (bytesPer == 0 || header.numPerRow == 0)
        return 0;
    std::size_t count = rows * header.numPerRow;
    // The smallest limit wins and a partial last sample is dropped: 1002 bytes of code 17 allow
    // 250 values.
    count = std::min({count, outCapacity, dataSize / std::size_t(bytesPer)});

    const bool channel = header.packType == kChannelData;
    switch (header.dataWidth) {
    case 0:
        for (std::size_t n = 0; n < count; ++n)
            out[n] = data[n];
        return count;
    case 1:
        // Channel data shows the high byte; a fan image keeps the full 16 bits.
        for (std::size_t n = 0; n < count; ++n)
            out[n] = channel ? double(data[2 * n + 1]) : double(sampleAt<uint16_t>(data, n));
        return count;
    case 17:
        for (std::size_t n = 0; n < count; ++n) {
            // Each sample is a pair whose magnitude is output, so 3 and 4 give 5. Widening to
            // double first keeps the squares from overflowing.
            const double i = sampleAt<int16_t>(data, 2 * n);
            const double q = sampleAt<int16_t>(data, 2 * n + 1);
            out[n] = std::sqrt(i * i + q * q);
        }
        return count;
    case 18:
        if (!channel)
            return 0;
        for (std::size_t n = 0; n < count; ++n) {
            const double i = sampleAt<int32_t>(data, 2 * n);
            const double q = sampleAt<int32_t>(data, 2 * n + 1);
            out[n] = std::sqrt(i * i + q * q);
        }
        return count;
    default:
        return 0;
    }
}

void KtForwardImage::getColorTable(char out[768]) const
{
    // Entries are red, green, blue triples; where char is signed, values above 127 read as
    // negative until cast to unsigned.
    std::memcpy(out, m_colorTable, sizeof m_colorTable);
}

void KtForwardImage::generateColorTable()
{
    // The ramps join without jumps: index 32 gives (0, 32, 64) and 33 gives (0, 33, 65); 208 gives
    // (175, 208, 80) and 209 gives (176, 209, 79). Only 255 breaks away, to pure red.
    for (int i = 0; i < 256; ++i) {
        int r, g, b;
        if (i <= 32) {
            r = 0, g = 16 + i / 2, b = 48 + i / 2;
        } else if (i <= 208) {
            const int m = i - 33;
            r = m, g = 33 + m, b = 65 + std::min(m, 15);
        } else if (i <= 240) {
            const int k = i - 209;
            r = 176 + 2 * k, g = 209 + k, b = 79 - k;
        } else if (i <= 254) {
            const int k = i - 241;
            r = 241 + k, g = 241 + k, b = 48;
        } else {
            r = 255, g = 0, b = 0;
        }
        m_colorTable[3 * i] = uint8_t(r);
        m_colorTable[3 * i + 1] = uint8_t(g);
        m_colorTable[3 * i + 2] = uint8_t(b);
    }
}

} // namespace KtForwardSDK
