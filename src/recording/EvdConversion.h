#pragma once

#include "ConversionFailure.h"
#include "EvdPingWriter.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>

// Converts one recording (a record file, or a record file and its
// continuation files) into one EVD file. Each file starts with a clean frame
// assembler, so no frame of an earlier source appears in it, and a frame
// whose last packet never arrived before the end of a file is dropped. The
// output is a new file; it is removed again when the conversion fails, so a
// failed conversion leaves the directory as it was.
class EvdConversion {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath; // the input or output the failure concerns
        QString output; // the file written (empty unless the conversion succeeded)
        qint64 pingsWritten = 0;
        qint64 framesSkipped = 0;
        std::map<EvdPingWriter::SkipReason, qint64> skipped;
        bool ok() const { return failure == Failure::None; }
    };
    // Bytes of the recording read so far and frames completed (written or
    // skipped); called after every completed frame.
    using Progress = std::function<void(qint64 bytesRead, qint64 frames)>;

    EvdConversion();

    // The EVD name for a record file: its ".DB" (any case) replaced by ".evd",
    // or ".evd" appended, with "_1", "_2", ... when that name is taken.
    static QString outputPathFor(const QString &recordPath);

    // Converts `inputs` (in order) into a new file at `outputPath`. `running`,
    // when given, is read between frames; clearing it cancels.
    // Bytes of all record files of `inputs` (0 for a file that is missing).
    static qint64 totalBytes(const QStringList &inputs);

    Result convert(const QStringList &inputs, const QString &outputPath,
        const Progress &progress = {}, const std::atomic_bool *running = nullptr);

    // English text of a result's failure, for the command line and logs.
    static QString failureText(const Result &result);

private:
    EvdPingWriter m_writer;
};
