#pragma once

#include "RecordIndex.h"

#include <cstdint>
#include <vector>

// What identifies a frame to a person: its own frame number and the time its
// first packet carries (milliseconds, 0 when the head sends none).
struct TimelineFrame {
    uint32_t number = 0;
    uint64_t timeMs = 0;
};

// The frames of a recording as playback counts them (RecordIndex: index 0 is
// the first frame of the first file, continuation files go on counting), each
// with its number and time, for selecting clips and placing bookmarks.
class RecordTimeline {
public:
    static RecordIndex::Result build(RecordSeries &series, std::vector<RecordFrame> &frames,
        std::vector<TimelineFrame> &timeline, const RecordIndex::Progress &progress = {});
    // The entry for a frame whose first record is `record`.
    static TimelineFrame entry(const uint8_t *record, const RecordFrame &frame);
};
