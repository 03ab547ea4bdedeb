#pragma once

#include "RecordNavSidecar.h"
#include "core/RecordingRate.h"
#include "datapath/WhileThread.h"
#include "nav/NavInput.h"
#include "nav/NavSourceChoice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

class InformationCenter;
class PacketRing;

// The recorder: writes every packet that reaches the ring, from the start of
// a recording to its stop, to record files of 5800-byte records, one frame
// per write, continuing in numbered files once a file reaches the roll-over
// size.
//
// Threads. The handlers run in the GUI thread and own the hub's
// isSavingFile; the worker reads the ring's recorder cursor and writes the
// file. The file, the counters and the buffers are set up before the worker
// starts and touched only by it until it has been joined. The stop handler
// only asks the worker to end: the worker writes what is left, closes the
// file and then tells the GUI thread through a queued call, as a worker that
// cannot write does, so no flush or close ever holds the GUI thread.
//
// Frames. A recording holds whole frames only: a frame in progress at the
// start is skipped, and at the stop the worker waits for the last packet of
// the frame in progress (at most one work cycle, never more than a second)
// or leaves that frame out.
//
// Files. A recording never truncates, appends to or adopts a file it did not
// create: every file is created exclusively. When the chosen name is taken,
// when files named like continuations of it are left from an earlier
// recording, or a continuation name is taken at a roll-over, the recording
// moves to a free series name (RecordNaming::freeSeriesPath) and a tip names
// both. A write that fails (disk full, medium gone) cuts the file back to its
// last whole record and ends the recording with a tip that names the reason.
//
// Navigation. The inputs of the navigation sources handed in while recording
// wait in a short queue for the worker, which keeps them beside the record
// file it writes (RecordNavSidecar); nothing of them touches the disk on the
// GUI thread, and no trouble with them ends a recording.
class FileSave : public QObject, public WhileThread {
    Q_OBJECT
public:
    static constexpr qint64 kRollOverBytes = 524288000; // 500 MiB
    static constexpr int kFrameBufferRecords = 5000;
    static constexpr qint64 kWritebackChunk = 8 << 20;
    // How often the hub's recording badge is brought up to date.
    static constexpr int kBadgeIntervalMs = 500;
    // The longest wait at the stop for the rest of the frame in progress.
    static constexpr int kFrameEndWaitMs = 1000;
    // Navigation inputs waiting for the worker; more are dropped and counted.
    static constexpr int kNavQueueLines = 4096;

    // rollOverBytes other than kRollOverBytes serves tests only.
    FileSave(PacketRing &packetRing, InformationCenter &informationCenter,
        QObject *parent = nullptr, qint64 rollOverBytes = kRollOverBytes);
    ~FileSave() override;

    // Start handler: inFileName is the file URL chosen in the save dialog.
    void startSaving(const QString &inFileName);
    // Stop handler: asks the worker to finish; sigRecordingEnded follows.
    void stopSaving();

    // From a successful start until sigRecordingEnded, the stop included.
    bool isRecording() const { return m_recording; }
    // The worker, stopped, waits for the last packets of the frame in progress.
    bool isWaitingForFrameEnd() const { return m_waitingForFrameEnd.load(); }

    // GUI thread: inputs of a navigation source (NavReceiver::inputsReceived)
    // to keep beside the record while recording; dropped at any other time.
    // The head's own fields (Origin::Head) are in the record already.
    void takeNavInputs(NavSourceChoice::Origin origin, const QVector<NavInput> &inputs);
    // Of the current or last recording: navigation inputs written beside it,
    // writes that failed, and inputs dropped because the queue was full.
    qint64 navInputsWritten() const { return m_navWritten.load(); }
    qint64 navWritesFailed() const { return m_navFailed.load(); }
    qint64 navInputsDropped() const { return m_navDropped.load(); }

signals:
    // A recording has ended (stopped, or ended by a failure); saved tells whether
    // every packet that reached the ring during it was written: false after a
    // failure and when the ring lapped the recorder (lostPackets of them lost).
    void sigRecordingEnded(bool saved, quint64 lostPackets);
    // The first file of the series being recorded: at the start, and again
    // when the recording moves to a free series name (the chosen name or a
    // continuation's was taken). Sidecars go beside this name.
    void sigRecordingSeries(const QString &firstPath);

protected:
    void run() override;
    // Every write of recorded bytes goes through here (a slow medium is
    // modelled by overriding it).
    virtual qint64 writeToFile(const char *data, qint64 bytes);

private:
    enum class Outcome { Saved, WriteFailed, ContinuationFailed };

    // Creates the file, failing if the name is taken.
    bool openFile(const QString &path);
    // The tip when the chosen name is taken or has leftover continuations
    // (the recording then goes to a free series name); empty otherwise.
    static QString tipForMovedRecording(const QString &path);
    // Adds the packet in m_packet to the recording; false when a write failed.
    bool record();
    // Worker, after the stop: the packets that reached the ring before it,
    // then the rest of the frame in progress; false when a write failed.
    bool recordTheRest();
    bool frameComplete() const;
    void dropBufferedFrame();
    // Worker: the free space of the current file's disk, at most once a second.
    void sampleFreeSpace();
    bool writeBuffered();
    void startWriteback();
    bool rollOver();
    // Worker: a tip for the GUI thread.
    void postTip(const QString &tip);
    // Worker: a red tip that stays.
    void postWarning(const QString &tip);
    // Worker: writes the navigation inputs that have come since the last call.
    void writeNavInputs();
    // GUI thread: joins the worker and reports how the recording ended.
    void finish(bool withTips);
    // GUI thread: a failure the user must see (a red tip that stays).
    void warn(const QString &tip);
    void workerEnded(quint64 generation);
    // Names the file now written (worker, or the GUI thread before start).
    void publishProgressFile(const QString &path);
    // The hub's recording badge from the worker's progress (GUI thread).
    void showBadge();

    PacketRing &m_ring;
    InformationCenter &m_hub;
    const qint64 m_rollOverBytes;
    const int m_recordSize;

    // GUI thread.
    bool m_recording = false;
    quint64 m_generation = 0;
    QString m_firstPath;
    bool m_stopping = false;
    RecordingRate m_rate;

    // Worker, once started.
    QFile m_file;
    int m_continuation = 0;
    qint64 m_bytesInFile = 0;
    qint64 m_writebackFrom = 0;
    int m_bufferedRecords = 0;
    uint32_t m_currentFrame = 0;
    // Completeness of the frame in the buffer: its packet count and the
    // packet numbers seen (each once), cleared through the list.
    bool m_frameOpen = false;
    int m_frameExpected = 0;
    int m_frameSeen = 0;
    std::unique_ptr<uint8_t[]> m_seen;
    std::vector<uint16_t> m_seenList;
    bool m_firstPacket = true;
    bool m_skipping = false;
    uint32_t m_skipSerial = 0;
    qint64 m_bytesInEarlierFiles = 0;
    std::chrono::steady_clock::time_point m_freeSampledAt;
    std::unique_ptr<uint8_t[]> m_frameBuffer;
    std::unique_ptr<uint8_t[]> m_packet;
    QString m_failedPath;
    QString m_failReason;
    std::atomic<Outcome> m_outcome { Outcome::Saved };
    std::atomic<bool> m_waitingForFrameEnd { false };
    // The worker's progress for the badge: size of the whole recording, free
    // space on its disk (-1 unknown) and name of the current file.
    std::atomic<qint64> m_progressBytes { 0 };
    std::atomic<qint64> m_freeBytes { -1 };
    QMutex m_progressMutex;
    QString m_progressFile;
    QTimer m_badgeTimer;
    QElapsedTimer m_recordingClock;

    // Navigation inputs from the GUI thread to the worker.
    QMutex m_navMutex;
    QVector<NavSidecarLine> m_navQueue;
    std::atomic<bool> m_navPending { false };
    // Worker, once started.
    RecordNavSidecar m_navSidecar;
    std::atomic<qint64> m_navWritten { 0 };
    std::atomic<qint64> m_navFailed { 0 };
    std::atomic<qint64> m_navDropped { 0 };
};
