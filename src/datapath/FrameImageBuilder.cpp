/*
 * Turns one frame into an 8-bit palette image, along a path chosen by the frame's kind. Each path
 * fills a work buffer with byte strengths, applies the playback gamma and hands the buffer to
 * cropped, which copies the wanted area into a pooled image; all but the channel path pass through
 * mix before the gamma. The work buffers are allocated once and overwritten by later frames, so
 * one builder handles one frame at a time. If an allocation failed, every frame is dropped.
 */
#include "FrameImageBuilder.h"

#include "ColorPalettes.h"
#include "PlaybackCorrection.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace KtForwardSDK;

namespace {

const double kPi = 4.0 * std::atan(1.0);

template<typename T>
T *allocateZeroed(std::size_t count)
{
    // calloc: pages that no frame reaches stay untouched and unresident.
    return static_cast<T *>(std::calloc(count, sizeof(T)));
}

} // namespace

// The fan buffer is square because a full circle needs as many rows as columns; a sector uses only
// its upper part. The value buffer serves channel frames and fan images alike, hence the larger of
// the two sizes.
FrameImageBuilder::FrameImageBuilder()
    : m_fanEngine(kFanWidth, kSectorHeight)
    , m_fanBuffer(allocateZeroed<uint8_t>(std::size_t(kFanWidth) * kFanWidth))
    , m_imageBuffer(allocateZeroed<uint8_t>(kImageBufferSize))
    , m_byteBuffer(allocateZeroed<uint8_t>(kMaxChannelValues))
    , m_valueBuffer(allocateZeroed<double>(std::max(kMaxChannelValues, kImageBufferSize)))
{
    if (!isValid())
        qDebug() << "图像缓冲区内存分配失败，不处理任何帧" << "FrameImageBuilder";
}

bool FrameImageBuilder::isValid() const
{
    return m_fanBuffer && m_imageBuffer && m_byteBuffer && m_valueBuffer;
}

FrameImageBuilder::Outcome FrameImageBuilder::build(packageInfo &record, const uint8_t *data,
                                                    std::size_t dataSize,
                                                    const PlaybackCorrection &correction,
                                                    QImage &image)
{
    if (!isValid())
        return Outcome::Dropped;
    m_mixer.prepareForFrame(record.packType);
    switch (record.packType) {
    case kBeamData:
        return beamImage(record, data, dataSize, correction, image);
    case kChannelData:
        return channelImage(record, data, dataSize, correction, image);
    case kFanImage:
        return fanImage(record, data, dataSize, correction, image);
    case kPngImage:
    case kJpegImage:
        return compressedImage(record, data, dataSize, correction, image);
    default:
        return Outcome::KindNotDrawn;
    }
}

bool FrameImageBuilder::mix(uint8_t *pixels, std::size_t n)
{
    if (m_mixer.f_mixImgColor(pixels, n))
        return true;
    qDebug() << "混合颜色失败，不显示图像";
    return false;
}

// The columns a fan of this aperture and radius covers, centred in the image. The width is the
// chord between the fan's outer corners, by the law of cosines: 120 degrees at radius 950 give
// 1645, and in an image 1800 wide the crop starts at column 77.
QRect FrameImageBuilder::fanCropRect(QSize image, double aperture, float radius)
{
    // At a full circle the chord would shrink to 0, so the whole image is kept.
    if (aperture == 360)
        return QRect(QPoint(0, 0), image);
    const float angle = float(aperture * kPi / 180);
    const float chord = std::sqrt(2 * radius * radius - 2 * radius * radius * std::cos(angle));
    // A NaN must not reach the conversions to int below, which are undefined for it. The empty
    // rectangle makes cropped return a null image.
    if (std::isnan(chord))
        return QRect();
    const int left = int(std::floor((float(image.width()) - chord) / 2));
    // A chord wider than the image would add columns that hold no data inside
    // the fan (black corners): the crop stays within the image.
    return QRect(left, 0, int(chord), image.height()).intersected(QRect(QPoint(0, 0), image));
}

// Copies an area out of a packed buffer with rows of width bytes. The area must lie inside the
// buffer's image, as nothing here checks it.
FrameImageBuilder::Outcome FrameImageBuilder::cropped(const uint8_t *pixels, int width,
                                                      const QRect &area, QImage &image)
{
    // Nothing to show still counts as a new image, a null one; Dropped is kept for frames that
    // could not be processed.
    if (area.isEmpty()) {
        image = QImage();
        return Outcome::NewImage;
    }
    ImagePool::Slot *slot = m_images.acquire(area.size(), QImage::Format_Indexed8);
    if (!slot)
        return Outcome::Dropped;
    QImage &out = slot->image;
    // Set while the pool holds the only reference: no copy now or when coloured later.
    if (out.colorCount() != 256 || out.colorTable() != ColorTable::palette(m_palette))
        out.setColorTable(ColorTable::palette(m_palette));
    // Copied row by row because the scan lines of a QImage are padded to 4 bytes, while the work
    // buffers have no padding.
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(out.scanLine(y), pixels + std::size_t(area.top() + y) * width + area.left(),
                    std::size_t(area.width()));
    // Shares the slot's pixels with the caller instead of copying them.
    image = out;
    return Outcome::NewImage;
}

// Shrinks a size to what the image buffer holds and to 65535 a side, the most the record's 16-bit
// row width can carry; a size within both limits comes back unchanged. If its area fits the
// buffer, 131070 x 1 gets scale 0.5 and becomes 65535 x 1, the height being held at 1.
QSize FrameImageBuilder::fittedDecodedSize(QSize decoded)
{
    const double w = decoded.width();
    const double h = decoded.height();
    if (w <= 0 || h <= 0)
        return decoded;
    // The area goes with the square of the scale, hence the root.
    double scale = 1.0;
    if (w * h > double(kImageBufferSize))
        scale = std::sqrt(double(kImageBufferSize) / (w * h));
    scale = std::min({scale, 65535.0 / w, 65535.0 / h});
    if (scale >= 1.0)
        return decoded;
    return QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
}

FrameImageBuilder::Outcome FrameImageBuilder::beamImage(const packageInfo &record,
                                                        const uint8_t *data, std::size_t dataSize,
                                                        const PlaybackCorrection &correction,
                                                        QImage &image)
{
    const bool fullCircle = m_fanEngine.isFullCircle(record);
    const int rows = fullCircle ? kFanWidth : kSectorHeight;
    const std::size_t n = std::size_t(rows) * kFanWidth;
    m_fanEngine.generateForwardImage(record, data, dataSize, m_fanBuffer.get());
    if (!mix(m_fanBuffer.get(), n))
        return Outcome::Dropped;
    // The gamma follows the mix here and in the other mixing paths, so the mixer is handed
    // uncorrected strengths.
    correction.fApplyPlaybackGamma(m_fanBuffer.get(), n, record.gamma);

    if (fullCircle)
        return cropped(m_fanBuffer.get(), kFanWidth, QRect(0, 0, kFanWidth, rows), image);
    // The fan reaches 95% of the sector image; the rows below it are empty.
    const float radius = float(rows * (1 - 0.05));
    // The same 95% as the radius: of 1000 rows the upper 950 are kept.
    const QSize kept(kFanWidth, int(rows * (1 - 0.05)));
    return cropped(m_fanBuffer.get(), kFanWidth,
                   fanCropRect(kept, horizontalAperture(record), radius), image);
}

FrameImageBuilder::Outcome FrameImageBuilder::channelImage(const packageInfo &record,
                                                           const uint8_t *data,
                                                           std::size_t dataSize,
                                                           const PlaybackCorrection &correction,
                                                           QImage &image)
{
    const std::size_t channels = record.numPerRow;
    const std::size_t rows = std::size_t(record.packNumPerFrame) * record.rowNumPerPack;
    // Only whole rows are kept, and rowsKept * channels never exceeds kMaxChannelValues, the size
    // of the byte buffer. A frame without channels gets 0 rows, which also avoids the division by
    // zero.
    const std::size_t rowsKept
        = channels == 0 ? 0 : std::min({rows, kMaxChannelRows, kMaxChannelValues / channels});
    const std::size_t n = rowsKept * channels;
    m_channelRows = int(rowsKept);
    const std::size_t values = m_fanEngine.preprocessData(record, data, dataSize,
                                                          m_valueBuffer.get(), n);
    // Brightness 17 is neutral; each step up doubles the values and each step down halves them.
    const double gain = std::pow(2.0, int(record.brightness) - 17);
    uint8_t *bytes = m_byteBuffer.get();
    for (std::size_t i = 0; i < n; ++i) {
        // Samples the frame did not deliver become 0. Delivered ones are truncated before the
        // range test, so -0.4 gives 0, while -1, 256 and NaN all give 255.
        const double v = i < values ? std::trunc(gain * m_valueBuffer[i]) : 0.0;
        bytes[i] = v >= 0 && v <= 255 ? uint8_t(v) : 255;
    }
    // Channel frames are shown as they come, never averaged.
    correction.fApplyPlaybackGamma(bytes, n, record.gamma);
    return cropped(bytes, int(channels), QRect(0, 0, int(channels), int(rowsKept)), image);
}

FrameImageBuilder::Outcome FrameImageBuilder::fanImage(const packageInfo &record,
                                                       const uint8_t *data, std::size_t dataSize,
                                                       const PlaybackCorrection &correction,
                                                       QImage &image)
{
    // Computed in 64 bits: a 16-bit width times a 32-bit height can exceed 32 bits and would then
    // wrap past the size check.
    const uint64_t n = uint64_t(record.numPerRow) * record.dataHeight;
    if (n > kImageBufferSize) {
        qDebug() << "图像数据超出图像缓冲区，丢弃：" << record.numPerRow << record.dataHeight;
        return Outcome::Dropped;
    }
    const std::size_t values = m_fanEngine.preprocessData(record, data, dataSize,
                                                          m_valueBuffer.get(), std::size_t(n));
    // Samples with a code other than 0 are brought down to byte range by dropping their low 8
    // bits: 51200 becomes 200.
    const double divisor = record.dataWidth != 0 ? 256.0 : 1.0;
    uint8_t *pixels = m_imageBuffer.get();
    for (std::size_t i = 0; i < n; ++i)
        pixels[i] = i < values ? uint8_t(uint32_t(m_valueBuffer[i] / divisor)) : 0;
    if (!mix(pixels, std::size_t(n)))
        return Outcome::Dropped;
    correction.fApplyPlaybackGamma(pixels, std::size_t(n), record.gamma);
    const QSize size(record.numPerRow, int(record.dataHeight));
    // Here the fan's radius is the full image height, unlike the 95% of a beam image.
    return cropped(pixels, size.width(),
                   fanCropRect(size, horizontalAperture(record), float(record.dataHeight)), image);
}

// Decodes the picture to grey levels, then treats it like a fan image. The record is changed only
// after decoding and mixing have succeeded, so a frame dropped by either keeps its own dimensions.
FrameImageBuilder::Outcome FrameImageBuilder::compressedImage(packageInfo &record,
                                                              const uint8_t *data,
                                                              std::size_t dataSize,
                                                              const PlaybackCorrection &correction,
                                                              QImage &image)
{
    const std::size_t length = std::min(dataSize, kMaxPayloadSize * record.packNumPerFrame);
    // Wraps the frame's bytes without copying them, so data must stay valid until the decoding
    // below is done.
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(length));
    // Only PNG is named; for the JPEG kind Qt detects the format from the content.
    QImage decoded = QImage::fromData(bytes, record.packType == kPngImage ? "PNG" : nullptr);
    if (decoded.isNull())
        return Outcome::Dropped;
    // Grey levels index the palette, whatever the file's own pixel format.
    decoded = decoded.convertToFormat(QImage::Format_Grayscale8);
    const QSize fitted = fittedDecodedSize(decoded.size());
    if (fitted != decoded.size()) {
        qDebug() << "解码后的图像超出图像缓冲区，缩小为：" << fitted.width() << fitted.height()
                 << "原尺寸：" << decoded.width() << decoded.height();
        // Smooth scaling may return another pixel format, so the result is converted to one byte
        // per pixel again before its rows are copied.
        decoded = decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_Grayscale8);
    }
    const int w = decoded.width();
    const int h = decoded.height();
    uint8_t *pixels = m_imageBuffer.get();
    // Drops the scan line padding, since mix and cropped take rows of exactly w bytes.
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels + std::size_t(y) * w, decoded.constScanLine(y), std::size_t(w));
    const std::size_t n = std::size_t(w) * h;
    if (!mix(pixels, n))
        return Outcome::Dropped;
    correction.fApplyPlaybackGamma(pixels, n, record.gamma);

    // From here on (and in the state hub) the frame is as wide and high as its image.
    record.numPerRow = uint16_t(w);
    record.dataHeight = uint32_t(h);
    return cropped(pixels, w, fanCropRect(QSize(w, h), horizontalAperture(record), float(h)),
                   image);
}
