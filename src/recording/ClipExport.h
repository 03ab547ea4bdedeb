#pragma once

#include "core/VideoCodec.h"
#include "datapath/DisplaySettings.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

// Exports frames first..last of a recording, chosen in the playback bar, to
// the file the user named: a record file (".DB", whole records) or, for a
// name ending in ".mp4", a video drawn as the record video export draws it.
// The work runs in a thread of its own; one export at a time. A name that is
// taken is never replaced: the export takes the first free "name (n).ext".
class ClipExport : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool ok = false;
        QString text; // the file written, or what failed
        bool fellBack = false; // a video written with the fallback codec
    };
    using Progress = std::function<void(double ratio)>;

    explicit ClipExport(QObject *parent = nullptr);
    ~ClipExport() override;

    bool isBusy() const { return m_busy.load(); }

    // False (and nothing started) while an export runs.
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
    std::atomic_bool m_busy { false };
    std::atomic_bool m_running { true };
    std::thread m_thread;
};
