#include "SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    if (!QDir().mkpath(directory) || legacy.absolutePath() == target.absolutePath())
        return copied;
    for (const QString &name : files) {
        const QString from = legacy.filePath(name);
        const QString to = target.filePath(name);
        if (QFile::exists(to) || !QFileInfo(from).isFile())
            continue;
        if (QFile::copy(from, to))
            copied << name;
    }
    return copied;
}

} // namespace SettingsLocation
