/*
 * Turns the text of a clip's ends into frame indexes. parse() looks only at the form of a text and
 * yields a kind and a value; select() then resolves each end against the frames and marks through
 * indexOf(). Failures travel as error texts, and select() stops at the first one, so its indexes
 * count only while ok() holds.
 */
#include "ClipRange.h"

#include <QRegularExpression>

namespace {

// Matters to time ends alone, which round towards the inside of the clip; frame and mark ends
// resolve alike on both sides.
enum class Side { From, Until };

// Time of frame i from the first frame; a clock that steps back counts as 0.
int64_t sinceFirst(const std::vector<TimelineFrame> &frames, std::size_t i)
{
    // The times are unsigned, so they are compared before subtracting: with a first time of 1000,
    // a frame at 900 would otherwise wrap to a huge value.
    const uint64_t first = frames.front().timeMs;
    return frames[i].timeMs > first ? int64_t(frames[i].timeMs - first) : 0;
}

// The index an end names, or an error.
int64_t indexOf(const ClipRange::End &end, Side side, const std::vector<TimelineFrame> &frames,
    const std::vector<Bookmark> &marks, QString *error)
{
    const int64_t count = int64_t(frames.size());
    switch (end.kind) {
    case ClipRange::End::Frame:
        // Only the upper bound is tested: parse() yields no negative index, and a caller that
        // fills in an End itself must keep to that.
        if (end.value >= count) {
            *error = QStringLiteral("%1: the recording's last frame is #%2")
                         .arg(end.text)
                         .arg(count - 1);
            return -1;
        }
        return end.value;
    case ClipRange::End::Mark:
        if (end.value > int64_t(marks.size())) {
            *error = marks.empty()
                ? QStringLiteral("%1: the recording has no bookmarks").arg(end.text)
                : QStringLiteral("%1: the recording has bookmarks 1 to %2")
                      .arg(end.text)
                      .arg(marks.size());
            return -1;
        }
        // mark:1 is element 0. parse() refuses mark:0, which keeps this subscript from going below
        // the start.
        return marks[std::size_t(end.value - 1)].frameIndex;
    case ClipRange::End::Time:
        break;
    }
    if (frames.front().timeMs == 0) {
        *error = QStringLiteral("%1: the recording's frames carry no time; choose frames by "
                                "index (#N) instead")
                     .arg(end.text);
        return -1;
    }
    int64_t found = -1;
    // With frames at 0, 40 and 80 ms, an end of 50 ms gives index 2 as From and index 1 as Until.
    if (side == Side::From) {
        for (std::size_t i = 0; i < frames.size() && found < 0; ++i)
            if (sinceFirst(frames, i) >= end.value)
                found = int64_t(i);
    } else {
        for (std::size_t i = frames.size(); i-- > 0 && found < 0;)
            if (sinceFirst(frames, i) <= end.value)
                found = int64_t(i);
    }
    const int64_t lastTime = sinceFirst(frames, frames.size() - 1);
    // A time past the last frame is refused on both sides, even though the Until search does find
    // a frame: with the last one at 80 ms, 90 is an error.
    if (found < 0 || end.value > lastTime) {
        *error = QStringLiteral("%1: the recording's last frame is at %2")
                     .arg(end.text, ClipRange::timeText(lastTime));
        return -1;
    }
    return found;
}

} // namespace

QString ClipRange::timeText(int64_t ms)
{
    // 3665500 ms splits into 1, 1, 5 and 500, giving "1:01:05.500"; 65500 ms has no hour and gives
    // "1:05.500", its minutes unpadded.
    const int64_t h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, z = ms % 1000;
    const QString rest
        = QStringLiteral("%1.%2").arg(s, 2, 10, QLatin1Char('0')).arg(z, 3, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(rest);
    return QStringLiteral("%1:%2").arg(m).arg(rest);
}

std::optional<ClipRange::End> ClipRange::parse(const QString &text, QString *error)
{
    // The digit limits in these patterns keep the numbers, and the milliseconds computed from
    // them, well within 64 bits.
    static const QRegularExpression frame(QStringLiteral("^#(\\d{1,12})$"));
    static const QRegularExpression mark(QStringLiteral("^mark:(\\d{1,6})$"));
    // [[h:]m:]s[.fff]
    static const QRegularExpression time(
        QStringLiteral("^(?:(?:(\\d{1,4}):)?(\\d{1,4}):)?(\\d{1,6})(?:\\.(\\d{1,3}))?$"));
    const QString t = text.trimmed();
    End end;
    end.text = t;
    if (const auto m = frame.match(t); m.hasMatch()) {
        end.kind = End::Frame;
        end.value = m.captured(1).toLongLong();
        return end;
    }
    if (const auto m = mark.match(t); m.hasMatch()) {
        end.kind = End::Mark;
        end.value = m.captured(1).toLongLong();
        if (end.value >= 1)
            return end;
        *error = QStringLiteral("%1: bookmarks count from 1 (mark:1 is the first)").arg(t);
        return std::nullopt;
    }
    if (const auto m = time.match(t); m.hasMatch()) {
        // With a single colon the outer group takes the minutes, so "1:05" has no hours. Groups
        // that captured nothing convert to 0.
        const bool hasHours = m.hasCaptured(1);
        const bool hasMinutes = m.hasCaptured(2);
        const int64_t hours = m.captured(1).toLongLong();
        const int64_t minutes = m.captured(2).toLongLong();
        const int64_t seconds = m.captured(3).toLongLong();
        // "1:75" is no time; a bare number of seconds may be any size.
        if ((hasMinutes && seconds >= 60) || (hasHours && minutes >= 60)) {
            *error
                = QStringLiteral("%1: minutes and seconds after a colon must be below 60").arg(t);
            return std::nullopt;
        }
        // Padded on the right, as these are decimal places: "5" becomes 500, "05" becomes 050 and
        // no fraction becomes 000. "1:05.5" thus ends as 65 * 1000 + 500 = 65500.
        const QString fraction = m.captured(4).leftJustified(3, QLatin1Char('0'));
        end.kind = End::Time;
        end.value = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction.toLongLong();
        return end;
    }
    *error = QStringLiteral("%1: expected a frame index (#120), a time from the first frame "
                            "(1:05.5) or a bookmark (mark:2)")
                 .arg(t);
    return std::nullopt;
}

ClipRange::Selection ClipRange::select(const std::optional<End> &from,
    const std::optional<End> &until, const std::vector<TimelineFrame> &frames,
    const std::vector<Bookmark> &marks)
{
    Selection s;
    if (frames.empty()) {
        s.error = QStringLiteral("the recording holds no frame");
        return s;
    }
    s.first = from ? indexOf(*from, Side::From, frames, marks, &s.error) : 0;
    if (!s.ok())
        return s;
    s.last = until ? indexOf(*until, Side::Until, frames, marks, &s.error)
                   : int64_t(frames.size()) - 1;
    if (!s.ok())
        return s;
    // Equal indexes make a clip of one frame. Ends that fall between two frames cross: with frames
    // at 0 and 40 ms, from 10 until 20 gives first 1 and last 0.
    if (s.last < s.first)
        s.error = QStringLiteral("the clip would end at frame #%1, before it begins at #%2")
                      .arg(s.last)
                      .arg(s.first);
    return s;
}
