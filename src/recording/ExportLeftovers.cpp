/*
 * Finds abandoned export files and staging folders in one folder and deletes them, reporting what
 * went and what could not. clean() opens the folder once and makes its checks and deletions
 * relative to that descriptor, so they stay in the same directory even if its path is renamed
 * meanwhile. Each entry passes a name test, then owner, type and age; a staging folder must also
 * have its whole content pass before the first file in it is deleted. Entries that fail a check
 * are skipped without being reported.
 */
#include "ExportLeftovers.h"

#include "ExportFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ExportFile: "." + base name + ".partial-" + 8 letters or digits + the extension.
const QRegularExpression kTemporaryOutput(
    QStringLiteral("^\\..*\\.partial-[A-Za-z0-9]{8}(\\.[^./]*)?$"));
// QTemporaryDir's "XXXXXX": six letters or digits.
const QRegularExpression kStagingFolder(QStringLiteral("^\\.clip-[A-Za-z0-9]{6}$"));

// closedir also closes the descriptor given to fdopendir, so a listed descriptor must not be
// closed again.
struct DirCloser {
    void operator()(DIR *d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The names in the folder open as `fd` (the descriptor passes to the handle).
QStringList namesIn(int fd)
{
    QStringList names;
    DirHandle dir(::fdopendir(fd));
    // A failed fdopendir has not taken the descriptor over, so it is closed by hand here.
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent *entry = ::readdir(dir.get())) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    return names;
}

// The limit itself is still too young: at time 10000 with a minimum age of 3600, `before` is 6400,
// so a change at 6399 qualifies and one at 6400 does not.
bool oldEnough(const struct stat &st, time_t before)
{
    return st.st_mtim.tv_sec < before;
}

} // namespace

bool ExportLeftovers::isTemporaryOutputName(const QString &name)
{
    return kTemporaryOutput.match(name).hasMatch();
}

bool ExportLeftovers::isStagingFolderName(const QString &name)
{
    return kStagingFolder.match(name).hasMatch();
}

ExportLeftovers::Result ExportLeftovers::clean(const QString &folder, qint64 minAgeSeconds)
{
    Result result;
    const int dirFd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        result.error = ExportFile::reasonText(errno);
        return result;
    }
    const time_t before = ::time(nullptr) - time_t(minAgeSeconds);
    const uid_t me = ::geteuid();
    // Only builds the paths for the report; the deletions go through the descriptors.
    const QDir dir(folder);
    const auto fail = [&result](const QString &path) {
        result.failed << QStringLiteral("%1 (%2)").arg(path, ExportFile::reasonText(errno));
    };
    // A second descriptor for the listing: fdopendir takes its descriptor over.
    const QStringList names = namesIn(::dup(dirFd));
    for (const QString &name : names) {
        const bool output = isTemporaryOutputName(name);
        if (!output && !isStagingFolderName(name))
            continue;
        const QByteArray entry = QFile::encodeName(name);
        struct stat st { };
        if (::fstatat(dirFd, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me)
            continue;
        if (output) {
            if (!S_ISREG(st.st_mode) || !oldEnough(st, before))
                continue;
            if (::unlinkat(dirFd, entry.constData(), 0) == 0)
                result.removed << dir.filePath(name);
            else
                fail(dir.filePath(name));
            continue;
        }
        if (!S_ISDIR(st.st_mode) || !oldEnough(st, before))
            continue;
        // O_NOFOLLOW: the folder itself, not what a link swapped in meanwhile points to.
        const int stagingFd
            = ::openat(dirFd, entry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (stagingFd < 0)
            continue;
        // Stays true for an empty folder, which then goes straight to the removal of the folder
        // itself.
        bool ours = true;
        const QStringList inside = namesIn(::dup(stagingFd));
        for (const QString &file : inside) {
            struct stat fileSt { };
            ours = ::fstatat(
                       stagingFd, QFile::encodeName(file).constData(), &fileSt, AT_SYMLINK_NOFOLLOW)
                    == 0
                && S_ISREG(fileSt.st_mode) && fileSt.st_uid == me && oldEnough(fileSt, before);
            // One entry that does not qualify keeps the whole folder, which is why checking and
            // deleting are separate passes.
            if (!ours)
                break;
        }
        bool removedAll = ours;
        for (const QString &file : ours ? inside : QStringList()) {
            if (::unlinkat(stagingFd, QFile::encodeName(file).constData(), 0) != 0) {
                fail(dir.filePath(name + QLatin1Char('/') + file));
                // The other files are still tried, but the folder stays. Deleting any of them
                // renews the folder's modification time, so a later clean() passes it over until
                // it has aged again.
                removedAll = false;
            }
        }
        ::close(stagingFd);
        if (!removedAll)
            continue;
        // AT_REMOVEDIR removes only an empty directory, so a file that appeared after the listing
        // makes this fail instead of being lost.
        if (::unlinkat(dirFd, entry.constData(), AT_REMOVEDIR) == 0)
            result.removed << dir.filePath(name);
        else
            fail(dir.filePath(name));
    }
    ::close(dirFd);
    return result;
}
