/*
 * Formats a recording's badge from plain numbers and holds no state. The text function builds the
 * line from the other helpers: elapsed serves both the running time and the time left, size both
 * the bytes written and the free space, and a -1 from secondsLeft drops the time left.
 */
#include "RecordingBadgeText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace RecordingBadgeText {

QString elapsed(qint64 elapsedMs)
{
    // Fractions of a second are cut off, so 3,905,999 ms counts as 3905 s and reads "1:05:05".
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
    // The loop below stops at index 3, the last unit, so larger sizes stay in TiB, such as "2048.0
    // TiB".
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

qint64 secondsLeft(qint64 freeBytes, double bytesPerSecond)
{
    // A zero or NaN rate would give a quotient that has no valid qint64 value.
    if (freeBytes < 0 || !std::isfinite(bytesPerSecond) || bytesPerSecond <= 0.0)
        return -1;
    return qint64(std::floor(double(freeBytes) / bytesPerSecond));
}

bool isLow(qint64 secondsLeft)
{
    // The -1 for unknown does not count as low; 599 does, 600 does not.
    return secondsLeft >= 0 && secondsLeft < kLowSecondsLeft;
}

QString text(qint64 elapsedMs, qint64 totalBytes, const QString &filePath, qint64 freeBytes,
    double bytesPerSecond)
{
    // All three values go into one arg call, so a "%1" inside the file name stays as it is.
    QString line = QStringLiteral("● %1  %2  %3")
                       .arg(elapsed(elapsedMs), size(totalBytes), QFileInfo(filePath).fileName());
    if (freeBytes < 0)
        return line;
    const qint64 left = secondsLeft(freeBytes, bytesPerSecond);
    line += QStringLiteral("  ");
    if (left < 0)
        return line
            + QCoreApplication::translate("RecordingBadgeText", "剩余 %1").arg(size(freeBytes));
    return line
        + QCoreApplication::translate("RecordingBadgeText", "剩余 %1，可录 %2")
              .arg(size(freeBytes), elapsed(left * 1000));
}

} // namespace RecordingBadgeText
