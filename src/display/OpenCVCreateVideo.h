#pragma once

#include "recording/VideoEncoder.h"
#include "recording/WindowVideoWriter.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class ExportFile;
class QQuickWindow;

// Records the main window into an MP4 video (10 frames per second, H.264
// unless the display setting chooses mp4v) beside the record file while a
// recording runs. Frames keep the size the window had when the video was
// opened; a resized window is fitted and centred with black bars. The video
// is written under a hidden temporary name and takes its name when the
// recording ends: the record's name with ".mp4", or the first free "_1",
// "_2", ... then, so an earlier video is never overwritten.
//
// The GUI thread only grabs the window; a WindowVideoWriter encodes and
// finishes the file on its own thread and keeps the video in real time.
class OpenCVCreateVideo : public QObject {
    Q_OBJECT
    // "h264" or "mp4v" (see VideoCodec); other texts are refused.
    Q_PROPERTY(QString codec READ codec WRITE setCodec NOTIFY codecChanged)
public:
    // Makes the writer for an opened encoder and its file; tests make one
    // whose writes fail.
    using WriterMaker
        = std::function<std::unique_ptr<WindowVideoWriter>(std::unique_ptr<VideoEncoder>,
            std::unique_ptr<ExportFile>, double, WindowVideoWriter::Done)>;

    explicit OpenCVCreateVideo(QObject *parent = nullptr);
    ~OpenCVCreateVideo() override;

    bool isCapturing() const { return m_frameTimer.isActive(); }
    QString codec() const { return m_codec.label(); }
    void setCodec(const QString &codec);
    // How the video's encoder is opened; tests refuse a codec with it.
    void setEncoderOpener(VideoEncoder::Opener opener) { m_opener = std::move(opener); }
    // How the writer is made; tests model a failing medium with it.
    void setWriterMaker(WriterMaker maker) { m_writerMaker = std::move(maker); }

    // The video path for a record file URL: its ".DB" becomes ".mp4"; a name
    // without ".DB" gets ".mp4" appended.
    static QString videoPathFor(const QString &recordFileUrl);
    // Fits image into width x height keeping its proportions, centred, black bars.
    static QImage fitFrame(const QImage &image, int width, int height);

public slots:
    bool fCreateVideoCtx(QString inFileName, QQuickWindow *rootWin);
    void fWriteFrame();
    void fReleaseVideoCtx();

signals:
    void codecChanged();
    // A tip for the footer: the video fell back to another codec.
    void sigTipsCMD(QString inMsg);
    // A red tip that stays: the video could not be kept.
    void sigTipsWarning(QString inMsg);
    // A video has been finished on its writer's thread: published is its
    // final name, empty when nothing was kept.
    void sigVideoEnded(QString published);

private:
    void writerDone(WindowVideoWriter *writer, const WindowVideoWriter::Result &result);

    double m_frameRate = 10.0;
    VideoCodec m_codec;
    VideoEncoder::Opener m_opener;
    WriterMaker m_writerMaker;
    // The video being recorded, and those still being finished.
    std::unique_ptr<WindowVideoWriter> m_writer;
    std::vector<std::unique_ptr<WindowVideoWriter>> m_finishing;
    QElapsedTimer m_clock;
    QPointer<QQuickWindow> m_window;
    QTimer m_frameTimer;
};
