/*
 * Lets an output be written under a hidden random name and given its final name once it is
 * complete. m_temporary carries the state: create() fills it, the writer works on that path, and
 * publish() or discard() empties it, so an empty value means there is nothing to move or remove.
 * publish() hands one candidate name after another to moveWithoutReplacing() until one is free.
 * m_error keeps the errno that reasonText() turns into words.
 */
#include "ExportFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds the search for a free name; no folder holds that many copies.
constexpr int kMaxAlternatives = 10000;

QString randomTag()
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    // sizeof counts the closing NUL, so one is taken off: the bound is 62 and the index runs from
    // 0 to 61.
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))]);
    return tag;
}

} // namespace

ExportFile::ExportFile(const QString &wantedPath, Alternative alternative)
    : m_wanted(wantedPath)
    , m_alternative(alternative)
{
}

ExportFile::~ExportFile()
{
    discard();
}

QString ExportFile::alternative(const QString &path, int n)
{
    const QString name = QFileInfo(path).fileName();
    const QString dir = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts no extension: ".run" becomes ".run (1)", while "/o/a.tar.gz"
    // with n = 2 becomes "/o/a.tar (2).gz".
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    return dir + base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
}

QString ExportFile::reasonText(int error)
{
    if (error == 0)
        return QString();
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("No such folder");
    return QString::fromLocal8Bit(std::strerror(error));
}

bool ExportFile::create()
{
    discard();
    m_error = 0;
    const QFileInfo wanted(m_wanted);
    // Keeps the trailing slash ("/o/run.evd" gives "/o/"), so the temporary file lands in the
    // target's own folder and publishing is a rename within one directory.
    const QString dir = m_wanted.left(m_wanted.size() - wanted.fileName().size());
    const QString suffix
        = wanted.suffix().isEmpty() ? QString() : QLatin1Char('.') + wanted.suffix();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = dir + QLatin1Char('.') + wanted.completeBaseName()
            + QStringLiteral(".partial-") + randomTag() + suffix;
        // O_EXCL: never an existing file, and never through a symbolic link.
        const int fd = ::open(QFile::encodeName(candidate).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            m_temporary = candidate;
            return true;
        }
        // Only a name clash is worth another tag; any other errno ends the search at once.
        if (errno != EEXIST) {
            m_error = errno;
            return false;
        }
    }
    m_error = EEXIST;
    return false;
}

bool ExportFile::moveWithoutReplacing(const QString &from, const QString &to, int *error)
{
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    int failure = 0;
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return true;
    failure = errno;
    // File systems without the no-replace rename: a hard link fails on an
    // existing name just as well.
    if (failure == EINVAL || failure == ENOSYS || failure == ENOTSUP) {
        // Once the link exists both names lead to the same file, so the content has its final name
        // before the temporary one goes.
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return true;
        }
        failure = errno;
        // Neither (FAT and the like): look, then rename, leaving only the
        // moment between the two open to a file appearing.
        if (failure == EPERM || failure == ENOTSUP || failure == EOPNOTSUPP) {
            struct stat st { };
            // lstat does not follow links, so even a dangling link counts as a taken name.
            if (::lstat(dst.constData(), &st) == 0) {
                failure = EEXIST;
            } else if (::rename(src.constData(), dst.constData()) == 0) {
                return true;
            } else {
                failure = errno;
            }
        }
    }
    if (error)
        *error = failure;
    return false;
}

QString ExportFile::publish()
{
    if (m_temporary.isEmpty())
        return QString();
    for (int n = 0; n <= kMaxAlternatives; ++n) {
        const QString target = n == 0 ? m_wanted : m_alternative(m_wanted, n);
        int error = 0;
        if (moveWithoutReplacing(m_temporary, target, &error)) {
            // Forgotten before returning, so that the destructor's discard() has nothing to
            // unlink.
            m_temporary.clear();
            return target;
        }
        m_error = error;
        // Only EEXIST moves on to the next number; after any other failure the temporary file is
        // removed below.
        if (error != EEXIST)
            break;
    }
    discard();
    return QString();
}

void ExportFile::discard()
{
    if (m_temporary.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}
