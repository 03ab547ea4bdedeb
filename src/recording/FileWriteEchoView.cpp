#include "FileWriteEchoView.h"

#include "core/FileUrl.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

FileWriteEchoView::FileWriteEchoView(QObject *parent)
    : QObject(parent)
{
}

FileWriteEchoView::~FileWriteEchoView()
{
    qInfo() << "~FileWriteEchoView 被调用";
    m_busy = false;
    if (m_thread.joinable())
        m_thread.join();
}

void FileWriteEchoView::fDBToEvd(QStringList inFileList)
{
    if (m_busy.load() || m_thread.joinable()) {
        qWarning() << "DB 转evd 正在进行，请等待上次完成再操作";
        return;
    }
    QStringList files;
    for (const QString &entry : inFileList)
        files << localPathFromFileUrl(entry);
    m_busy = true;
    m_thread = std::thread([this, files] { run(files); });
}

void FileWriteEchoView::finish()
{
    m_busy = false;
    if (m_thread.joinable())
        m_thread.join();
    emit sigEvdTransformFinished();
}

void FileWriteEchoView::run(QStringList files)
{
    // The GUI thread joins this thread in finish(); a destructor that runs
    // first joins it itself, and the queued call dies with the object.
    const auto end = [this] {
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
    };
    if (files.isEmpty()) {
        qWarning() << "DB 转evd 失败，需要转换的文件列表为空";
        emit sigEvdTransformFailed(tr("DB 转 evd 失败：文件列表为空"));
        end();
        return;
    }
    qint64 total = 0;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            qWarning() << "DB 转evd 文件失败，打开DB 文件失败：" << file;
            emit sigEvdTransformFailed(tr("DB 转 evd 失败，无法打开：%1").arg(file));
            end();
            return;
        }
        total += info.size();
    }

    EvdConversion conversion;
    qint64 done = 0;
    QStringList failures;
    for (const QString &file : files) {
        if (!m_busy.load())
            break;
        qInfo() << "DB 转evd 开始" << file;
        const qint64 size = QFileInfo(file).size();
        const auto result = conversion.convert(
            { file }, EvdConversion::outputPathFor(file),
            [this, done, total](qint64 read, qint64) {
                if (total > 0)
                    emit sigEvdTransformProcess(
                        std::min(0.999999, double(done + read) / double(total)));
            },
            &m_busy);
        done += size;
        if (result.ok()) {
            qInfo() << "DB 转evd 结束" << result.output << "ping" << result.pingsWritten << "跳过"
                    << result.framesSkipped;
        } else {
            qWarning() << "DB 转evd 文件失败" << EvdConversion::failureText(result);
            failures << QFileInfo(file).fileName();
        }
    }
    if (!m_busy.load())
        emit sigEvdTransformFailed(tr("DB 转 evd 已中止"));
    else if (!failures.isEmpty())
        emit sigEvdTransformFailed(
            tr("DB 转 evd 失败：%1").arg(failures.join(QStringLiteral(", "))));
    else
        emit sigEvdTransformProcess(1.0);
    end();
}
