#pragma once

#include "EvdConversion.h"
#include "FrameImageExport.h"
#include "RecordSeriesLookup.h"
#include "VideoConversion.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The one way a whole recording becomes an EVD file, a video or images, for
// the window's exports and the command-line converter alike: the record file
// with the continuation files that continue it (RecordSeriesLookup), read as
// one, into one output named after the first file, beside it or in a folder
// given.
class RecordExport {
public:
    enum class Format { Evd, Mp4, Png, Jpg };
    struct Options {
        QString outDir; // empty: beside the record file
        VideoCodec codec = VideoCodec::H264;
        DisplaySettings settings; // palette and mirroring of videos and images
        VideoEncoder::Opener opener; // how videos' encoders open (tests refuse a codec)
    };
    struct Result {
        Format format = Format::Evd;
        EvdConversion::Result evd;
        VideoConversion::Result video;
        FrameImageExport::Result images;
        bool ok() const;
        // Pings, video frames or images written.
        qint64 framesWritten() const;
        // The file written, or the folder of the images.
        QString output() const;
        // English, for logs and the command line.
        QString failureText() const;
    };
    using Progress = RecordFrameReader::Progress;

    static std::optional<Format> parseFormat(const QString &word);

    // The first file of the recording `picked` belongs to: `picked` itself,
    // or, when it is a continuation file ("run_2.DB") that the recording
    // begun in "run.DB" reaches, that first file.
    static QString seriesStart(const QString &picked);

    // The output wanted for the recording begun at `file`; images go to the
    // folder "outImage".
    static QString outputPath(Format format, const QString &file, const QString &outDir);

    // Converts `series` (the files of the recording begun at `file`, as
    // RecordSeriesLookup::follow gives them).
    static Result convert(Format format, const QString &file, const QStringList &series,
        const Options &options, const Progress &progress = {},
        const std::atomic_bool *running = nullptr);
};
