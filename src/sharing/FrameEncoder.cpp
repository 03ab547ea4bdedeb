#include "FrameEncoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace {

// JPEG has no alpha: where the picture is transparent the window's
// background shows, so the same colour is put beneath it here.
QImage opaque(const QImage &frame)
{
    if (!frame.hasAlphaChannel())
        return frame;
    QImage flat(frame.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(frame.devicePixelRatio());
    flat.fill(QColor(0x00, 0x1d, 0x41));
    QPainter painter(&flat);
    painter.drawImage(QPointF(0, 0), frame);
    return flat;
}

} // namespace

FrameEncoder::FrameEncoder(QObject *parent)
    : QObject(parent)
{
}

FrameEncoder::~FrameEncoder()
{
    stop();
}

void FrameEncoder::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_runFlag = false;
    }
    m_wake.notify_all();
    WhileThread::stop();
}

void FrameEncoder::offer(const QImage &frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_waitingJpeg)
            ++m_skipped;
        m_waiting = frame;
        m_waitingJpeg = true;
    }
    m_wake.notify_one();
}

void FrameEncoder::requestPng(const QImage &current)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pngWanted = true;
        // Nothing newer waits: the current frame is the one to draw.
        if (!m_waitingJpeg) {
            m_waiting = current;
        }
    }
    m_wake.notify_one();
}

void FrameEncoder::run()
{
    while (m_runFlag.load()) {
        QImage frame;
        bool jpeg = false;
        bool png = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_runFlag.load() || m_waitingJpeg || m_pngWanted; });
            if (!m_runFlag.load())
                break;
            frame = std::exchange(m_waiting, QImage());
            jpeg = std::exchange(m_waitingJpeg, false);
            png = std::exchange(m_pngWanted, false);
        }
        if (jpeg) {
            QByteArray bytes = encodeJpeg(frame);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The one before was never taken (the receiver's thread was
                // busy): it is skipped, and counted so, not lost unseen.
                if (m_jpeg)
                    ++m_skipped;
                m_jpeg = std::move(bytes);
            }
            emit sigJpegReady();
        }
        if (png) {
            QByteArray bytes = encodePng(frame);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_png = std::move(bytes);
            }
            emit sigPngReady();
        }
    }
}

std::optional<QByteArray> FrameEncoder::takeJpeg()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<QByteArray> taken = std::exchange(m_jpeg, std::nullopt);
    if (taken)
        ++m_encoded;
    return taken;
}

std::optional<QByteArray> FrameEncoder::takePng()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_png, std::nullopt);
}

QByteArray FrameEncoder::encodeJpeg(const QImage &frame, int quality)
{
    QByteArray bytes;
    if (frame.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(opaque(frame)))
        bytes.clear();
    return bytes;
}

QByteArray FrameEncoder::encodePng(const QImage &frame)
{
    QByteArray bytes;
    if (frame.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Little compression: a snapshot is asked for now and then, and
    // waiting for zlib's best would take longer than the frame interval.
    writer.setQuality(80);
    if (!writer.write(opaque(frame)))
        bytes.clear();
    return bytes;
}
