/*
 * Cuts a recording into frames by one pass over its records, and reads single frames back. build()
 * fills the list with file and record positions only, and readFrame() later uses such an entry to
 * fetch the data, so it needs a series over the same files in the same order.
 */
#include "RecordIndex.h"

#include "sdk/packageInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

RecordIndex::Result RecordIndex::build(RecordSeries &series, std::vector<RecordFrame> &frames,
    const Progress &progress, const Visitor &visitor, const ZeroVisitor &zeroVisitor)
{
    frames.clear();
    const qint64 total = series.totalRecords();
    auto chunk
        = std::make_unique<uint8_t[]>(std::size_t(kChunkRecords) * RecordSeries::kRecordSize);
    // Starting at 0 makes leading records numbered 0 look like a continuation, so they open no
    // frame.
    uint32_t saved = 0;
    qint64 done = 0;
    for (int file = 0; file < series.fileCount(); ++file) {
        const qint64 records = series.recordCount(file);
        bool fileStart = true;
        bool afterZero = false;
        for (qint64 first = 0; first < records; first += kChunkRecords) {
            // Stopping here or on a read error leaves the frames found so far in the list, the
            // last one perhaps incomplete.
            if (progress && !progress(done, total))
                return Result::Cancelled;
            const qint64 count = std::min(kChunkRecords, records - first);
            if (!series.readRecords(file, first, count, chunk.get()))
                return Result::ReadError;
            for (qint64 i = 0; i < count; ++i) {
                const uint8_t *record = chunk.get() + std::size_t(i) * RecordSeries::kRecordSize;
                uint32_t serial = 0;
                std::memcpy(&serial, record + offsetof(KtForwardSDK::packageInfo, frameSerialNum),
                    sizeof serial);
                // Only a record numbered 0 can be zero-filled: the common case costs one compare.
                if (serial == 0 && RecordSeries::isZeroRecord(record)) {
                    if (zeroVisitor)
                        zeroVisitor(file);
                    afterZero = true;
                    continue;
                }
                // After a file start or a zero-filled record an equal number still opens a new
                // frame: 5, 5, zero-filled, 5 gives two frames numbered 5. While no frame exists
                // yet this does not apply, so leading records numbered 0 stay outside.
                const bool continues
                    = serial == saved && !((fileStart || afterZero) && !frames.empty());
                fileStart = false;
                afterZero = false;
                if (!continues) {
                    frames.push_back(RecordFrame { file, first + i, 0, serial });
                    saved = serial;
                }
                // Reached by the leading records numbered 0; back() on an empty list would be
                // undefined.
                if (frames.empty())
                    continue;
                RecordFrame &frame = frames.back();
                ++frame.records;
                // The count already includes this record, so it is 1 on the first. The reference
                // points into the vector and may dangle after a later push_back, so a visitor must
                // not keep it.
                if (visitor)
                    visitor(record, frame, !continues);
            }
            done += count;
        }
    }
    if (progress)
        progress(done, total);
    return Result::Done;
}

RecordIndex::Result RecordIndex::readFrame(RecordSeries &series, const RecordFrame &frame,
    uint8_t *buffer, qint64 bufferRecords, const Sink &sink)
{
    // With no room in the buffer `done` would not advance and the loop would not end.
    if (bufferRecords <= 0)
        return Result::ReadError;
    for (qint64 done = 0; done < frame.records;) {
        // A frame of 600 records read with a buffer of 256 arrives as 256, 256 and 88.
        const qint64 count = std::min(bufferRecords, frame.records - done);
        if (!series.readRecords(frame.file, frame.firstRecord + done, count, buffer))
            return Result::ReadError;
        if (!sink(buffer, count))
            return Result::Cancelled;
        done += count;
    }
    return Result::Done;
}
