/*
 * Writes navigation lines into a sidecar per record file, opened at the first write that has
 * lines. The order of calls is startRecording(), then write() with startPiece() at each change of
 * record file, then close(). Problems come back as texts for the user: m_tried limits those about
 * opening to one per piece, m_failureTold those about writing to one per recording.
 */
#include "RecordNavSidecar.h"

#include <QDebug>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

void RecordNavSidecar::startRecording(const QString &recordPath)
{
    m_failureTold = false;
    m_written = 0;
    m_failed = 0;
    startPiece(recordPath);
}

void RecordNavSidecar::startPiece(const QString &recordPath)
{
    m_writer.close();
    m_recordPath = recordPath;
    m_tried = false;
}

QStringList RecordNavSidecar::write(const QVector<NavSidecarLine> &lines)
{
    QStringList problems;
    if (lines.isEmpty() || m_recordPath.isEmpty())
        return problems;
    if (!m_tried) {
        // Set before the attempt, so a refused sidecar is not tried again with every batch;
        // startPiece() clears it.
        m_tried = true;
        const QString path = NavSidecarWriter::pathFor(m_recordPath);
        QString error;
        if (!m_writer.open(m_recordPath, &error)) {
            const QFileInfo taken(path);
            // exists() is false for a link to nothing, so the link is tested for itself.
            if (taken.exists() || taken.isSymLink())
                problems << tr("导航数据文件名 %1 已被占用，未改动该文件；%2 的导航数据不保存")
                                .arg(path, m_recordPath);
            else
                problems << tr("无法创建导航数据文件：%1（%2）；记录照常保存").arg(path, error);
        }
    }
    if (!m_writer.isOpen())
        return problems;
    for (const NavSidecarLine &line : lines) {
        // Cleared so that the message below cannot show an error left by an earlier, unrelated
        // call.
        errno = 0;
        if (m_writer.write(line)) {
            ++m_written;
            continue;
        }
        // An entry that cannot be written (see NavSidecarLine::encode) is no write failure.
        if (line.encode().isEmpty())
            continue;
        const int failure = errno;
        ++m_failed;
        if (!m_failureTold) {
            m_failureTold = true;
            problems << tr("导航数据写入失败：%1（%2）；记录照常保存")
                            .arg(NavSidecarWriter::pathFor(m_recordPath),
                                QString::fromLocal8Bit(std::strerror(failure)));
        }
        // A writer that could not cut back a torn line has closed its file.
        if (!m_writer.isOpen())
            break;
    }
    return problems;
}

void RecordNavSidecar::close()
{
    if (m_failed > 0)
        qDebug() << "保存文件：导航数据写入失败次数" << m_failed;
    m_writer.close();
    // Without a path write() returns at once, until startPiece() names a new file.
    m_recordPath.clear();
    m_tried = false;
}
