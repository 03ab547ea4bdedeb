#pragma once

#include "NavSidecarLine.h"

#include <QString>

// Writes a recording's navigation inputs to sidecar files beside its record
// files: "dive1.DB" gets "dive1.DB.nav", its continuation "dive1_1.DB" gets
// "dive1_1.DB.nav", so each part of a recording carries its own inputs.
//
// Every file is created exclusively: a file of that name, or a link there,
// is left untouched and the open fails. Each line goes to the file in one
// write of its own, without a buffer in the process, so a process killed at
// any moment loses at most the line it was writing, which a reader skips. A
// write that fails (disk full) cuts the file back to its last whole line.
// One thread at a time.
class NavSidecarWriter {
public:
    NavSidecarWriter() = default;
    ~NavSidecarWriter();
    NavSidecarWriter(const NavSidecarWriter &) = delete;
    NavSidecarWriter &operator=(const NavSidecarWriter &) = delete;

    static QString pathFor(const QString &recordPath);

    // Starts the sidecar of `recordPath`, closing any other; false (and the
    // reason in `error`) when the file cannot be created.
    bool open(const QString &recordPath, QString *error = nullptr);
    // Goes on in the sidecar of a continuation record file.
    bool continueWith(const QString &recordPath, QString *error = nullptr)
    {
        return open(recordPath, error);
    }
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // False when the line was not written: no file, an entry that cannot be
    // written (see NavSidecarLine::encode), or a failed write.
    bool write(const NavSidecarLine &entry);
    bool writeNmea(qint64 utcMs, const QString &source, const QByteArray &sentence);
    bool writeMavlink(qint64 utcMs, const QString &source, const uint8_t *frame, int length);

    qint64 linesWritten() const { return m_lines; }
    qint64 failedWrites() const { return m_failed; }

private:
    bool writeAll(const QByteArray &bytes);

    int m_fd = -1;
    QString m_path;
    qint64 m_size = 0;
    qint64 m_lines = 0;
    qint64 m_failed = 0;
};
