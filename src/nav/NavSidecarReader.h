#pragma once

#include "NavSidecarLine.h"

#include <QFile>
#include <QString>

// Reads a navigation sidecar (see NavSidecarWriter) line by line, as
// untrusted input: a file that does not begin with the sidecar header is
// not read at all; a line that is too long or not well-formed is skipped and
// counted, and so is a last line without its line end (the line a killed
// writer left unfinished).
class NavSidecarReader {
public:
    // False (and the reason in `error`) when the file cannot be opened or is
    // no navigation sidecar.
    bool open(const QString &path, QString *error = nullptr);
    // The next well-formed line; false at the end of the file.
    bool next(NavSidecarLine &out);

    qint64 skippedLines() const { return m_skipped; }
    // Whether the file ended in an unfinished line.
    bool endedTorn() const { return m_torn; }

private:
    QFile m_file;
    qint64 m_skipped = 0;
    bool m_torn = false;
};
