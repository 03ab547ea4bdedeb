/*
 * Builds the frame timeline during the indexing pass itself, adding an entry from each record that
 * starts a frame, so the files need no second read.
 */
#include "RecordTimeline.h"

#include "sdk/packageInfo.h"

#include <cstddef>
#include <cstring>

RecordIndex::Result RecordTimeline::build(RecordSeries &series, std::vector<RecordFrame> &frames,
    std::vector<TimelineFrame> &timeline, const RecordIndex::Progress &progress)
{
    timeline.clear();
    return RecordIndex::build(series, frames, progress,
        [&timeline](const uint8_t *record, const RecordFrame &frame, bool startsFrame) {
            if (startsFrame)
                timeline.push_back(entry(record, frame));
        });
}

TimelineFrame RecordTimeline::entry(const uint8_t *record, const RecordFrame &frame)
{
    uint64_t time = 0;
    // Copied bytewise because a record pointer carries no alignment guarantee for a 64-bit read.
    std::memcpy(&time, record + offsetof(KtForwardSDK::packageInfo, utcTime), sizeof time);
    return TimelineFrame { frame.serial, time };
}
