#pragma once

#include "ConversionFailure.h"
#include "RecordIndex.h"
#include "RecordSeries.h"

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// Writes frames first..last of an indexed recording into a new record file of
// the same format: their records, whole and in order, one file however many
// the source spans. Where two neighbouring frames of the clip carry the same
// number (the source splits them at a file boundary or a zeroed hole) a
// zero-filled record keeps them apart, so the clip's frames are counted as
// the source's. The file is written under a temporary name and takes its own
// name only when complete (ExportFile); it never replaces a file.
class ClipWriter {
public:
    struct Result {
        ConversionFailure failure = ConversionFailure::None;
        QString failedPath;
        QString reason; // the system's reason for the failure, when known
        QString output;
        qint64 frames = 0;
        qint64 records = 0;
        bool ok() const { return failure == ConversionFailure::None; }
    };
    // Bytes written so far and in all; after every frame.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    ClipWriter();

    // "run.DB", frames 120..340 -> "run-clip-120-340.DB" (beside it): no
    // "_N.DB" ending, which would read as a continuation file.
    static QString outputPathFor(const QString &recordPath, int64_t first, int64_t last);

    Result write(RecordSeries &series, const std::vector<RecordFrame> &frames, int64_t first,
        int64_t last, const QString &wantedPath, const Progress &progress = {},
        const std::atomic_bool *running = nullptr);

    static QString failureText(const Result &result);

private:
    static constexpr qint64 kBufferRecords = 256;
    std::vector<uint8_t> m_buffer;
};
