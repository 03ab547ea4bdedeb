/*
 * Runs a clip export as one job on a queue. start() claims the busy flag and enqueues work that
 * calls run(), which selects the frames, writes them to a record file and, for a video, converts
 * that file. The flag is given back by the work when run() returns, or by start() when the queue
 * refuses. run() touches no member, so it needs neither the queue nor the flag.
 */
#include "ClipExport.h"

#include "ClipSource.h"
#include "ClipWriter.h"
#include "ExportQueue.h"
#include "VideoConversion.h"

#include <QFileInfo>
#include <QTemporaryDir>

ClipExport::ClipExport(QObject *parent)
    : QObject(parent)
    , m_ownQueue(std::make_unique<ExportQueue>())
    , m_queue(m_ownQueue.get())
{
}

ClipExport::~ClipExport()
{
    // The work refers to this object: it ends before the object does. A
    // shared queue goes first when the window closes; this is the fallback.
    if (m_busy.load() && m_queue)
        m_queue->cancelAll();
    // As the first member declared, the queue would otherwise be destroyed last, after the m_busy
    // flag that its work writes.
    m_ownQueue.reset();
}

void ClipExport::setQueue(ExportQueue *queue)
{
    // A pending clip pins the queue, because the destructor cancels through m_queue and must reach
    // the one holding the work.
    if (!m_busy.load())
        m_queue = queue ? queue : m_ownQueue.get();
}

bool ClipExport::start(const QString &recordPath, int64_t first, int64_t last,
    const QString &targetPath, const DisplaySettings &settings, VideoCodec codec)
{
    // The exchange tests and claims the flag in one step, so two callers cannot both pass. The
    // null test comes first, so a missing queue leaves the flag unclaimed.
    if (!m_queue || m_busy.exchange(true))
        return false;
    // The arguments are captured by value because the work can outlive the caller's references.
    const auto work = [this, recordPath, first, last, targetPath, settings, codec](
                          const ExportQueue::Progress &progress, const std::atomic_bool &running) {
        constexpr qint64 kSteps = 1000000;
        const Result r = run(
            recordPath, first, last, targetPath, settings, codec,
            [this, &progress](double ratio, qint64 frames) {
                // The ratio is scaled to whole steps: 0.25 becomes 250000 of 1000000.
                progress(qint64(ratio * double(kSteps)), kSteps, frames);
                emit sigProgress(ratio);
            },
            &running);
        // Cleared before the signal, so a slot that reacts to sigFinished already finds isBusy()
        // false.
        m_busy.store(false);
        emit sigFinished(r.ok, r.text, r.fellBack);
    };
    const QString name = tr("导出片段：%1").arg(QFileInfo(targetPath).fileName());
    if (m_queue->enqueue(name, work) == ExportQueue::Placed::Refused) {
        m_busy.store(false);
        return false;
    }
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
    qint64 framesWritten = 0;
    const ClipWriter::Result written = writer.write(
        source.series(), source.frames(), selection.first, selection.last, clipPath,
        [&](qint64 done, qint64 total) {
            ++framesWritten;
            // For a video, 50 of 200 done reports 0.5 * 0.25 = 0.125; for a record file it reports
            // 0.25.
            if (progress && total > 0)
                progress(writeShare * double(done) / double(total), framesWritten);
        },
        running);
    if (!written.ok())
        return { false, ClipWriter::failureText(written) };
    if (!video) {
        QString why;
        // The marks go beside written.output, not targetPath, since the writer may have taken
        // another free name.
        source.writeClipMarks(selection.first, selection.last, written.output, &why);
        return { true, written.output };
    }
    const qint64 bytes = written.records * RecordSeries::kRecordSize;
    VideoConversion conversion(settings, codec);
    const auto r = conversion.convert(
        { written.output }, targetPath,
        [&](qint64 done, qint64 frames) {
            // The second half starts at writeShare: a quarter of the bytes drawn gives 0.5 + 0.5 *
            // 0.25 = 0.625.
            if (progress && bytes > 0)
                progress(writeShare + (1.0 - writeShare) * double(done) / double(bytes), frames);
        },
        running);
    if (!r.ok())
        return { false, VideoConversion::failureText(r) };
    return { true, r.output, r.fellBack };
}
