#pragma once

#include "datapath/WhileThread.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <condition_variable>
#include <mutex>

// Turns the finished picture into the bytes the watchers get, on a thread
// of its own so that the GUI thread only hands over an implicitly shared
// image. One encoding per frame serves every watcher. The newest frame
// wins: a frame offered while the previous one is still being encoded
// replaces the one waiting, and counts as skipped.
//
// JPEG at quality kJpegQuality (75): the fan's speckle and the scale's text
// stay legible, and a 1024 x 700 fan takes about 100 kB, so ten watchers at
// 20 frames/s need some 20 MB/s of the vessel's network.
class FrameEncoder : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr int kJpegQuality = 75;

    explicit FrameEncoder(QObject *parent = nullptr);
    ~FrameEncoder() override;

    void stop() override;

    // Any thread. The frame is encoded as JPEG; a PNG of it is made too
    // when one was asked for since the last.
    void offer(const QImage &frame, quint64 sequence);
    // Any thread: the next frame encoded (or the current one again, when
    // given) also becomes a PNG, reported with sigPngReady.
    void requestPng(const QImage &current, quint64 sequence);

    quint64 framesEncoded() const { return m_encoded.load(); }
    quint64 framesSkipped() const { return m_skipped.load(); }

    static QByteArray encodeJpeg(const QImage &frame, int quality = kJpegQuality);
    static QByteArray encodePng(const QImage &frame);

signals:
    // Emitted on the encoder's thread; receivers connect queued.
    void sigJpegReady(quint64 sequence, QByteArray jpeg);
    void sigPngReady(quint64 sequence, QByteArray png);

protected:
    void run() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QImage m_waiting; // guarded by m_mutex
    quint64 m_waitingSequence = 0;
    bool m_waitingJpeg = false;
    bool m_pngWanted = false;
    std::atomic<quint64> m_encoded { 0 };
    std::atomic<quint64> m_skipped { 0 };
};
