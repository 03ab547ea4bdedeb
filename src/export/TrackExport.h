#pragma once

#include "RecordTrack.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

// The track of a recording (or of a clip of it) as a GPX, KML or CSV file
// named after the recording ("run.gpx", a clip "run-clip-120-340.gpx"),
// beside its first file or in a folder given, written under a temporary
// name and published without replacing anything (ExportFile). Nothing is
// written when no frame has a position.
class TrackExport {
public:
    enum class Format { Gpx, Kml, Csv };

    struct Result {
        RecordTrack::Result track;
        QString output; // the file written
        QString error; // empty on success
        bool stopped = false;
        bool ok() const { return error.isEmpty() && !stopped; }
        bool clip = false;
    };

    static std::optional<Format> parseFormat(const QString &word);
    static QString suffix(Format format);

    // The output wanted for frames first..last of the recording begun at
    // `file` (a clip when `clip`).
    static QString outputPath(Format format, const QString &file, const QString &outDir, bool clip,
        int64_t first, int64_t last);

    // `series`: the files of the recording begun at `file`, as
    // RecordSeriesLookup::follow gives them.
    static Result convert(Format format, const QString &file, const QStringList &series,
        const RecordTrack::Options &options, const QString &outDir,
        const RecordTrack::Progress &progress = {}, const std::atomic_bool *running = nullptr);
};
