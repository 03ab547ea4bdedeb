/*
 * Works from the path's metadata alone: the checks go from existence to file type to permission,
 * and the first that fails supplies the phrase.
 */
#include "RecordFileCheck.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordFileCheck {

QString problem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            // stat() follows links, so a link to a missing target fails with ENOENT just like a
            // missing file. lstat() looks at the link itself and tells the two apart.
            struct stat link { };
            if (::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode))
                return QStringLiteral("no such file (a symbolic link to nothing)");
            return QStringLiteral("no such file");
        }
        return QStringLiteral("cannot be read (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("is a directory");
    if (!S_ISREG(st.st_mode)) {
        const char *what = S_ISFIFO(st.st_mode) ? "a FIFO"
            : S_ISSOCK(st.st_mode)              ? "a socket"
            : S_ISCHR(st.st_mode)               ? "a character device"
            : S_ISBLK(st.st_mode)               ? "a block device"
                                                : "of an unknown kind";
        return QStringLiteral("is not a regular file (%1)").arg(QLatin1String(what));
    }
    // Type is settled before permission, so an unreadable directory is still reported as a
    // directory. access() answers for the real user and group ids of the process.
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("cannot be read (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return QString();
}

} // namespace RecordFileCheck
