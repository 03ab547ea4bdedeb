#include "WindowVideoWriter.h"

#include "ExportFile.h"
#include "VideoEncoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStorageInfo>

#include <opencv2/videoio.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {
// Less free space than this after a file that does not read back: the disk
// filled up while the encoder wrote (it does not report its failed writes).
constexpr qint64 kFullDiskBytes = 1 << 20;
} // namespace

WindowVideoWriter::WindowVideoWriter(std::unique_ptr<VideoEncoder> encoder,
    std::unique_ptr<ExportFile> target, double framesPerSecond, Done done)
    : WhileThread("vv-video")
    , m_encoder(std::move(encoder))
    , m_target(std::move(target))
    , m_periodMs(1000.0 / framesPerSecond)
    , m_done(std::move(done))
{
}

WindowVideoWriter::~WindowVideoWriter()
{
    stop();
}

void WindowVideoWriter::addPicture(const QImage &picture, qint64 atMs)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_finishing)
            return;
        // An encoder that falls behind loses the oldest pictures; the time
        // base repeats the picture before them instead.
        if (int(m_queue.size()) >= kQueueLength)
            m_queue.pop_front();
        m_queue.push_back({ picture, atMs });
    }
    m_wake.notify_one();
}

void WindowVideoWriter::finish(qint64 atMs)
{
    {
        const std::lock_guard lock(m_lock);
        m_finishing = true;
        m_endMs = atMs;
    }
    m_wake.notify_one();
}

QImage WindowVideoWriter::fitFrame(const QImage &image, int width, int height)
{
    QImage scaled = double(width) / height > double(image.width()) / image.height()
        ? image.scaledToHeight(height)
        : image.scaledToWidth(width);
    // copy() fills what lies outside the scaled image with zero: black bars.
    const QImage frame = scaled.convertToFormat(QImage::Format_RGB32)
                             .copy(int((scaled.width() - width) * 0.5),
                                 int((scaled.height() - height) * 0.5), width, height);
    return frame.convertToFormat(QImage::Format_BGR888);
}

bool WindowVideoWriter::writeFrame(const QImage &frame)
{
    return m_encoder->write(frame);
}

bool WindowVideoWriter::finishFile()
{
    m_encoder->release();
    // The encoder library does not report writes that failed: a file that
    // does not open, or holds no frame, is what they leave.
    cv::VideoCapture check(
        QFile::encodeName(m_target->temporaryPath()).toStdString(), cv::CAP_FFMPEG);
    return check.isOpened() && check.get(cv::CAP_PROP_FRAME_COUNT) >= 1.0;
}

bool WindowVideoWriter::encode(const QImage &picture)
{
    errno = 0;
    if (writeFrame(picture)) {
        ++m_written;
        return true;
    }
    return false;
}

bool WindowVideoWriter::fillUpTo(qint64 slot)
{
    while (m_written < slot)
        if (!encode(m_last))
            return false;
    return true;
}

QString WindowVideoWriter::failureText(int error) const
{
    QString reason;
    if (error != 0) {
        reason = QString::fromLocal8Bit(std::strerror(error));
    } else {
        const QStorageInfo disk(QFileInfo(m_target->wantedPath()).absolutePath());
        reason = disk.isValid() && disk.bytesAvailable() < kFullDiskBytes
            ? QString::fromLocal8Bit(std::strerror(ENOSPC))
            : QCoreApplication::translate("WindowVideoWriter", "视频文件不完整");
    }
    return QCoreApplication::translate("WindowVideoWriter", "窗口录像写入失败，未保存：%1（%2）")
        .arg(m_target->wantedPath(), reason);
}

void WindowVideoWriter::run()
{
    const QSize size = m_encoder->frameSize();
    bool ok = true;
    int error = 0;
    qint64 endMs = -1;
    for (;;) {
        Picture next;
        {
            std::unique_lock lock(m_lock);
            m_wake.wait_for(lock, std::chrono::milliseconds(50),
                [this] { return !m_queue.empty() || m_finishing; });
            if (m_queue.empty()) {
                if (m_finishing) {
                    endMs = m_endMs;
                    break;
                }
                if (!m_runFlag.load())
                    break;
                continue;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!ok)
            continue;
        const QImage frame = fitFrame(next.image, size.width(), size.height());
        const qint64 slot = qint64(std::floor(double(next.atMs) / m_periodMs));
        if (m_last.isNull())
            m_last = frame;
        // A slot already filled keeps its picture; this one waits as the last.
        if (slot >= m_written) {
            ok = fillUpTo(slot) && encode(frame);
            if (!ok)
                error = errno;
        }
        m_last = frame;
    }
    // The video lasts as long as the recording did.
    if (ok && endMs >= 0 && !m_last.isNull()) {
        ok = fillUpTo(qint64(std::llround(double(endMs) / m_periodMs)));
        if (!ok)
            error = errno;
    }
    Result result;
    result.wantedPath = m_target->wantedPath();
    const bool whole = finishFile() && ok;
    if (m_written == 0) {
        qDebug() << "窗口录像没有帧，不保存" << m_target->wantedPath();
        m_target->discard();
    } else if (!whole) {
        result.failure = failureText(error);
        qWarning().noquote() << result.failure;
        m_target->discard();
    } else {
        result.published = m_target->publish();
        result.unpublished = result.published.isEmpty();
        if (!result.unpublished)
            qDebug() << "窗口录像保存为" << result.published << m_written << "帧";
    }
    if (m_done)
        m_done(result);
}
