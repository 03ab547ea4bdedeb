#pragma once

#include <QString>

// Whether a path names a record file the tools can read: an existing
// regular file (a link to one counts) that this process may open. A
// directory, FIFO, device or socket is refused before anything opens it
// (opening a FIFO for reading would wait for a writer forever).
namespace RecordFileCheck {

// Empty when the path is a readable regular file; otherwise what it is
// instead, as a short English phrase: "no such file", "is a directory",
// "is not a regular file (a FIFO)", "cannot be read (permission denied)".
QString problem(const QString &path);

} // namespace RecordFileCheck
