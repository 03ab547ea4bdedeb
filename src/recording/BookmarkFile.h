#pragma once

#include "Bookmark.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The bookmarks of a recording, kept in a file of their own beside its first
// record file ("run.DB" -> "run.DB.marks.json"), so the record files stay as
// the recorder wrote them. JSON:
//   {"format": "vantorviewer-marks", "version": 1,
//    "marks": [{"frame": 120, "number": 4711, "timeMs": 1700000012000, "text": "wreck"}]}
// "frame" is -1 for a mark whose index is not known yet. The file is read as
// untrusted input (size, count and text length bounded) and replaced
// atomically: a reader sees the old file or the new one, never a mix.
class BookmarkFile {
public:
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
    static constexpr int kMaxMarks = 10000;
    static constexpr int kMaxTextLength = 200;

    struct Loaded {
        bool exists = false;
        QString error; // empty when read, or when there is no file
        std::vector<Bookmark> marks;
        bool ok() const { return error.isEmpty(); }
    };

    static QString pathFor(const QString &recordPath);

    static Loaded load(const QString &path);
    // Writes through a temporary file beside `path` and renames it into place.
    static bool save(const QString &path, const std::vector<Bookmark> &marks, QString *error);

    static QByteArray toJson(const std::vector<Bookmark> &marks);
    // Parses a file's bytes; Loaded::error says what is wrong with them.
    static Loaded fromJson(const QByteArray &bytes);
    // A mark's text as stored: trimmed, line breaks made spaces, cut to kMaxTextLength.
    static QString cleanText(const QString &text);
};
