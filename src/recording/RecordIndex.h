#pragma once

#include "RecordSeries.h"

#include <cstdint>
#include <functional>
#include <vector>

// One frame of a recording: a run of consecutive records of one file whose
// frame numbers are equal.
struct RecordFrame {
    int file = 0;
    qint64 firstRecord = 0; // within its file
    qint64 records = 0;
    uint32_t serial = 0;
};

// Finds the frames of a recording by reading its records in order: a frame
// begins wherever a record's frame number differs from that of the record
// before it. Records before the first non-zero frame number belong to no
// frame; a frame never continues from one file into the next. A zero-filled
// record (RecordSeries::isZeroRecord) belongs to no frame either and ends
// the frame before it, so a crash's zeroed tail or hole makes no frame.
class RecordIndex {
public:
    enum class Result { Done, Cancelled, ReadError };

    // Called for every record that belongs to a frame, with the frame it
    // belongs to (its record count still growing); startsFrame on its first record.
    using Visitor
        = std::function<void(const uint8_t *record, const RecordFrame &frame, bool startsFrame)>;
    // Called between chunks with records read so far and in all; false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // Called for every zero-filled record with the file that holds it.
    using ZeroVisitor = std::function<void(int file)>;

    static Result build(RecordSeries &series, std::vector<RecordFrame> &frames,
        const Progress &progress = {}, const Visitor &visitor = {},
        const ZeroVisitor &zeroVisitor = {});

    // Reads frame `frame` in pieces of at most bufferRecords records into buffer and
    // hands each piece to sink (records, count); a sink returning false stops
    // early (Cancelled). ReadError when a piece cannot be read whole.
    using Sink = std::function<bool(const uint8_t *records, qint64 count)>;
    static Result readFrame(RecordSeries &series, const RecordFrame &frame, uint8_t *buffer,
        qint64 bufferRecords, const Sink &sink);

    // Records read per chunk while indexing.
    static constexpr qint64 kChunkRecords = 256;
};
