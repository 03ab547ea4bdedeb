#pragma once

#include "Bookmark.h"
#include "RecordTimeline.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Which frames a clip holds. Each end is written as
//   "#120"    a frame index, counted from 0 over the whole recording,
//   "1:05.5"  a time from the first frame ("65.5", "1:05.5", "1:01:05.5";
//             at most millisecond digits),
//   "mark:2"  a bookmark, counted from 1 in frame order.
// Both ends are included: "--from" takes the first frame at or after its
// time, "--until" the last frame at or before it. A text that is no such
// end is a usage error (parse); an end the recording does not hold, or a
// clip that would end before it begins, is a failure of the selection (select).
class ClipRange {
public:
    struct End {
        enum Kind { Frame, Time, Mark };
        Kind kind = Frame;
        int64_t value = 0; // frame index, milliseconds or mark number
        QString text; // as the user wrote it, for messages
    };

    struct Selection {
        int64_t first = 0;
        int64_t last = -1;
        QString error; // empty when the selection holds
        bool ok() const { return error.isEmpty(); }
        int64_t frames() const { return last - first + 1; }
    };

    // Parses one end; on failure `error` says what was expected.
    static std::optional<End> parse(const QString &text, QString *error);

    // The frames between `from` and `until` (either may be absent: the first
    // or the last frame); marks are the recording's placed bookmarks.
    static Selection select(const std::optional<End> &from, const std::optional<End> &until,
        const std::vector<TimelineFrame> &frames, const std::vector<Bookmark> &marks);

    // A frame's time from the first frame as "m:ss.zzz" (or "h:mm:ss.zzz").
    static QString timeText(int64_t ms);
};
