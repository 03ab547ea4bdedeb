#pragma once

#include "datapath/WhileThread.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class ExportFile;
class VideoEncoder;

// Writes the window recording on a thread of its own: the GUI thread only
// hands over the pictures it grabbed, with the time each was taken; fitting,
// converting, encoding and finishing the file happen here.
//
// Time base. The video runs at a fixed rate; each picture fills the frame
// slot of the moment it was taken, and slots that no picture reached (the
// GUI thread was busy, or pictures were dropped while the encoder fell
// behind) repeat the picture before them, so the video plays in real time.
//
// Failure. A write that fails (disk full, medium gone), or a finished file
// that does not read back as a video, leaves nothing behind: the temporary
// file is removed and the result names the reason.
class WindowVideoWriter : public WhileThread {
public:
    struct Result {
        // The final name of the video; empty when nothing was kept.
        QString published;
        // Why nothing was kept, for the user; empty when all went well or
        // there was simply nothing to keep.
        QString failure;
        // A whole video whose every name was taken, or could not be moved.
        bool unpublished = false;
        QString wantedPath;
    };
    // Called once, on the writer's thread, when the video is finished.
    using Done = std::function<void(const Result &)>;

    // Pictures queued for the encoder at most: older ones give way.
    static constexpr int kQueueLength = 4;

    WindowVideoWriter(std::unique_ptr<VideoEncoder> encoder, std::unique_ptr<ExportFile> target,
        double framesPerSecond, Done done);
    ~WindowVideoWriter() override;

    // GUI thread: a grabbed picture, taken atMs after the video began.
    void addPicture(const QImage &picture, qint64 atMs);
    // GUI thread: the video ends atMs after it began; the writer encodes what
    // is queued, finishes the file and calls done.
    void finish(qint64 atMs);

    // Fits image into width x height keeping its proportions, centred,
    // black bars; in QImage::Format_BGR888.
    static QImage fitFrame(const QImage &image, int width, int height);

protected:
    void run() override;
    // Every encoded frame goes through here (a failing medium is modelled by
    // overriding it); false, with errno set where the system told why, when
    // the frame could not be written.
    virtual bool writeFrame(const QImage &frame);
    // Ends the encoder's file; true when it reads back as a video.
    virtual bool finishFile();

private:
    struct Picture {
        QImage image;
        qint64 atMs;
    };
    // Writes the last picture until the slots before `slot` are filled.
    bool fillUpTo(qint64 slot);
    bool encode(const QImage &picture);
    QString failureText(int error) const;

    std::unique_ptr<VideoEncoder> m_encoder;
    std::unique_ptr<ExportFile> m_target;
    const double m_periodMs;
    Done m_done;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Picture> m_queue;
    bool m_finishing = false;
    qint64 m_endMs = 0;

    // Writer thread.
    QImage m_last;
    qint64 m_written = 0;
};
