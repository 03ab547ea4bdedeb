#pragma once

#include "FanKernel.h"
#include "FanPixelMap.h"
#include "packageInfo.h"

#include <cstddef>
#include <cstdint>

namespace KtForwardSDK {

// Forms 8-bit fan images from polar beam data (frame kind 0) through
// interpolation maps that are rebuilt only when the frame geometry changes,
// and turns channel and fan frames (kinds 1, 2) into one value per sample.
//
// Sector images are W x H with the apex at the top centre and range growing
// downwards; full-circle images (aperture 360) are N x N, N = max(W, H), with
// the sonar at the centre. Frame headers come from the network: every read
// is bounded by the frame data size the caller passes.
class KtForwardImage
{
public:
    explicit KtForwardImage(int width = 800, int height = 600);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int fullCircleSize() const { return m_size; }
    bool isFullCircle(const packageInfo &header) const;

    // image holds at least N x N bytes; returns the metres per pixel.
    double generateForwardImage(const packageInfo &header, const uint8_t *data,
                                std::size_t dataSize, uint8_t *image);
    // One value per sample, row after row; writes at most outCapacity values
    // and returns how many it wrote (0 for kinds and codes it does not convert).
    std::size_t preprocessData(const packageInfo &header, const uint8_t *data, std::size_t dataSize,
                               double *out, std::size_t outCapacity) const;
    void getColorTable(char out[768]) const;

    // How often a map was built; the maps persist while the geometry stays the same.
    int mapBuildCount() const { return m_mapBuilds; }

    // The fill kernel: the fastest the processor runs unless another is asked
    // for (the portable one is always there). Returns the kernel now in use.
    FanKernel::Kind setKernel(FanKernel::Kind wanted)
    {
        return m_kernel = FanKernel::choose(wanted);
    }
    FanKernel::Kind kernel() const { return m_kernel; }

private:
    enum class MapKind { None, Sector, FullCircle };

    double generateParameter(int beams, int samples, double range, double rangeStep, double aperture);
    void bilinerInp360GenerateMap(int beams, int samples, double range);
    void fillImage(const uint8_t *data, std::size_t dataSize, uint8_t sampleCode, uint8_t *image,
                   std::size_t imageSize) const;
    bool sameGeometry(MapKind kind, int beams, int samples, double rangeStep, double aperture,
                      double range) const;
    void generateColorTable();

    const int m_width;
    const int m_height;
    const int m_size;

    MapKind m_mapKind = MapKind::None;
    int m_cachedBeams = 0;
    int m_cachedSamples = 0;
    double m_cachedRangeStep = 0;
    double m_cachedAperture = 0;
    double m_cachedRange = 0;
    double m_metresPerPixel = 0;
    int m_mapBuilds = 0;
    FanPixelMap m_map;
    FanKernel::Kind m_kernel = FanKernel::best();
    uint8_t m_colorTable[768];
};

} // namespace KtForwardSDK
