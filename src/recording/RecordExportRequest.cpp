/*
 * Runs one export over several picked recordings. The picks are first reduced to distinct
 * recordings; run then looks up every series before converting the first, so that one progress can
 * span them all. A recording that fails is noted in the summary and the next one follows, while
 * clearing the running flag ends the loop. The texts for the user are made here too.
 */
#include "RecordExportRequest.h"

#include "core/FileUrl.h"

#include <QDebug>
#include <QFileInfo>

QStringList RecordExportRequest::recordings(const QStringList &picked, QStringList *tips)
{
    QStringList firsts;
    for (const QString &entry : picked) {
        const QString path = localPathFromFileUrl(entry);
        const QString first = RecordExport::seriesStart(path);
        if (first != path && tips)
            *tips << tr("%1 是记录 %2 的续存文件：从 %2 起导出整个记录")
                         .arg(QFileInfo(path).fileName(), QFileInfo(first).fileName());
        // Picking "run.DB" and its continuation "run_1.DB" gives one entry, in the order of
        // picking, and one tip for the continuation.
        if (!firsts.contains(first))
            firsts << first;
    }
    return firsts;
}

RecordExportRequest::Summary RecordExportRequest::run(RecordExport::Format format,
    const QStringList &recordings, const RecordExport::Options &options,
    const ExportQueue::Progress &progress, const std::atomic_bool &running, const Tip &tip)
{
    Summary summary;
    std::vector<QStringList> series;
    qint64 total = 0;
    for (const QString &first : recordings) {
        const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(first);
        for (const RecordSeriesNote &note : lookup.notes)
            tip(noteTip(note));
        series.push_back(lookup.paths);
        total += RecordFrameReader::totalBytes(lookup.paths);
    }
    qint64 done = 0;
    qint64 frames = 0;
    for (std::size_t i = 0; i < series.size() && running.load(); ++i) {
        const QString &first = recordings[int(i)];
        qInfo() << "导出" << first << series[i];
        const RecordExport::Result r = RecordExport::convert(
            format, first, series[i], options,
            [&](qint64 read, qint64 framesRead) {
                // For series of 300 and 700 bytes, 200 bytes into the second reports 500 of 1000.
                progress(done + read, total, frames + framesRead);
            },
            &running);
        // The full size is added after a failure too, so the progress of the next recording starts
        // at the right place.
        done += RecordFrameReader::totalBytes(series[i]);
        if (r.ok()) {
            summary.outputs << r.output();
            summary.frames += r.framesWritten();
            summary.fellBack = summary.fellBack || r.video.fellBack;
            qInfo() << "导出结束" << r.output() << "帧数" << r.framesWritten();
        } else if (running.load()) {
            qWarning() << "导出失败" << r.failureText();
            summary.failures << QFileInfo(first).fileName();
        }
        // The next recording counts on from the frames written, not those read: after 120 read and
        // 118 written it starts at 118.
        frames = summary.frames;
    }
    summary.cancelled = !running.load();
    return summary;
}

QString RecordExportRequest::noteTip(const RecordSeriesNote &note)
{
    switch (note.kind) {
    case RecordSeriesNote::CutRecord:
        return tr("%1 的最后一条记录不完整（%2 字节），只导出完整的记录")
            .arg(note.path)
            .arg(note.bytes);
    case RecordSeriesNote::MissingContinuation:
        return tr("缺少续存文件 %1，导出到此为止，%2 及以后的文件不导出")
            .arg(note.path, note.other);
    case RecordSeriesNote::NotContinued:
        return tr("%1 不是 %2 的续存文件，导出到此为止").arg(note.path, note.other);
    }
    return QString();
}

QString RecordExportRequest::outputsText(const Summary &summary)
{
    // Outputs "a.mp4" and "b.mp4" with 240 frames in all give "a.mp4，b.mp4（240 帧）".
    return tr("%1（%2 帧）").arg(summary.outputs.join(QStringLiteral("，"))).arg(summary.frames);
}
