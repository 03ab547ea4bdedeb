/*
 * Grabs a window on a timer and hands each picture, stamped from one running clock, to a writer.
 * fCreateVideoCtx opens the writer and starts the ticks, fWriteFrame feeds it, and
 * fReleaseVideoCtx stops the ticks and moves it to m_finishing. There it stays alive until its
 * queued report reaches writerDone, so a new video can start while earlier ones are still being
 * finished.
 */
#include "OpenCVCreateVideo.h"

#include "core/FileUrl.h"
#include "recording/ExportFile.h"
#include "recording/RecordNaming.h"

#include <QDebug>
#include <QImage>
#include <QMetaObject>
#include <QQuickWindow>

OpenCVCreateVideo::OpenCVCreateVideo(QObject *parent)
    : QObject(parent)
{
    // At 10 frames per second this is 100 ms; the cast drops a fraction, so a rate of 30 would
    // give 33.
    m_frameTimer.setInterval(int(1000 / m_frameRate));
    // A precise timer: its ticks are the video's clock only as far as the
    // writer's time stamps do not correct them, and a coarse one drifts.
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &OpenCVCreateVideo::fWriteFrame);
}

OpenCVCreateVideo::~OpenCVCreateVideo()
{
    // Moves a running writer into m_finishing first, so that the loop below covers it too.
    fReleaseVideoCtx();
    // The program ends: the videos being finished are waited for, so that
    // each is kept whole.
    for (auto &writer : m_finishing)
        writer->stop();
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
    // A video already running keeps its codec, because its encoder was built from the earlier
    // value.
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
    // A call while a video is running keeps its writer, file and clock; only the grabbed window
    // changes.
    if (!m_writer) {
        const QString path = videoPathFor(inFileName);
        auto target = std::make_unique<ExportFile>(path, &RecordNaming::numbered);
        auto encoder = std::make_unique<VideoEncoder>(m_codec, m_opener);
        // The file comes first because the encoder opens its temporary path. If either step fails,
        // both objects are dropped here and the timer stays as it was.
        if (!target->create()
            || !encoder->open(
                target->temporaryPath(), m_frameRate, QSize(rootWin->width(), rootWin->height()))) {
            qDebug() << "打开mp4 容器失败" << path;
            return false;
        }
        if (encoder->fellBack())
            emit sigTipsCMD(
                tr("H.264 编码器无法打开，窗口录像改用 mp4v 编码：网页浏览器无法播放它"));
        // The report must name the writer, yet it is made before the writer exists. This shared
        // cell closes the gap: it is filled before start() and read in the queued call.
        std::shared_ptr<WindowVideoWriter *> self = std::make_shared<WindowVideoWriter *>(nullptr);
        WindowVideoWriter::Done report = [this, self](const WindowVideoWriter::Result &result) {
            QMetaObject::invokeMethod(
                this, [this, self, result] { writerDone(*self, result); }, Qt::QueuedConnection);
        };
        m_writer = m_writerMaker
            ? m_writerMaker(std::move(encoder), std::move(target), m_frameRate, report)
            : std::make_unique<WindowVideoWriter>(
                std::move(encoder), std::move(target), m_frameRate, report);
        *self = m_writer.get();
        m_writer->start();
        m_clock.start();
    }
    m_window = rootWin;
    m_frameTimer.start();
    return true;
}

QImage OpenCVCreateVideo::fitFrame(const QImage &image, int width, int height)
{
    return WindowVideoWriter::fitFrame(image, width, height);
}

void OpenCVCreateVideo::fWriteFrame()
{
    // m_window turns null when the window is destroyed; the ticks then add nothing, but the video
    // stays open until fReleaseVideoCtx.
    if (!m_writer || !m_window)
        return;
    // Grabbed here, where the scene lives; everything else is the writer's.
    const qint64 atMs = m_clock.elapsed();
    const QImage grabbed = m_window->grabWindow();
    if (!grabbed.isNull())
        m_writer->addPicture(grabbed, atMs);
}

void OpenCVCreateVideo::fReleaseVideoCtx()
{
    qDebug() << "清空编码器";
    m_frameTimer.stop();
    m_window.clear();
    if (!m_writer)
        return;
    m_writer->finish(m_clock.elapsed());
    // Even if the writer reports at once, the report waits in the event queue, so writerDone finds
    // the writer in this list.
    m_finishing.push_back(std::move(m_writer));
}

void OpenCVCreateVideo::writerDone(
    WindowVideoWriter *writer, const WindowVideoWriter::Result &result)
{
    if (!result.failure.isEmpty())
        emit sigTipsWarning(result.failure);
    else if (result.unpublished) {
        qWarning() << "窗口录像无法保存" << result.wantedPath;
        emit sigTipsWarning(tr("窗口录像无法保存：%1").arg(result.wantedPath));
    }
    // Its thread has returned from its last call: the join is immediate.
    for (auto it = m_finishing.begin(); it != m_finishing.end(); ++it) {
        if (it->get() == writer) {
            (*it)->stop();
            m_finishing.erase(it);
            break;
        }
    }
    emit sigVideoEnded(result.published);
}
