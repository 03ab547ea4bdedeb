#pragma once

#include <QString>
#include <QtGlobal>

// The recording badge: how long the recording runs, how large it has grown
// over all its files, which file is written now, and how long the free space
// on its disk lasts at the current rate, in one line such as
// "● 01:23  12.3 MiB  run_1.DB  剩余 3.2 GiB，可录 1:05:00".
namespace RecordingBadgeText {

// Below this the badge turns amber: time to change the medium.
constexpr qint64 kLowSecondsLeft = 600;

// "mm:ss" under an hour, "h:mm:ss" from then on; negative reads as 0.
QString elapsed(qint64 elapsedMs);
// Bytes in binary units with one decimal ("512 B", "1.5 KiB", "12.3 MiB", "1.2 GiB").
QString size(qint64 bytes);
// Seconds until freeBytes are used up at bytesPerSecond; -1 when the free
// space is unknown (negative) or nothing is being written.
qint64 secondsLeft(qint64 freeBytes, double bytesPerSecond);
// Whether secondsLeft calls for a new medium soon.
bool isLow(qint64 secondsLeft);
// The whole line. The file is named without its folder; the free space is
// left out when unknown (negative), the time left when nothing is written.
QString text(qint64 elapsedMs, qint64 totalBytes, const QString &filePath, qint64 freeBytes,
    double bytesPerSecond);

} // namespace RecordingBadgeText
