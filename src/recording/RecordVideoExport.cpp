#include "RecordVideoExport.h"

#include "RecordFileCheck.h"
#include "VideoConversion.h"
#include "core/FileUrl.h"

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

RecordVideoExport::RecordVideoExport(QObject *parent)
    : QObject(parent)
{
}

RecordVideoExport::~RecordVideoExport()
{
    m_busy = false;
    if (m_thread.joinable())
        m_thread.join();
}

void RecordVideoExport::fStartMp4Export(QStringList inFileName, const DisplaySettings &settings)
{
    if (m_busy.load() || m_thread.joinable()) {
        qWarning() << "DB 转 mp4 正在进行，忽略新的请求";
        return;
    }
    if (inFileName.isEmpty())
        return;
    QStringList files;
    for (const QString &entry : inFileName)
        files << localPathFromFileUrl(entry);
    m_busy = true;
    emit sigExportRunning(true);
    m_thread = std::thread([this, files, settings, codec = m_codec, opener = m_opener] {
        run(files, settings, codec, opener);
    });
}

void RecordVideoExport::finish()
{
    m_busy = false;
    if (m_thread.joinable())
        m_thread.join();
    emit sigExportRunning(false);
}

void RecordVideoExport::run(
    QStringList files, DisplaySettings settings, VideoCodec codec, VideoEncoder::Opener opener)
{
    qint64 total = 0;
    for (const QString &file : files) {
        const qint64 size = QFileInfo(file).size();
        if (QFileInfo(file).isFile()) {
            qInfo() << "记录文件总数打开的文件名:" << file;
            total += size;
        } else {
            qWarning() << "打开文件失败，DB 转mp4 失败" << file;
        }
    }
    VideoConversion conversion(settings, codec, std::move(opener));
    bool fallbackTold = false;
    qint64 done = 0;
    QStringList failures;
    for (int i = 0; i < files.size() && m_busy.load(); ++i) {
        const QString &file = files[i];
        // Opening a FIFO would wait for a writer and hold the export forever.
        if (const QString problem = RecordFileCheck::problem(file); !problem.isEmpty()) {
            qWarning() << "打开文件失败，DB 转mp4 失败" << file << problem;
            failures << QFileInfo(file).fileName();
            done += QFileInfo(file).isFile() ? QFileInfo(file).size() : 0;
            continue;
        }
        qInfo() << "打开需要转换成MP4 的文件:" << file << " 文件列表：" << files.mid(i + 1);
        emit sigTipsCMD(processingText("DB 转 mp4 开始"));
        const auto result = conversion.convert(
            { file }, VideoConversion::outputPathFor(file),
            [this, done, total](qint64 read, qint64) {
                if (total > 0)
                    emit sigDBToMP4ChangedRatio(
                        std::min(0.999999, double(done + read) / double(total)));
            },
            &m_busy);
        done += QFileInfo(file).size();
        if (result.ok()) {
            qInfo() << "DB 转 mp4 写入" << result.output << "帧数" << result.framesWritten
                    << result.codec.label();
            if (result.fellBack && !fallbackTold) {
                fallbackTold = true;
                emit sigTipsCMD(
                    tr("H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它"));
            }
        } else {
            qWarning() << "DB 转mp4 失败" << VideoConversion::failureText(result);
            failures << QFileInfo(file).fileName();
        }
    }
    if (!m_busy.load()) {
        emit sigDBToMP4Failed(tr("DB 转 mp4 已中止"));
    } else if (!failures.isEmpty()) {
        emit sigDBToMP4Failed(tr("DB 转 mp4 失败：%1").arg(failures.join(QStringLiteral(", "))));
    } else {
        qInfo() << "DB 文件读取完毕，转换完成";
        emit sigDBToMP4ChangedRatio(1.0);
        emit sigTipsCMD(processingText("DB 转 mp4 结束"));
    }
    QMetaObject::invokeMethod(
        this, [this] { finish(); }, Qt::QueuedConnection);
}
