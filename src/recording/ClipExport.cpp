#include "ClipExport.h"

#include "ClipSource.h"
#include "ClipWriter.h"
#include "VideoConversion.h"

#include <QFileInfo>
#include <QTemporaryDir>

ClipExport::ClipExport(QObject *parent)
    : QObject(parent)
{
}

ClipExport::~ClipExport()
{
    m_running.store(false);
    if (m_thread.joinable())
        m_thread.join();
}

bool ClipExport::start(const QString &recordPath, int64_t first, int64_t last,
    const QString &targetPath, const DisplaySettings &settings, VideoCodec codec)
{
    if (m_busy.exchange(true))
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_thread = std::thread([this, recordPath, first, last, targetPath, settings, codec] {
        const Result r = run(
            recordPath, first, last, targetPath, settings, codec,
            [this](double ratio) { emit sigProgress(ratio); }, &m_running);
        m_busy.store(false);
        emit sigFinished(r.ok, r.text, r.fellBack);
    });
    return true;
}

ClipExport::Result ClipExport::run(const QString &recordPath, int64_t first, int64_t last,
    const QString &targetPath, const DisplaySettings &settings, VideoCodec codec,
    const Progress &progress, const std::atomic_bool *running)
{
    ClipSource source;
    if (!source.open(recordPath))
        return { false, source.error() };
    ClipRange::End from { ClipRange::End::Frame, first, QStringLiteral("#%1").arg(first) };
    ClipRange::End until { ClipRange::End::Frame, last, QStringLiteral("#%1").arg(last) };
    const ClipRange::Selection selection = source.select(from, until);
    if (!selection.ok())
        return { false, selection.error };
    const bool video = targetPath.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive);
    // A video is drawn from a record file of the clip, staged beside it:
    // the writing takes the first half of the progress, the drawing the rest.
    const double writeShare = video ? 0.5 : 1.0;
    ClipWriter writer;
    QTemporaryDir staging;
    QString clipPath = targetPath;
    if (video) {
        staging = QTemporaryDir(QFileInfo(targetPath).path() + QStringLiteral("/.clip-XXXXXX"));
        if (!staging.isValid())
            return { false,
                QStringLiteral("cannot create a folder in %1").arg(QFileInfo(targetPath).path()) };
        clipPath = staging.filePath(QStringLiteral("clip.DB"));
    }
    const ClipWriter::Result written = writer.write(
        source.series(), source.frames(), selection.first, selection.last, clipPath,
        [&](qint64 done, qint64 total) {
            if (progress && total > 0)
                progress(writeShare * double(done) / double(total));
        },
        running);
    if (!written.ok())
        return { false, ClipWriter::failureText(written) };
    if (!video) {
        QString why;
        source.writeClipMarks(selection.first, selection.last, written.output, &why);
        return { true, written.output };
    }
    const qint64 bytes = written.records * RecordSeries::kRecordSize;
    VideoConversion conversion(settings, codec);
    const auto r = conversion.convert(
        { written.output }, targetPath,
        [&](qint64 done, qint64) {
            if (progress && bytes > 0)
                progress(writeShare + (1.0 - writeShare) * double(done) / double(bytes));
        },
        running);
    if (!r.ok())
        return { false, VideoConversion::failureText(r) };
    return { true, r.output, r.fellBack };
}
