/*
 * Puts the EVD, video and image converters behind one call and one result. seriesStart finds the
 * file a recording begins with, outputPath derives the target from it, and convert runs the
 * converter for the format and fills that converter's part of the Result. The Result's methods
 * switch on the same format, so the other parts keep their defaults and say nothing about the
 * export. Png and Jpg share one part and one converter.
 */
#include "RecordExport.h"

#include "RecordNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool RecordExport::Result::ok() const
{
    // Having no default case lets compilers warn when a format is added and not handled here; the
    // return after the switch covers values outside the enum.
    switch (format) {
    case Format::Evd:
        return evd.ok();
    case Format::Mp4:
        return video.ok();
    case Format::Png:
    case Format::Jpg:
        return images.ok();
    }
    return false;
}

qint64 RecordExport::Result::framesWritten() const
{
    switch (format) {
    case Format::Evd:
        return evd.pingsWritten;
    case Format::Mp4:
        return video.framesWritten;
    case Format::Png:
    case Format::Jpg:
        return images.written.size();
    }
    return 0;
}

QString RecordExport::Result::output() const
{
    switch (format) {
    case Format::Evd:
        return evd.output;
    case Format::Mp4:
        return video.output;
    case Format::Png:
    case Format::Jpg:
        // The folder comes from an image that was really written; with none written the output is
        // empty.
        return images.written.isEmpty() ? QString() : QFileInfo(images.written.first()).path();
    }
    return QString();
}

QString RecordExport::Result::failureText() const
{
    switch (format) {
    case Format::Evd:
        return EvdConversion::failureText(evd);
    case Format::Mp4:
        return VideoConversion::failureText(video);
    case Format::Png:
    case Format::Jpg:
        return FrameImageExport::failureText(images);
    }
    return QString();
}

std::optional<RecordExport::Format> RecordExport::parseFormat(const QString &word)
{
    // Upper and lower case are alike, so "PNG" is accepted, while a word such as "jpeg" gives
    // nullopt.
    const QString w = word.toLower();
    if (w == QLatin1String("evd"))
        return Format::Evd;
    if (w == QLatin1String("mp4"))
        return Format::Mp4;
    if (w == QLatin1String("png"))
        return Format::Png;
    if (w == QLatin1String("jpg"))
        return Format::Jpg;
    return std::nullopt;
}

QString RecordExport::seriesStart(const QString &picked)
{
    // Continuation files are named by the recorder: the first file's stem, "_", a number, ".DB".
    static const QRegularExpression continuation(QStringLiteral("^(.+)_([1-9][0-9]*)\\.DB$"));
    const QFileInfo info(picked);
    // The name is only a hint. "run_2.DB" leads to "run.DB", then "run.db"; "a_1_3.DB" leads to
    // "a_1", as the stem takes all but the last number. "run_02.DB" does not match and is returned
    // as picked.
    const QRegularExpressionMatch match = continuation.match(info.fileName());
    if (!match.hasMatch())
        return picked;
    const QDir dir = info.dir();
    const QString pickedPath = info.absoluteFilePath();
    for (const QString &suffix : { QStringLiteral(".DB"), QStringLiteral(".db") }) {
        const QString first = dir.filePath(match.captured(1) + suffix);
        if (!QFileInfo(first).isFile())
            continue;
        // The candidate counts only if its series really reaches the picked file. Absolute paths
        // are compared, so a relative pick can match.
        for (const QString &path : RecordSeriesLookup::follow(first).paths) {
            if (QFileInfo(path).absoluteFilePath() == pickedPath)
                return first;
        }
    }
    return picked;
}

QString RecordExport::outputPath(Format format, const QString &file, const QString &outDir)
{
    const QDir dir(outDir.isEmpty() ? QFileInfo(file).path() : outDir);
    const QString name = QFileInfo(file).fileName();
    switch (format) {
    case Format::Evd:
        return dir.filePath(RecordNaming::withSuffix(name, QStringLiteral(".evd")));
    case Format::Mp4:
        return dir.filePath(RecordNaming::withSuffix(name, QStringLiteral(".mp4")));
    case Format::Png:
    case Format::Jpg:
        // Recordings exported into the same folder share this one: "/data/a.DB" and "/data/b.DB"
        // both go to "/data/outImage".
        return dir.filePath(QStringLiteral("outImage"));
    }
    return QString();
}

RecordExport::Result RecordExport::convert(Format format, const QString &file,
    const QStringList &series, const Options &options, const Progress &progress,
    const std::atomic_bool *running)
{
    Result result;
    // Set before converting, because every method of Result chooses its part by it. `file` serves
    // only to name the target; the records come from `series`.
    result.format = format;
    const QString target = outputPath(format, file, options.outDir);
    switch (format) {
    case Format::Evd: {
        EvdConversion conversion;
        result.evd = conversion.convert(series, target, progress, running);
        break;
    }
    case Format::Mp4: {
        VideoConversion conversion(options.settings, options.codec, options.opener);
        result.video = conversion.convert(series, target, progress, running);
        break;
    }
    case Format::Png:
    case Format::Jpg: {
        FrameImageExport exporter(options.settings);
        result.images = exporter.convert(series, target,
            format == Format::Png ? QStringLiteral("png") : QStringLiteral("jpg"), progress,
            running);
        break;
    }
    }
    return result;
}
