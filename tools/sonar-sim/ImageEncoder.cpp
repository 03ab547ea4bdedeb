#include "ImageEncoder.h"

#include <QBuffer>
#include <QImage>

const QByteArray &ImageEncoder::encode(const uint8_t *pixels, ImageSize size, bool png)
{
    m_bytes.resize(0);
    if (size.width <= 0 || size.height <= 0)
        return m_bytes;
    // Wraps the pixels without copying; the image lives only for this call.
    const QImage image(pixels, size.width, size.height, size.width, QImage::Format_Grayscale8);
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, png ? "PNG" : "JPEG", png ? -1 : 85))
        m_bytes.resize(0);
    return m_bytes;
}
