#pragma once

#include "Bookmark.h"
#include "TargetPin.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

// The bookmarks of a recording, kept in a file of their own beside its first
// record file ("run.DB" -> "run.DB.marks.json"), so the record files stay as
// the recorder wrote them. JSON:
//   {"format": "vantorviewer-marks", "version": 1,
//    "marks": [{"frame": 120, "number": 4711, "timeMs": 1700000012000, "text": "wreck"}],
//    "pins": [{"number": 1, "latitude": 30.1, "longitude": 122.2, "timeMs": 1700000012000,
//              "text": "buoy"}]}
// "frame" is -1 for a mark whose index is not known yet. "pins" (places in
// the world dropped on the fan) is written only when there are some; files
// without it are read as having none. The file is read as untrusted input
// (size, count and text length bounded; a pin that is not a place on the
// earth is dropped and counted) and replaced atomically: a reader sees the
// old file or the new one, never a mix.
class BookmarkFile {
public:
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxMarks = 10000;
    static constexpr int kMaxTextLength = 200;
    static constexpr int kMaxPins = 10000;

    struct Loaded {
        bool exists = false;
        QString error; // empty when read, or when there is no file
        std::vector<Bookmark> marks;
        std::vector<TargetPin> pins;
        int pinsDropped = 0; // entries of "pins" that were not pins
        bool ok() const { return error.isEmpty(); }
    };

    // What add() did: the marks now in the file (the new one among them), or
    // why it was not added; `damaged` when the file on disk cannot be read
    // as a bookmark file, which is then left as it is.
    struct Added {
        bool ok = false;
        bool damaged = false;
        QString error;
        std::vector<Bookmark> marks;
        std::vector<TargetPin> pins;
    };

    static QString pathFor(const QString &recordPath);

    static Loaded load(const QString &path);
    // Writes through a temporary file beside `path` and renames it into place.
    static bool save(const QString &path, const std::vector<Bookmark> &marks, QString *error,
        const std::vector<TargetPin> &pins = {});
    // Adds one mark to the file as it is on disk at this moment, so that marks
    // another viewer (or an editor) put there meanwhile stay. The file is
    // read, the mark appended and the result renamed into place only if the
    // file was not replaced or changed since it was read; otherwise it is read
    // again. `settle`, when given, may rewrite the marks read (a player puts
    // the frame index it found on marks set while recording) before the new
    // one is appended.
    static Added add(const QString &path, const Bookmark &mark,
        const std::function<void(std::vector<Bookmark> &)> &settle = {});
    // Puts `pins` in place of the file's pins, with the same care as add():
    // the bookmarks on disk at this moment stay as they are.
    static Added setPins(const QString &path, const std::vector<TargetPin> &pins);

    static QByteArray toJson(
        const std::vector<Bookmark> &marks, const std::vector<TargetPin> &pins = {});
    // Parses a file's bytes; Loaded::error says what is wrong with them.
    static Loaded fromJson(const QByteArray &bytes);
    // A mark's text as stored: trimmed, line breaks made spaces, cut to kMaxTextLength.
    static QString cleanText(const QString &text);

private:
    // Reads the file, lets `change` edit what it holds (an error text refuses
    // the change) and renames the result into place unless the file changed
    // meanwhile, in which case it starts again.
    static Added rewrite(const QString &path,
        const std::function<QString(std::vector<Bookmark> &, std::vector<TargetPin> &)> &change);
};
