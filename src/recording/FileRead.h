#pragma once

#include "RecordIndex.h"
#include "RecordSeries.h"
#include "datapath/WhileThread.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class InformationCenter;
struct RecordSeriesNote;
class PacketRing;

// Playback: indexes a recording (a record file and its continuation files)
// and feeds its frames into the packet ring at the recorded pace, so that
// everything downstream treats them as live frames. Pause, step, seek,
// speed and looping come from the hub's signals. Continuation files are
// followed only while each continues the one before (RecordSeriesLookup);
// where a file is cut or the series stops, a tip says so.
//
// Threads. The handlers run in the GUI thread and own the hub's
// isReadingFile; the worker indexes and feeds. The series, the index and the
// frame buffer are touched only by the worker while it runs. Pause, speed
// and seek are atomics; a seek is resolved by the worker against the final
// frame count, so one that arrives while indexing is held until it ends.
// Everything the worker reports reaches the hub through its own thread.
class FileRead : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr int kFrameBufferRecords = 5000;
    static constexpr double kMaxFrameRate = 20.0;
    // A work cycle above 10 s is taken as garbage: the pace stays bounded.
    static constexpr double kMinFrameRate = 0.1;

    FileRead(
        PacketRing &packetRing, InformationCenter &informationCenter, QObject *parent = nullptr);
    ~FileRead() override;

    // Open and start: inFileName is the file URL chosen in the open dialog.
    void openAndStart(const QString &inFileName);
    void stopReading();
    void setRate(double inRate);
    void setPaused(bool inPauseOrNot);
    void gotoFrame(int inFrame);

    bool isPlaying() const { return m_playing; }
    // Frames per second taken from a record's work cycle, bounded.
    static double frameRateFor(float workCycle);
    // The tip that tells the user where a recording's files are cut or stop.
    static QString noteTip(const RecordSeriesNote &note);

signals:
    // A recording of these record files (the first and its continuations)
    // starts to play. GUI thread.
    void seriesOpened(const QStringList &paths);

protected:
    void run() override;

private:
    enum class Fed { Ok, Stopped, ReadError };

    bool indexSeries();
    // runStart: frame k does not follow the frame fed before it (the first
    // frame, a seek, the loop back to the start).
    Fed feed(int k, bool runStart);
    int resolveSeek(int request) const;
    void finish(bool withTip);
    void workerEnded(quint64 generation);
    void fail();

    PacketRing &m_ring;
    InformationCenter &m_hub;

    // GUI thread.
    bool m_playing = false;
    quint64 m_generation = 0;

    // Shared with the worker.
    std::atomic<float> m_speedFactor { 1.0f };
    std::atomic<bool> m_paused { false };
    std::atomic<bool> m_seekPending { false };
    std::atomic<int> m_seekRequest { 0 };
    std::atomic<bool> m_readFailed { false };

    // Worker, once started.
    RecordSeries m_series;
    std::vector<RecordFrame> m_frames;
    std::unique_ptr<uint8_t[]> m_frameBuffer;
};
