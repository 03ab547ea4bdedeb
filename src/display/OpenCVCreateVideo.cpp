#include "OpenCVCreateVideo.h"

#include "core/FileUrl.h"
#include "recording/ExportFile.h"
#include "recording/RecordNaming.h"

#include <QDebug>
#include <QImage>
#include <QQuickWindow>

OpenCVCreateVideo::OpenCVCreateVideo(QObject *parent)
    : QObject(parent)
{
    m_frameTimer.setInterval(int(1000 / m_frameRate));
    connect(&m_frameTimer, &QTimer::timeout, this, &OpenCVCreateVideo::fWriteFrame);
}

OpenCVCreateVideo::~OpenCVCreateVideo()
{
    fReleaseVideoCtx();
}

void OpenCVCreateVideo::setCodec(const QString &codec)
{
    const std::optional<VideoCodec> parsed = VideoCodec::parse(codec);
    if (!parsed) {
        qWarning() << "未知的视频编码，保持" << m_codec.label() << codec;
        return;
    }
    if (*parsed == m_codec)
        return;
    m_codec = *parsed;
    emit codecChanged();
}

QString OpenCVCreateVideo::videoPathFor(const QString &recordFileUrl)
{
    return RecordNaming::withSuffix(localPathFromFileUrl(recordFileUrl), QStringLiteral(".mp4"));
}

bool OpenCVCreateVideo::fCreateVideoCtx(QString inFileName, QQuickWindow *rootWin)
{
    if (!rootWin)
        return false;
    if (!m_encoder) {
        const QString path = videoPathFor(inFileName);
        auto target = std::make_unique<ExportFile>(path, &RecordNaming::numbered);
        auto encoder = std::make_unique<VideoEncoder>(m_codec, m_opener);
        if (!target->create()
            || !encoder->open(
                target->temporaryPath(), m_frameRate, QSize(rootWin->width(), rootWin->height()))) {
            qDebug() << "打开mp4 容器失败" << path;
            return false;
        }
        if (encoder->fellBack())
            emit sigTipsCMD(
                tr("H.264 编码器无法打开，窗口录像改用 mp4v 编码：网页浏览器无法播放它"));
        m_target = std::move(target);
        m_encoder = std::move(encoder);
        m_framesWritten = 0;
    }
    m_window = rootWin;
    m_frameTimer.start();
    return true;
}

QImage OpenCVCreateVideo::fitFrame(const QImage &image, int width, int height)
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

void OpenCVCreateVideo::fWriteFrame()
{
    if (!m_encoder || !m_encoder->isOpen() || !m_window)
        return;
    const QImage grabbed = m_window->grabWindow();
    if (grabbed.isNull())
        return;
    const QSize size = m_encoder->frameSize();
    if (m_encoder->write(fitFrame(grabbed, size.width(), size.height())))
        ++m_framesWritten;
}

void OpenCVCreateVideo::discardVideo()
{
    m_encoder.reset();
    m_target.reset();
}

void OpenCVCreateVideo::fReleaseVideoCtx()
{
    qDebug() << "清空编码器";
    m_frameTimer.stop();
    m_window.clear();
    if (!m_encoder)
        return;
    m_encoder->release();
    // A video without a frame does not play: nothing is kept of it.
    if (m_framesWritten == 0) {
        qDebug() << "窗口录像没有帧，不保存" << m_target->wantedPath();
        discardVideo();
        return;
    }
    const QString published = m_target->publish();
    if (published.isEmpty()) {
        qWarning() << "窗口录像无法保存" << m_target->wantedPath();
        emit sigTipsCMD(tr("窗口录像无法保存：%1").arg(m_target->wantedPath()));
    } else {
        qDebug() << "窗口录像保存为" << published;
    }
    discardVideo();
}
