#pragma once

#include "recording/VideoEncoder.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class ExportFile;
class QQuickWindow;

// Records the main window into an MP4 video (10 frames per second, H.264
// unless the display setting chooses mp4v) beside the record file while a
// recording runs. Frames keep the size the window had when the video was
// opened; a resized window is fitted and centred with black bars. The video
// is written under a hidden temporary name and takes its name when the
// recording ends: the record's name with ".mp4", or the first free "_1",
// "_2", ... then, so an earlier video is never overwritten.
class OpenCVCreateVideo : public QObject
{
    Q_OBJECT
    // "h264" or "mp4v" (see VideoCodec); other texts are refused.
    Q_PROPERTY(QString codec READ codec WRITE setCodec NOTIFY codecChanged)
public:
    explicit OpenCVCreateVideo(QObject *parent = nullptr);
    ~OpenCVCreateVideo() override;

    bool isCapturing() const { return m_frameTimer.isActive(); }
    QString codec() const { return m_codec.label(); }
    void setCodec(const QString &codec);
    // How the video's encoder is opened; tests refuse a codec with it.
    void setEncoderOpener(VideoEncoder::Opener opener) { m_opener = std::move(opener); }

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
    // A tip for the footer: the video fell back to another codec, or could
    // not be kept.
    void sigTipsCMD(QString inMsg);

private:
    void discardVideo();

    double m_frameRate = 10.0;
    VideoCodec m_codec;
    VideoEncoder::Opener m_opener;
    std::unique_ptr<VideoEncoder> m_encoder;
    std::unique_ptr<ExportFile> m_target;
    qint64 m_framesWritten = 0;
    QPointer<QQuickWindow> m_window;
    QTimer m_frameTimer;
};
