#pragma once

#include "core/VideoCodec.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace cv {
class VideoWriter;
}

// One MP4 video being written with the codec the user chose. When that
// codec's encoder cannot be opened (a system without an H.264 encoder), it
// opens the codec's fallback instead and says so (fellBack()), so that the
// caller can tell the user: a video is still written, never silently in
// another codec and never a failure reported as success.
class VideoEncoder {
public:
    // Opens `writer` on `path` with the four-character code, rate and frame
    // size; true when it is open. Tests pass one that refuses a codec.
    using Opener = std::function<bool(
        cv::VideoWriter &writer, const QString &path, int fourcc, double fps, QSize size)>;
    // OpenCV's FFmpeg back end alone: another back end would only add
    // failure messages of its own, and H.264 comes from libavcodec.
    static bool openWithFfmpeg(
        cv::VideoWriter &writer, const QString &path, int fourcc, double fps, QSize size);

    explicit VideoEncoder(VideoCodec wanted = VideoCodec::H264, Opener opener = {});
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder &) = delete;
    VideoEncoder &operator=(const VideoEncoder &) = delete;

    // Opens the video for pictures of `size`: the wanted codec, then its
    // fallback; each at the codec's frame size and, when refused, once more
    // with the width rounded up to a multiple of 8, which some encoders
    // need. False when nothing opens.
    bool open(const QString &path, double fps, QSize size);
    bool isOpen() const;
    // Writes one picture of frameSize() in QImage::Format_BGR888; false (and
    // nothing written) for any other picture or without an open video.
    bool write(const QImage &frame);
    // Finishes the file; the encoder can then open another one.
    void release();

    VideoCodec wanted() const { return m_wanted; }
    // The codec of the open (or last opened) video.
    VideoCodec codec() const { return m_codec; }
    bool fellBack() const { return m_codec != m_wanted; }
    QSize frameSize() const { return m_size; }

private:
    VideoCodec m_wanted;
    VideoCodec m_codec;
    Opener m_opener;
    std::unique_ptr<cv::VideoWriter> m_writer;
    QSize m_size;
};
