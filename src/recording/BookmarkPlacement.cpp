/*
 * Pairs stored bookmarks with timeline frames by number and time together, trying each mark's own
 * index before searching from the start.
 */
#include "BookmarkPlacement.h"

#include <algorithm>

bool BookmarkPlacement::matches(const Bookmark &mark, const TimelineFrame &frame)
{
    return mark.frameNumber == frame.number && mark.timeMs == frame.timeMs;
}

BookmarkPlacement::Result BookmarkPlacement::place(
    const std::vector<Bookmark> &marks, const std::vector<TimelineFrame> &frames)
{
    Result result;
    for (Bookmark mark : marks) {
        // The bounds are tested before the subscript, so an index of -1 or one past the end goes
        // to the search instead.
        const bool indexFits = mark.frameIndex >= 0 && mark.frameIndex < int64_t(frames.size())
            && matches(mark, frames[std::size_t(mark.frameIndex)]);
        if (!indexFits) {
            const auto found = std::find_if(frames.begin(), frames.end(),
                [&mark](const TimelineFrame &f) { return matches(mark, f); });
            if (found == frames.end()) {
                result.unplaced.push_back(mark);
                continue;
            }
            mark.frameIndex = found - frames.begin();
        }
        result.placed.push_back(mark);
    }
    // Stable, so marks on the same frame keep the order they had in the input.
    std::stable_sort(result.placed.begin(), result.placed.end(),
        [](const Bookmark &a, const Bookmark &b) { return a.frameIndex < b.frameIndex; });
    return result;
}
