/*
 * Turns a setting's integer value into its display name by using it as an index, so the order of
 * each list is the mapping: inserting a name in the middle shifts the names of all values after
 * it. Every lookup goes through nameOf, which also translates at the time of the call.
 */
#include "SettingNames.h"

#include <QCoreApplication>

#include <initializer_list>

namespace SettingNames {

namespace {

// Only the Chinese names are marked for the catalogue; the device's own
// English names find no entry and come back unchanged.
QString nameOf(int value, std::initializer_list<const char *> names, const char *otherwise)
{
    // With four names, 3 gives the last one, while 4 and -1 give the fallback.
    if (value >= 0 && std::size_t(value) < names.size())
        return QCoreApplication::translate("SettingNames", names.begin()[value]);
    return QCoreApplication::translate("SettingNames", otherwise);
}

} // namespace

QString syncMode(int v)
{
    // nameOf passes translate() a variable, from which lupdate cannot collect text; hence the
    // literal is marked here, under the same context that nameOf uses.
    return nameOf(v, { "Inter-Sync", "External-Sync", "One-Sync", "Out-Sync" },
        QT_TRANSLATE_NOOP("SettingNames", "未定义的同步模式"));
}

QString signalMode(int v)
{
    return nameOf(v,
        { "Auto", "CW 30us", "CHIRP 1.6ms", "CHIRP 3.2ms", "CHIRP 6.4ms", "CW 10us", "CHIRP 1.0ms",
            "CHIRP 2.5ms", "CW 5us" },
        QT_TRANSLATE_NOOP("SettingNames", "未知"));
}

QString tvgPreset(int v)
{
    return nameOf(v,
        { QT_TRANSLATE_NOOP("SettingNames", "淡-浅"), QT_TRANSLATE_NOOP("SettingNames", "海-浅"),
            QT_TRANSLATE_NOOP("SettingNames", "淡-中等深"),
            QT_TRANSLATE_NOOP("SettingNames", "海-中等深"),
            QT_TRANSLATE_NOOP("SettingNames", "淡-深"), QT_TRANSLATE_NOOP("SettingNames", "海-深"),
            QT_TRANSLATE_NOOP("SettingNames", "固定C=15"),
            QT_TRANSLATE_NOOP("SettingNames", "固定C=30") },
        QT_TRANSLATE_NOOP("SettingNames", "未知"));
}

QString dataSource(int v)
{
    return nameOf(v, { "Beam", "Demodulation", "Uncompressed", "PNG", "JPG" },
        QT_TRANSLATE_NOOP("SettingNames", "未定义的图像类型"));
}

QString windowFunction(int v)
{
    return nameOf(v,
        { "Rectangle", "Chebyshev 30dB", "Chebyshev 50dB", "Chebyshev 80dB", "Hamming" },
        QT_TRANSLATE_NOOP("SettingNames", "未知"));
}

} // namespace SettingNames
