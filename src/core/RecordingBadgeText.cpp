#include "RecordingBadgeText.h"

#include <QFileInfo>

namespace RecordingBadgeText {

QString elapsed(qint64 elapsedMs)
{
    const qint64 seconds = qMax<qint64>(0, elapsedMs) / 1000;
    const qint64 hours = seconds / 3600;
    const auto twoDigits
        = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString minutesAndSeconds
        = twoDigits(seconds / 60 % 60) + QLatin1Char(':') + twoDigits(seconds % 60);
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds
                     : minutesAndSeconds;
}

QString size(qint64 bytes)
{
    bytes = qMax<qint64>(0, bytes);
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char *const kUnits[] = { "KiB", "MiB", "GiB", "TiB" };
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Rounded to one decimal first, so that 1023.96 KiB reads as 1.0 MiB, not 1024.0 KiB.
    while (unit < 3 && qRound64(value * 10.0) >= 1024 * 10) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(kUnits[unit]));
}

QString text(qint64 elapsedMs, qint64 bytes, const QString &filePath)
{
    return QStringLiteral("● %1  %2  %3")
        .arg(elapsed(elapsedMs), size(bytes), QFileInfo(filePath).fileName());
}

} // namespace RecordingBadgeText
