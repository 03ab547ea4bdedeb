/*
 * Wraps an OpenCV video writer behind a choice of codecs. open() goes from the wanted codec along
 * its fallbacks until one opens, then stores writer, codec and frame size together; write()
 * accepts only pictures of that size, and release() closes the file. Opening again first finishes
 * the video before it.
 */
#include "VideoEncoder.h"

#include <QDebug>
#include <QFile>
#include <QList>

#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

bool VideoEncoder::openWithFfmpeg(
    cv::VideoWriter &writer, const QString &path, int fourcc, double fps, QSize size)
{
    return writer.open(QFile::encodeName(path).toStdString(), cv::CAP_FFMPEG, fourcc, fps,
        cv::Size(size.width(), size.height()), true);
}

VideoEncoder::VideoEncoder(VideoCodec wanted, Opener opener)
    : m_wanted(wanted)
    , m_codec(wanted)
    , m_opener(opener ? std::move(opener) : Opener(&VideoEncoder::openWithFfmpeg))
{
}

VideoEncoder::~VideoEncoder()
{
    release();
}

bool VideoEncoder::open(const QString &path, double fps, QSize size)
{
    release();
    if (size.isEmpty())
        return false;
    for (std::optional<VideoCodec> codec = m_wanted; codec; codec = codec->fallback()) {
        const QSize first = codec->encodedSize(size);
        // 1020 becomes 1027 / 8 * 8 = 1024 in whole numbers; 1024 stays as it is and is not tried
        // twice.
        const QSize widened((first.width() + 7) / 8 * 8, first.height());
        QList<QSize> sizes { first };
        if (widened != first)
            sizes << widened;
        for (const QSize candidate : sizes) {
            // Each attempt gets a new writer, so a refused one leaves no state behind, and
            // m_writer is set only on success.
            auto writer = std::make_unique<cv::VideoWriter>();
            if (m_opener(*writer, path, codec->fourcc(), fps, candidate) && writer->isOpened()) {
                if (*codec != m_wanted)
                    qWarning() << "编码器" << m_wanted.label() << "无法打开，改用" << codec->label()
                               << path;
                m_writer = std::move(writer);
                m_codec = *codec;
                m_size = candidate;
                return true;
            }
            qInfo() << "编码器无法打开" << codec->label() << candidate << path;
        }
    }
    // Without this fellBack() could still answer for an earlier video.
    m_codec = m_wanted;
    return false;
}

bool VideoEncoder::isOpen() const
{
    return m_writer && m_writer->isOpened();
}

bool VideoEncoder::write(const QImage &frame)
{
    if (!isOpen() || frame.size() != m_size || frame.format() != QImage::Format_BGR888)
        return false;
    // The Mat borrows the image's pixels without copying. It needs the row length in bytes because
    // QImage pads rows to multiples of 4: 1022 pixels take 3066 bytes but occupy 3068.
    const cv::Mat mat(frame.height(), frame.width(), CV_8UC3,
        const_cast<uchar *>(frame.constBits()), std::size_t(frame.bytesPerLine()));
    m_writer->write(mat);
    return true;
}

void VideoEncoder::release()
{
    if (!m_writer)
        return;
    if (m_writer->isOpened())
        m_writer->release();
    m_writer.reset();
}
