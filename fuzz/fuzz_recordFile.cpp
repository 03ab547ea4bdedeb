// Record files into the record reader: indexing, the statistics of the
// inspector and feeding every frame in pieces. Input: byte 0 splits the
// rest into one to four files; each 160 bytes of a file become the first 160
// bytes of a 5800-byte record (frame and packet numbers, work cycle and frame
// time all lie there), and a shorter tail becomes a partial record.
#include "FuzzInput.h"
#include "recording/RecordIndex.h"
#include "recording/RecordSeries.h"
#include "recording/RecordStatistics.h"

#include <QBuffer>
#include <QByteArray>

#include <memory>
#include <vector>

namespace {

constexpr std::size_t kChunk = 160;

QByteArray expand(const uint8_t *data, std::size_t size)
{
    QByteArray file;
    for (std::size_t at = 0; at < size; at += kChunk) {
        const std::size_t n = std::min(kChunk, size - at);
        QByteArray record(RecordSeries::kRecordSize, '\0');
        std::memcpy(record.data(), data + at, n);
        // A short tail stays short: a file that is not a whole number of records.
        file += n == kChunk ? record : record.left(qsizetype(n));
    }
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int files = 1 + data[0] % 4;
    const std::size_t body = size - 1;
    RecordSeries series;
    for (int f = 0; f < files; ++f) {
        const std::size_t from = body * std::size_t(f) / std::size_t(files);
        const std::size_t to = body * std::size_t(f + 1) / std::size_t(files);
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(expand(data + 1 + from, to - from));
        buffer->open(QIODevice::ReadOnly);
        series.addDevice(std::move(buffer), QString::number(f));
    }

    RecordStatistics stats(series);
    std::vector<RecordFrame> frames;
    const auto result = RecordIndex::build(
        series, frames, [](qint64 done, qint64 total) { return done <= total; },
        [&stats](const uint8_t *r, const RecordFrame &f, bool s) { stats.add(r, f, s); });
    stats.finish();
    FUZZ_CHECK(result == RecordIndex::Result::Done);
    FUZZ_CHECK(stats.total().frames == qint64(frames.size()));

    // A small buffer makes every frame of more than three records go in pieces.
    constexpr qint64 kPiece = 3;
    std::vector<uint8_t> buffer(std::size_t(kPiece) * RecordSeries::kRecordSize);
    qint64 fed = 0;
    for (const RecordFrame &frame : frames) {
        FUZZ_CHECK(frame.records > 0);
        FUZZ_CHECK(frame.firstRecord + frame.records <= series.recordCount(frame.file));
        const auto r = RecordIndex::readFrame(
            series, frame, buffer.data(), kPiece, [&fed](const uint8_t *, qint64 count) {
                fed += count;
                return true;
            });
        FUZZ_CHECK(r == RecordIndex::Result::Done);
    }
    FUZZ_CHECK(fed <= series.totalRecords());
    // Reads outside a file are refused, never performed.
    FUZZ_CHECK(!series.readRecords(0, series.recordCount(0), 1, buffer.data()));
    FUZZ_CHECK(!series.readRecords(files, 0, 1, buffer.data()));
    return 0;
}
