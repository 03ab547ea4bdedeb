#pragma once

#include "ConversionFailure.h"
#include "RecordFrameReader.h"
#include "RecordPictureFormer.h"

#include <QString>
#include <QStringList>

#include <atomic>

// Saves every frame of a recording that has a picture as one image file,
// coloured as shown but unmirrored and without overlays, named after its
// frame number: "<dir>/<frameSerialNum>.png" (or ".jpg"). The images wait
// under temporary names and take their names together at the end; a name
// that is taken then (a frame number seen twice, or an earlier export) gets
// " (1)", " (2)", ... (see ExportFile). A frame whose image cannot be saved
// is counted and skipped; the others are kept.
class FrameImageExport {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath;
        QString reason; // the system's reason for the failure, when known
        QStringList written;
        qint64 framesSkipped = 0; // frames without a picture of their own
        qint64 framesNotSaved = 0; // pictures that could not be saved
        QString firstNotSaved; // the name the first of them would have had
        qint64 packetsRefused = 0; // records the frame assembler could not take
        // Every frame with a picture was saved (ok() may hold without it).
        bool complete() const { return ok() && framesNotSaved == 0; }
        bool ok() const { return failure == Failure::None; }
    };

    explicit FrameImageExport(const DisplaySettings &settings = {});

    // suffix: "png" or "jpg". The directory is made when the first image is
    // saved; an export that fails or is cancelled leaves no image (nor the
    // directory when it made it).
    Result convert(const QStringList &inputs, const QString &directory, const QString &suffix,
        const RecordFrameReader::Progress &progress = {},
        const std::atomic_bool *running = nullptr);

    static QString failureText(const Result &result);

private:
    DisplaySettings m_settings;
};
