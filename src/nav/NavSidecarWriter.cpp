#include "NavSidecarWriter.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

NavSidecarWriter::~NavSidecarWriter()
{
    close();
}

QString NavSidecarWriter::pathFor(const QString &recordPath)
{
    return recordPath + QStringLiteral(".nav");
}

bool NavSidecarWriter::open(const QString &recordPath, QString *error)
{
    close();
    const QString path = pathFor(recordPath);
    // O_EXCL: never an existing file, and never through a symbolic link.
    const int fd = ::open(
        QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_size = 0;
    if (!writeAll(QByteArray(NavSidecarLine::kHeader))) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        // The file is ours and holds nothing: it goes.
        close();
        ::unlink(QFile::encodeName(path).constData());
        m_path.clear();
        return false;
    }
    return true;
}

void NavSidecarWriter::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool NavSidecarWriter::write(const NavSidecarLine &entry)
{
    if (m_fd < 0)
        return false;
    const QByteArray line = entry.encode();
    if (line.isEmpty())
        return false;
    if (!writeAll(line)) {
        ++m_failed;
        return false;
    }
    ++m_lines;
    return true;
}

bool NavSidecarWriter::writeNmea(qint64 utcMs, const QString &source, const QByteArray &sentence)
{
    NavSidecarLine entry;
    entry.utcMs = utcMs;
    entry.source = source;
    entry.kind = NavSidecarLine::Kind::Nmea;
    entry.payload = sentence;
    return write(entry);
}

bool NavSidecarWriter::writeMavlink(
    qint64 utcMs, const QString &source, const uint8_t *frame, int length)
{
    NavSidecarLine entry;
    entry.utcMs = utcMs;
    entry.source = source;
    entry.kind = NavSidecarLine::Kind::Mavlink;
    entry.payload = QByteArray(reinterpret_cast<const char *>(frame), length);
    return write(entry);
}

bool NavSidecarWriter::writeAll(const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int failure = errno;
            // A part of the line may be in the file: cut back to the last whole
            // line, so that the next line does not run on from a torn one.
            if (done > 0 && ::ftruncate(m_fd, m_size) != 0) {
                // The torn part stays: no line may follow it.
                close();
            } else if (done > 0) {
                ::lseek(m_fd, m_size, SEEK_SET);
            }
            errno = failure;
            return false;
        }
        done += n;
    }
    m_size += bytes.size();
    return true;
}
