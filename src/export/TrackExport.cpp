/*
 * Takes a recording to a finished track file: the track is built, the output named, the text
 * written under a temporary name and forced to disk, and the file then published. A stop request
 * is looked for after the build and again just before publishing, so a run found stopped publishes
 * nothing. Each failure returns at once with a message, and the track goes back in the result with
 * its warnings and counts.
 */
#include "TrackExport.h"

#include "CsvTrackWriter.h"
#include "GpxTrackWriter.h"
#include "KmlTrackWriter.h"
#include "recording/ClipWriter.h"
#include "recording/ExportFile.h"
#include "recording/RecordNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

std::optional<TrackExport::Format> TrackExport::parseFormat(const QString &word)
{
    // Case does not matter, but the word must match whole: "GPX" is accepted, ".gpx" is not.
    const QString w = word.toLower();
    if (w == QLatin1String("gpx"))
        return Format::Gpx;
    if (w == QLatin1String("kml"))
        return Format::Kml;
    if (w == QLatin1String("csv"))
        return Format::Csv;
    return std::nullopt;
}

QString TrackExport::suffix(Format format)
{
    switch (format) {
    case Format::Gpx:
        return QStringLiteral(".gpx");
    case Format::Kml:
        return QStringLiteral(".kml");
    case Format::Csv:
        return QStringLiteral(".csv");
    }
    return QString();
}

QString TrackExport::outputPath(Format format, const QString &file, const QString &outDir,
    bool clip, int64_t first, int64_t last)
{
    // Only the file name of this path is used below; the folder is settled separately, from outDir
    // or else from the recording's own place.
    const QString named = clip ? ClipWriter::outputPathFor(file, first, last) : file;
    const QDir dir(outDir.isEmpty() ? QFileInfo(file).path() : outDir);
    return dir.filePath(
        RecordNaming::withSuffix(QFileInfo(named).fileName(), TrackExport::suffix(format)));
}

TrackExport::Result TrackExport::convert(Format format, const QString &file,
    const QStringList &series, const RecordTrack::Options &options, const QString &outDir,
    const RecordTrack::Progress &progress, const std::atomic_bool *running)
{
    Result result;
    // One end is enough to make it a clip, even if the selection then covers every frame.
    result.clip = options.from || options.until;
    result.track = RecordTrack::build(file, series, options, progress, running);
    const auto stopped = [&] { return running && !running->load(); };
    // Tested ahead of the error, so a stopped run is not reported as a failed one.
    if (result.track.stopped || stopped()) {
        result.stopped = true;
        return result;
    }
    if (!result.track.error.isEmpty()) {
        result.error = result.track.error;
        return result;
    }
    if (result.track.points.empty()) {
        result.error = QStringLiteral("no frame has a position (neither in its header nor from "
                                      "navigation inputs recorded beside it): nothing written");
        return result;
    }
    // Has to wait for the build, which settles the first and last frames that a clip's name
    // carries.
    const QString wanted
        = outputPath(format, file, outDir, result.clip, result.track.first, result.track.last);
    ExportFile output(wanted);
    if (!output.create()) {
        result.error = QStringLiteral("cannot create %1 (%2)").arg(wanted, output.errorText());
        return result;
    }
    QFile out(output.temporaryPath());
    // Drops the last suffix only: "run.1.gpx" gives the name "run.1".
    const QString name = QFileInfo(wanted).completeBaseName();
    bool written = out.open(QIODevice::WriteOnly);
    if (written) {
        switch (format) {
        case Format::Gpx:
            written = GpxTrackWriter::write(out, name, result.track);
            break;
        case Format::Kml:
            written = KmlTrackWriter::write(out, name, result.track);
            break;
        case Format::Csv:
            written = CsvTrackWriter::write(out, result.track);
            break;
        }
        // On the disk before it takes its name.
        written = written && out.flush() && ::fsync(out.handle()) == 0;
    }
    // Read before close(), which can reset the error text.
    const QString reason = out.errorString();
    out.close();
    if (!written) {
        result.error = QStringLiteral("cannot write %1 (%2)").arg(wanted, reason);
        return result;
    }
    // The last point at which a stop can still keep the file from getting its final name.
    if (stopped()) {
        result.stopped = true;
        return result;
    }
    result.output = output.publish();
    // An empty path is how a failed publish shows.
    if (result.output.isEmpty())
        result.error = QStringLiteral("cannot write %1 (%2)").arg(wanted, output.errorText());
    return result;
}
