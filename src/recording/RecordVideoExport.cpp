/*
 * Turns a list of chosen files into one queued mp4 export and reports its course through signals.
 * Tips about the selection are sent at once; the job itself then reports start, progress and a
 * single ending: aborted, failed or complete.
 */
#include "RecordVideoExport.h"

#include "ExportQueue.h"
#include "RecordExportRequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

namespace {
// The tips keep the translation context the catalogue has them under.
QString processingText(const char *text)
{
    return QCoreApplication::translate("Processing", text);
}
} // namespace

RecordVideoExport::RecordVideoExport(ExportQueue &queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
{
}

void RecordVideoExport::fStartMp4Export(QStringList inFileName, const DisplaySettings &settings)
{
    if (inFileName.isEmpty())
        return;
    QStringList tips;
    const QStringList recordings = RecordExportRequest::recordings(inFileName, &tips);
    for (const QString &tip : tips)
        emit sigTipsCMD(tip);
    QStringList names;
    for (const QString &file : recordings)
        names << QFileInfo(file).fileName();
    RecordExport::Options options;
    options.codec = m_codec;
    options.settings = settings;
    options.opener = m_opener;
    // The recordings and options are captured by value, so the job does not depend on this call's
    // locals. `this` is captured as a bare pointer, so the exporter must outlive the job.
    const auto work = [this, recordings, options](
                          const ExportQueue::Progress &progress, const std::atomic_bool &running) {
        emit sigTipsCMD(processingText("DB 转 mp4 开始"));
        const auto summary = RecordExportRequest::run(
            RecordExport::Format::Mp4, recordings, options,
            [&](qint64 done, qint64 total, qint64 frames) {
                progress(done, total, frames);
                // Capped below 1 so that 1.0 is sent only on the success path; 50 of 200 gives
                // 0.25. A total of 0 sends no ratio, avoiding the division.
                if (total > 0)
                    emit sigDBToMP4ChangedRatio(std::min(0.999999, double(done) / double(total)));
            },
            running, [this](const QString &tip) { emit sigTipsCMD(tip); });
        if (summary.fellBack)
            emit sigTipsCMD(
                tr("H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它"));
        // Cancellation is tested first, so an aborted run that also has failures reports only the
        // abort.
        if (summary.cancelled) {
            emit sigDBToMP4Failed(tr("DB 转 mp4 已中止"));
        } else if (!summary.failures.isEmpty()) {
            emit sigDBToMP4Failed(
                tr("DB 转 mp4 失败：%1").arg(summary.failures.join(QStringLiteral(", "))));
        } else {
            qInfo() << "DB 文件读取完毕，转换完成";
            emit sigDBToMP4ChangedRatio(1.0);
            emit sigTipsCMD(
                tr("DB 转 mp4 结束：%1").arg(RecordExportRequest::outputsText(summary)));
        }
    };
    // A refused job never runs and so sends no ending of its own; the failure signal is sent here
    // instead.
    if (m_queue.enqueue(tr("DB 转 mp4：%1").arg(names.join(QStringLiteral("，"))), work)
        == ExportQueue::Placed::Refused)
        emit sigDBToMP4Failed(tr("DB 转 mp4 未开始：已有一项导出在等待"));
}
