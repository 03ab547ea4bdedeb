#pragma once

#include <QString>

// One output of an export while it is being written. The export writes to a
// hidden temporary file beside the final name, created exclusively (never
// through an existing file or a symbolic link); only a finished export
// publishes it, under the wanted name or, when that is taken, the first free
// one of "name (1).ext", "name (2).ext", ... (or the owner's own numbering)
// chosen at that moment. The
// publishing rename never replaces a file. An export that does not publish
// (failure, cancellation, destruction) leaves nothing behind.
class ExportFile {
public:
    // The n-th name (n >= 1) to try when the wanted one is taken.
    using Alternative = QString (*)(const QString &wantedPath, int n);

    explicit ExportFile(
        const QString &wantedPath, Alternative alternative = &ExportFile::alternative);
    ~ExportFile();
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // Creates the temporary file (empty, mode 0666 less the umask). False when
    // the folder does not exist or is not writable.
    bool create();
    // The file to write to; it keeps the wanted name's extension, so writers
    // that choose their format by extension choose the right one.
    QString temporaryPath() const { return m_temporary; }
    QString wantedPath() const { return m_wanted; }

    // Moves the temporary file to its final name and returns that name; empty
    // (and the temporary file removed) when it cannot be moved.
    QString publish();
    // Removes the temporary file (also done on destruction unless published).
    void discard();
    // Why the last create() or publish() failed, in the system's words
    // ("Permission denied", "No such folder"); empty when it did not fail.
    QString errorText() const { return reasonText(m_error); }
    // The reason for a failed creation in a folder, from its errno: a missing
    // folder is named as such, not as a missing file.
    static QString reasonText(int error);

    // The n-th alternative to a taken name: "/o/run.evd" gives "/o/run (n).evd".
    static QString alternative(const QString &path, int n);
    // Moves `from` to `to` only if `to` does not exist (no file, link or
    // directory of that name), atomically where the file system allows.
    static bool moveWithoutReplacing(const QString &from, const QString &to, int *error = nullptr);

private:
    QString m_wanted;
    QString m_temporary;
    Alternative m_alternative;
    int m_error = 0;
};
