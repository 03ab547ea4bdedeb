#pragma once

#include "FrameMixer.h"
#include "ImagePool.h"
#include "sdk/KtForwardImage.h"
#include "sdk/packageInfo.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct PlaybackCorrection;

// Forms the 8-bit image of one frame by its kind: the fan of beam data, the
// channel rectangle, the fan the head formed itself and decoded PNG/JPEG
// images, each averaged over the last frames and corrected for playback.
// Owns the working buffers, allocated once and touched only as far as a
// frame needs them. Used by the processing worker alone.
class FrameImageBuilder
{
public:
    enum class Outcome {
        NewImage,     // image holds the frame's picture (null when the frame has none)
        KindNotDrawn, // no picture for this kind: the previous one stays
        Dropped,      // the frame is not shown
    };

    static constexpr int kFanWidth = 968;
    static constexpr int kSectorHeight = 512;
    static constexpr std::size_t kImageBufferSize = 1280000;
    // A channel picture keeps at most this many rows and values; rows beyond
    // are not drawn. Real frames stay far below; a header that claims more
    // would otherwise make a picture one pixel wide and millions high.
    static constexpr std::size_t kMaxChannelRows = 65535;
    static constexpr std::size_t kMaxChannelValues = std::size_t(1) << 22;

    FrameImageBuilder();
    FrameImageBuilder(const FrameImageBuilder &) = delete;
    FrameImageBuilder &operator=(const FrameImageBuilder &) = delete;

    // False when a working buffer could not be allocated (logged at
    // construction): the builder then forms nothing.
    bool isValid() const;

    // The palette the images are handed out with (a ColorTable value), so
    // that colouring them later changes nothing and copies nothing.
    void setPalette(int colorTable) { m_palette = colorTable; }

    // Takes effect at the next frame; counts below 1 are refused.
    void setMixCount(int count) { m_mixer.f_setMixMaxImgCount(count); }

    // record is the frame's header; for PNG/JPEG frames its numPerRow and
    // dataHeight become the decoded image's size. The image is unmirrored,
    // uncoloured and owns its pixels.
    Outcome build(KtForwardSDK::packageInfo &record, const uint8_t *data, std::size_t dataSize,
                  const PlaybackCorrection &correction, QImage &image);

    // The centred part of a fan image that a fan of the given radius and
    // aperture (degrees) covers, within the image; the whole image for a
    // full circle. Empty when the aperture gives no width.
    static QRect fanCropRect(QSize image, double aperture, float radius);
    // The size a decoded image is scaled down to so that it fits the image
    // buffer and a header's 16-bit width and height; the size itself if it does.
    static QSize fittedDecodedSize(QSize decoded);

    // The 8-bit values of the last channel-data frame, channelRows() rows of
    // its numPerRow channels, row by row; valid until the next channel frame.
    const uint8_t *channelBytes() const { return m_byteBuffer.get(); }
    int channelRows() const { return m_channelRows; }

private:
    template<typename T>
    struct FreeDeleter
    {
        void operator()(T *p) const { std::free(p); }
    };
    template<typename T>
    using Buffer = std::unique_ptr<T[], FreeDeleter<T>>;

    Outcome beamImage(const KtForwardSDK::packageInfo &record, const uint8_t *data,
                      std::size_t dataSize, const PlaybackCorrection &correction, QImage &image);
    Outcome channelImage(const KtForwardSDK::packageInfo &record, const uint8_t *data,
                         std::size_t dataSize, const PlaybackCorrection &correction, QImage &image);
    Outcome fanImage(const KtForwardSDK::packageInfo &record, const uint8_t *data,
                     std::size_t dataSize, const PlaybackCorrection &correction, QImage &image);
    Outcome compressedImage(KtForwardSDK::packageInfo &record, const uint8_t *data,
                            std::size_t dataSize, const PlaybackCorrection &correction,
                            QImage &image);
    bool mix(uint8_t *pixels, std::size_t n);
    // Copies the area of the rows-high, width-wide pixels into a pooled image.
    Outcome cropped(const uint8_t *pixels, int width, const QRect &area, QImage &image);

    KtForwardSDK::KtForwardImage m_fanEngine;
    FrameMixer m_mixer;
    Buffer<uint8_t> m_fanBuffer;   // 968 x 968: kind 0
    Buffer<uint8_t> m_imageBuffer; // kinds 2, 3 and 4
    Buffer<uint8_t> m_byteBuffer;  // kind 1
    Buffer<double> m_valueBuffer;  // kinds 1 and 2, one value per sample
    ImagePool m_images;            // the images handed out, reused once released
    int m_palette = 1;
    int m_channelRows = 0;
};
