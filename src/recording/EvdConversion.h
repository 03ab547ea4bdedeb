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
// output is written under a temporary name and takes its name (or the first
// free alternative, see ExportFile) only when the conversion succeeded, so a
// failed or cancelled conversion leaves the directory as it was.
class EvdConversion {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath; // the input or output the failure concerns
        QString reason; // the system's reason for the failure, when known
        QString output; // the file written (empty unless the conversion succeeded)
        qint64 pingsWritten = 0;
        qint64 framesSkipped = 0;
        qint64 packetsRefused = 0; // records the frame assembler could not take
        std::map<EvdPingWriter::SkipReason, qint64> skipped;
        bool ok() const { return failure == Failure::None; }
    };
    // Bytes of the recording read so far and frames completed (written or
    // skipped); called after every completed frame.
    using Progress = std::function<void(qint64 bytesRead, qint64 frames)>;

    EvdConversion();

    // The EVD name wanted for a record file: its ".DB" (any case) replaced
    // by ".evd", or ".evd" appended.
    static QString outputPathFor(const QString &recordPath);

    // Bytes of all record files of `inputs` (0 for a file that is missing).
    static qint64 totalBytes(const QStringList &inputs);

    // Converts `inputs` (in order) into a new file named `outputPath`, or the
    // first free alternative when that name is taken at the end (the name
    // written is Result::output). `running`, when given, is read between
    // frames; clearing it cancels.

    Result convert(const QStringList &inputs, const QString &outputPath,
        const Progress &progress = {}, const std::atomic_bool *running = nullptr);

    // English text of a result's failure, for the command line and logs.
    static QString failureText(const Result &result);

private:
    EvdPingWriter m_writer;
};
