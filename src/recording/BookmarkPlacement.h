#pragma once

#include "Bookmark.h"
#include "RecordTimeline.h"

#include <vector>

// Finds the frame each bookmark marks in a recording. A mark stands where its
// frame index says when the frame there has the mark's number and time;
// otherwise (a mark set while recording, or a recording whose frames are
// counted differently now) the first frame with that number and time takes
// it. A mark no frame matches is left out and counted as unplaced. Placed
// marks come sorted by frame; their order numbers ("mark:1", "mark:2", ...)
// count from 1 in that order.
class BookmarkPlacement {
public:
    struct Result {
        std::vector<Bookmark> placed;
        std::vector<Bookmark> unplaced;
    };

    static Result place(
        const std::vector<Bookmark> &marks, const std::vector<TimelineFrame> &frames);
    static bool matches(const Bookmark &mark, const TimelineFrame &frame);
};
