#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QQuickWindow;
namespace cv {
class VideoWriter;
}

// Records the main window into an MP4 video ("mp4v", 10 frames per second)
// beside the record file while a recording runs. Frames keep the size the
// window had when the video was opened; a resized window is fitted and
// centred with black bars.
class OpenCVCreateVideo : public QObject
{
    Q_OBJECT
public:
    explicit OpenCVCreateVideo(QObject *parent = nullptr);
    ~OpenCVCreateVideo() override;

    bool isCapturing() const { return m_frameTimer.isActive(); }

    // The video path for a record file URL: its ".DB" becomes ".mp4"; a name
    // without ".DB" gets ".mp4" appended. An existing video of that name is
    // not overwritten: the writer takes the first free "_1", "_2", ... name.
    static QString videoPathFor(const QString &recordFileUrl);
    // Fits image into width x height keeping its proportions, centred, black bars.
    static QImage fitFrame(const QImage &image, int width, int height);

public slots:
    bool fCreateVideoCtx(QString inFileName, QQuickWindow *rootWin);
    void fWriteFrame();
    void fReleaseVideoCtx();

private:
    double m_frameRate = 10.0;
    std::unique_ptr<cv::VideoWriter> m_writer;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    QPointer<QQuickWindow> m_window;
    QTimer m_frameTimer;
};
