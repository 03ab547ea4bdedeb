#pragma once

#include <QString>

// Judges a settings file before the settings store reads it whole: settings
// files are a few kB of INI text in the settings folder. Anything else (a
// symbolic link, which could lead a later write out of the folder, something
// that is not a plain file, an oversized file, text that is not INI lines)
// is not read, and is kept aside for the user to look at rather than
// overwritten by the next write.
namespace SettingsFileCheck {

inline constexpr qint64 kMaxBytes = 64 * 1024;

// Why the file must not be read; empty when it is missing or usable.
QString problem(const QString &path);

// Renames path (the link itself for a link) to "<path>.damaged", or
// "<path>.damaged.1" and so on when that is taken. Returns the new name,
// empty when the rename failed.
QString setAside(const QString &path);

} // namespace SettingsFileCheck
