#pragma once

#include "datapath/WhileThread.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <condition_variable>
#include <mutex>
#include <optional>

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
    void offer(const QImage &frame);
    // Any thread: the next frame encoded (or the current one again, when
    // given) also becomes a PNG, reported with sigPngReady.
    void requestPng(const QImage &current);

    // Frames encoded and taken: each is what every watcher got or had
    // counted as dropped. A frame replaced before it was encoded, or an
    // encoded one replaced before it was taken, counts as skipped.
    quint64 framesEncoded() const { return m_encoded.load(); }
    quint64 framesSkipped() const { return m_skipped.load(); }

    static QByteArray encodeJpeg(const QImage &frame, int quality = kJpegQuality);
    static QByteArray encodePng(const QImage &frame);

    // The newest results, taken once (none when already taken; empty bytes
    // when encoding failed). The bytes are handed over under the lock and
    // the encoder keeps no reference, so the taker holds the only one.
    std::optional<QByteArray> takeJpeg();
    std::optional<QByteArray> takePng();

signals:
    // Emitted on the encoder's thread when a result can be taken;
    // receivers connect queued.
    void sigJpegReady();
    void sigPngReady();

protected:
    void run() override;

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QImage m_waiting; // guarded by m_mutex
    bool m_waitingJpeg = false;
    bool m_pngWanted = false;
    std::optional<QByteArray> m_jpeg; // guarded by m_mutex, as is m_png
    std::optional<QByteArray> m_png;
    std::atomic<quint64> m_encoded { 0 };
    std::atomic<quint64> m_skipped { 0 };
};
