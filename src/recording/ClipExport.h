#pragma once

#include "core/VideoCodec.h"
#include "datapath/DisplaySettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class ExportQueue;

// Exports frames first..last of a recording, chosen in the playback bar, to
// the file the user named: a record file (".DB", whole records) or, for a
// name ending in ".mp4", a video drawn as the record video export draws it.
// The work runs on an export queue's worker (the window's, behind its other
// exports, or one of its own); one clip at a time. A name that is taken is
// never replaced: the export takes the first free "name (n).ext".
class ClipExport : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QString text; // the file written, or what failed
        bool fellBack = false; // a video written with the fallback codec
    };
    // The share done, and the frames written (to the clip, then to its video).
    using Progress = std::function<void(double ratio, qint64 frames)>;

    explicit ClipExport(QObject *parent = nullptr);
    ~ClipExport() override;

    bool isBusy() const { return m_busy.load(); }

    // Runs the clips on `queue` from now on; null: on a queue of its own.
    // Only while no clip is being exported.
    void setQueue(ExportQueue *queue);

    // False (and nothing started) while a clip is being exported, or when
    // the queue has one export waiting already.
    bool start(const QString &recordPath, int64_t first, int64_t last, const QString &targetPath,
        const DisplaySettings &settings = {}, VideoCodec codec = VideoCodec::H264);

    // The export itself, in the calling thread.
    static Result run(const QString &recordPath, int64_t first, int64_t last,
        const QString &targetPath, const DisplaySettings &settings, VideoCodec codec,
        const Progress &progress, const std::atomic_bool *running);

signals:
    void sigProgress(double inRatio);
    void sigFinished(bool inOk, QString inText, bool inFellBack);

private:
    std::unique_ptr<ExportQueue> m_ownQueue;
    // Guarded: the window's queue may go first, and does when the window closes.
    QPointer<ExportQueue> m_queue;
    std::atomic_bool m_busy { false };
};
