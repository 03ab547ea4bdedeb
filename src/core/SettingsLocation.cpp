/*
 * Works out the folders for settings and recordings, and copies earlier files and stored keys to
 * their new place. Both copy routines give way to what is already there, so running them again
 * does not overwrite newer values. A QSettings made without arguments finds its store by the names
 * useOwnName sets, so that call has to come first.
 */
#include "SettingsLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace SettingsLocation {

QString configDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vantorviewer"));
}

QString recordingsDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Vantorviewer"));
}

QStringList migrate(
    const QString &legacyDirectory, const QString &directory, const QStringList &files)
{
    QStringList copied;
    const QDir legacy(legacyDirectory);
    const QDir target(directory);
    // When both paths are one folder there is nothing to copy; when the target cannot be made, the
    // empty list looks the same to the caller.
    if (!QDir().mkpath(directory) || legacy.absolutePath() == target.absolutePath())
        return copied;
    for (const QString &name : files) {
        const QString from = legacy.filePath(name);
        const QString to = target.filePath(name);
        // A file already in the target wins, so changes made since an earlier copy survive.
        if (QFile::exists(to) || !QFileInfo(from).isFile())
            continue;
        if (QFile::copy(from, to))
            copied << name;
    }
    return copied;
}

void useOwnName()
{
    QCoreApplication::setOrganizationName(QLatin1String(kName));
    QCoreApplication::setApplicationName(QLatin1String(kName));
}

QList<QPair<QString, QString>> legacyStores()
{
    return { { QStringLiteral("YourCompany"), QStringLiteral("YourApp") },
        { QStringLiteral("nothing"), QLatin1String(kName) } };
}

int carryOver(QSettings &target, const QList<QPair<QString, QString>> &legacy)
{
    // One key is enough to stop the carry-over, so a key removed later is not brought back while
    // others remain.
    if (!target.allKeys().isEmpty())
        return 0;
    int copied = 0;
    for (const auto &[organisation, application] : legacy) {
        const QSettings old(organisation, application);
        // The same file as target (a test's own names) is nothing to copy.
        if (old.fileName() == target.fileName())
            continue;
        for (const QString &key : old.allKeys()) {
            // Where two legacy stores hold the same key, the one earlier in the list wins.
            if (target.contains(key))
                continue;
            target.setValue(key, old.value(key));
            ++copied;
        }
    }
    target.sync();
    return copied;
}

} // namespace SettingsLocation
