#pragma once

// The names under which the setting reports show a chosen value; a value
// outside the list gets the list's fallback text.

#include <QString>

namespace SettingNames {

QString syncMode(int value);
QString signalMode(int value);
QString tvgPreset(int value);
QString dataSource(int value);
QString windowFunction(int value);

} // namespace SettingNames
