#pragma once

#include "ConversionFailure.h"
#include "RecordFrameReader.h"
#include "RecordPictureFormer.h"

#include <QString>
#include <QStringList>

#include <atomic>

// Saves every frame of a recording that has a picture as one image file,
// coloured as shown but unmirrored and without overlays, named after its
// frame number: "<dir>/<frameSerialNum>.png" (or ".jpg"). A name that is
// taken (a frame number seen twice, or an earlier export) gets "_1", "_2", ...
class FrameImageExport {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath;
        QStringList written;
        qint64 framesSkipped = 0;
        bool ok() const { return failure == Failure::None; }
    };

    explicit FrameImageExport(const DisplaySettings &settings = {});

    // suffix: "png" or "jpg". The directory is made when the first image is
    // saved; a failed export removes the images it saved (and the directory
    // when it made it).
    Result convert(const QStringList &inputs, const QString &directory, const QString &suffix,
        const RecordFrameReader::Progress &progress = {},
        const std::atomic_bool *running = nullptr);

    static QString failureText(const Result &result);

private:
    DisplaySettings m_settings;
};
