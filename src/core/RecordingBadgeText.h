#pragma once

#include <QString>
#include <QtGlobal>

// The recording badge: how long the recording runs, how large its current
// file has grown and which file that is, in one line such as
// "● 01:23  12.3 MiB  run_1.DB".
namespace RecordingBadgeText {

// "mm:ss" under an hour, "h:mm:ss" from then on; negative reads as 0.
QString elapsed(qint64 elapsedMs);
// Bytes in binary units with one decimal ("512 B", "1.5 KiB", "12.3 MiB", "1.2 GiB").
QString size(qint64 bytes);
// The whole line; the file is named without its folder.
QString text(qint64 elapsedMs, qint64 bytes, const QString &filePath);

} // namespace RecordingBadgeText
