#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSettings;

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

// The application's own name, as organisation and application: its settings
// store (display choices, language, time zone) is then
// ~/.config/vantorviewer/vantorviewer.conf, beside the settings files.
inline constexpr const char *kName = "vantorviewer";
void useOwnName();

// The native stores of earlier versions, as (organisation, application):
// ("YourCompany", "YourApp") held the language, ("nothing", "vantorviewer")
// the display choices.
QList<QPair<QString, QString>> legacyStores();

// Copies into target every key of the legacy stores, once: only while target
// holds no key at all (a first run of this version). The old stores stay.
// Returns the number of keys copied.
int carryOver(QSettings &target, const QList<QPair<QString, QString>> &legacy);

} // namespace SettingsLocation
