/*
 * Turns the picked recordings into one queued EVD conversion and relays its course as signals. The
 * slot resolves the list, then hands the queue a closure that converts and reports from the thread
 * running it. Empty list, refusal, cancel, failure and success all end with
 * sigEvdTransformFinished.
 */
#include "FileWriteEchoView.h"

#include "ExportQueue.h"
#include "RecordExportRequest.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>

FileWriteEchoView::FileWriteEchoView(ExportQueue &queue, QObject *parent)
    : QObject(parent)
    , m_queue(queue)
{
}

void FileWriteEchoView::fDBToEvd(QStringList inFileList)
{
    QStringList tips;
    const QStringList recordings = RecordExportRequest::recordings(inFileList, &tips);
    for (const QString &tip : tips)
        emit sigTipsCMD(tip);
    if (recordings.isEmpty()) {
        qWarning() << "DB 转evd 失败，需要转换的文件列表为空";
        emit sigEvdTransformFailed(tr("DB 转 evd 失败：文件列表为空"));
        emit sigEvdTransformFinished();
        return;
    }
    QStringList names;
    for (const QString &file : recordings)
        names << QFileInfo(file).fileName();
    // The list is captured by value because the job may start after this slot has returned; the
    // view itself must outlive the job.
    const auto work = [this, recordings](
                          const ExportQueue::Progress &progress, const std::atomic_bool &running) {
        emit sigTipsCMD(QCoreApplication::translate("ShowSetting", "DB 转 evd 开始"));
        const auto summary = RecordExportRequest::run(
            RecordExport::Format::Evd, recordings, {},
            [&](qint64 done, qint64 total, qint64 frames) {
                progress(done, total, frames);
                // The cap reserves 1.0 for full success: 50 of 200 bytes gives 0.25, 200 of 200
                // still 0.999999.
                if (total > 0)
                    emit sigEvdTransformProcess(std::min(0.999999, double(done) / double(total)));
            },
            running, [this](const QString &tip) { emit sigTipsCMD(tip); });
        // Tested first, so a cancelled run that also had failures reports only the cancel.
        if (summary.cancelled)
            emit sigEvdTransformFailed(tr("DB 转 evd 已中止"));
        else if (!summary.failures.isEmpty())
            emit sigEvdTransformFailed(
                tr("DB 转 evd 失败：%1").arg(summary.failures.join(QStringLiteral(", "))));
        else {
            emit sigEvdTransformProcess(1.0);
            emit sigTipsCMD(
                tr("DB 转 evd 结束：%1").arg(RecordExportRequest::outputsText(summary)));
        }
        emit sigEvdTransformFinished();
    };
    if (m_queue.enqueue(tr("DB 转 evd：%1").arg(names.join(QStringLiteral("，"))), work)
        == ExportQueue::Placed::Refused) {
        // The refused closure cannot send its closing signals, so they are sent here.
        emit sigEvdTransformFailed(tr("DB 转 evd 未开始：已有一项导出在等待"));
        emit sigEvdTransformFinished();
    }
}
