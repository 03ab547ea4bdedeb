#pragma once

#include <QString>
#include <QStringList>

// Where an installed viewer keeps its files: the settings files in the
// user's config folder (started from a menu, the working directory is the
// home folder or "/"), recordings in a folder of their own under Documents.
namespace SettingsLocation {

// "$XDG_CONFIG_HOME/vantorviewer" (~/.config/vantorviewer).
QString configDirectory();
// "<XDG documents folder>/Vantorviewer" (~/Documents/Vantorviewer).
QString recordingsDirectory();

// Makes directory and copies into it each of files that it lacks and
// legacyDirectory holds (the working-directory files of earlier runs, read
// once). The originals stay. Returns the names copied.
QStringList migrate(
    const QString &legacyDirectory, const QString &directory, const QStringList &files);

} // namespace SettingsLocation
