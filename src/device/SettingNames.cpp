#include "SettingNames.h"

#include <initializer_list>

namespace SettingNames {

namespace {
QString nameOf(int value, std::initializer_list<const char *> names, const char *otherwise)
{
    if (value >= 0 && std::size_t(value) < names.size())
        return QString::fromUtf8(names.begin()[value]);
    return QString::fromUtf8(otherwise);
}

} // namespace

QString syncMode(int v)
{
    return nameOf(v, { "Inter-Sync", "External-Sync", "One-Sync", "Out-Sync" }, "未定义的同步模式");
}

QString signalMode(int v)
{
    return nameOf(v,
        { "Auto", "CW 30us", "CHIRP 1.6ms", "CHIRP 3.2ms", "CHIRP 6.4ms", "CW 10us", "CHIRP 1.0ms",
            "CHIRP 2.5ms", "CW 5us" },
        "未知");
}

QString tvgPreset(int v)
{
    return nameOf(v,
        { "淡-浅", "海-浅", "淡-中等深", "海-中等深", "淡-深", "海-深", "固定C=15", "固定C=30" },
        "未知");
}

QString dataSource(int v)
{
    return nameOf(v, { "Beam", "Demodulation", "Uncompressed", "PNG", "JPG" }, "未定义的图像类型");
}

QString windowFunction(int v)
{
    return nameOf(v,
        { "Rectangle", "Chebyshev 30dB", "Chebyshev 50dB", "Chebyshev 80dB", "Hamming" }, "未知");
}

} // namespace SettingNames
