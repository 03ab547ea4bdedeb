#pragma once

#include <QString>
#include <QStringList>

// Names of the files that belong to a recording: its continuation files and
// the files made from it. A record file's name ends in ".DB" in any case; a
// name without it is treated as a stem to which the suffix is added.
namespace RecordNaming {

// The path less a final ".DB" (any case); other paths are returned whole.
QString stem(const QString &recordPath);

// The path with a final ".DB" (any case) replaced by `suffix`, or with
// `suffix` appended when it has none: "/r/run.DB" gives "/r/run.mp4",
// "/r/run" gives "/r/run.mp4".
QString withSuffix(const QString &recordPath, const QString &suffix);

// The n-th continuation file (n >= 1) of a recording started at
// `firstPath`: "/r/run.DB" continues in "/r/run_1.DB", "/r/run_2.DB", ...
QString continuationPath(const QString &firstPath, int n);

// `firstPath` followed by every continuation file that exists, in order,
// up to the first one missing.
QStringList existingSeries(const QString &firstPath);

// The n-th numbered name of `path` (n >= 1): "/o/a.mp4" gives "/o/a_n.mp4".
QString numbered(const QString &path, int n);

// `path` if no file of that name exists, else the first free name with
// "_1", "_2", ... put before its extension ("/o/a.mp4" -> "/o/a_1.mp4").
QString firstFreePath(const QString &path);

// Whether two paths name one file (through links too, when both exist): an
// export never opens its own input as its output.
bool isSameFile(const QString &a, const QString &b);

// Regular files in the folder of `firstPath` named like one of its
// continuations ("run_1.DB", "run_7.DB", ...), in the order of their numbers:
// left over from an earlier recording under the same name.
QStringList leftoverContinuations(const QString &firstPath);

// A first path near `firstPath` under which a recording meets nothing of an
// earlier one: neither the file nor any continuation of it exists
// ("/r/run.DB" -> "/r/run-2.DB", "/r/run-3.DB", ...).
QString freeSeriesPath(const QString &firstPath);

} // namespace RecordNaming
