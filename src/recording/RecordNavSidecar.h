#pragma once

#include "nav/NavSidecarLine.h"
#include "nav/NavSidecarWriter.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

// The navigation inputs of a recording, kept beside the record file being
// written: "NAME.DB.nav" while "NAME.DB" is written, "NAME_1.DB.nav" from the
// roll-over to "NAME_1.DB" on. A piece's sidecar is created at its first
// input, so a recording without navigation leaves none. A sidecar name that
// is taken (a file or a link left by anyone else) is left alone: that piece
// keeps no navigation. A failed write costs that input only, never the
// record. The recorder's thread only.
class RecordNavSidecar {
    Q_DECLARE_TR_FUNCTIONS(RecordNavSidecar)
public:
    // A new recording, whose first record file is `recordPath`: the counts start at 0.
    void startRecording(const QString &recordPath);
    // Inputs from now on belong to the record file `recordPath`.
    void startPiece(const QString &recordPath);
    // Writes the lines to the current piece's sidecar; the texts of the
    // problems the user is to hear of (a taken name or a sidecar that cannot
    // be created, once per piece; the first failed write of the recording).
    QStringList write(const QVector<NavSidecarLine> &lines);
    // Closes the sidecar and forgets the piece; the counts stay until the next recording.
    void close();

    // Of the current or last recording.
    qint64 linesWritten() const { return m_written; }
    qint64 failedWrites() const { return m_failed; }

private:
    NavSidecarWriter m_writer;
    QString m_recordPath;
    // The current piece's sidecar was tried (created, or refused).
    bool m_tried = false;
    bool m_failureTold = false;
    qint64 m_written = 0;
    qint64 m_failed = 0;
};
