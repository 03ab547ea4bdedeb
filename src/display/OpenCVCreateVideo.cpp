#include "OpenCVCreateVideo.h"

#include "core/FileUrl.h"
#include "recording/RecordNaming.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QQuickWindow>

#include <opencv2/core/mat.hpp>
#include <opencv2/videoio.hpp>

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

QString OpenCVCreateVideo::videoPathFor(const QString &recordFileUrl)
{
    return RecordNaming::withSuffix(localPathFromFileUrl(recordFileUrl), QStringLiteral(".mp4"));
}

bool OpenCVCreateVideo::fCreateVideoCtx(QString inFileName, QQuickWindow *rootWin)
{
    if (!rootWin)
        return false;
    if (!m_writer) {
        // A video of an earlier recording under the same name is kept.
        const QString path = RecordNaming::firstFreePath(videoPathFor(inFileName));
        const int width = rootWin->width();
        const int height = rootWin->height();
        m_writer = std::make_unique<cv::VideoWriter>(
            QFile::encodeName(path).toStdString(), cv::VideoWriter::fourcc('m', 'p', '4', 'v'),
            m_frameRate, cv::Size(width, height), true);
        if (!m_writer->isOpened()) {
            qDebug() << "打开mp4 容器失败" << path;
            m_writer->release();
            m_writer.reset();
            return false;
        }
        m_videoWidth = width;
        m_videoHeight = height;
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
    if (!m_writer || !m_writer->isOpened() || !m_window)
        return;
    const QImage grabbed = m_window->grabWindow();
    if (grabbed.isNull())
        return;
    const QImage frame = fitFrame(grabbed, m_videoWidth, m_videoHeight);
    const cv::Mat mat(frame.height(), frame.width(), CV_8UC3, const_cast<uchar *>(frame.constBits()),
                      std::size_t(frame.bytesPerLine()));
    m_writer->write(mat);
}

void OpenCVCreateVideo::fReleaseVideoCtx()
{
    qDebug() << "清空编码器";
    m_frameTimer.stop();
    if (m_writer) {
        if (m_writer->isOpened())
            m_writer->release();
        m_writer.reset();
    }
    m_window.clear();
}
