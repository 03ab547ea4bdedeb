/*
 * Turns the records of a recording into whole frames. open() checks the files and keeps the first
 * header; read() then opens the files anew from the list that open() stored, so open() has to come
 * first. Records are read in chunks and pushed through a frame assembler, and each completed frame
 * goes to the sink. The buffer handed to the sink is reused for the next frame, so a sink that
 * needs the data later must copy it.
 */
#include "RecordFrameReader.h"

#include "RecordSeries.h"
#include "datapath/FrameAssembler.h"

#include <QDebug>
#include <QFileInfo>

#include <cstring>
#include <memory>
#include <vector>

using namespace KtForwardSDK;

namespace {
constexpr qint64 kChunkRecords = 64;
}

qint64 RecordFrameReader::totalBytes(const QStringList &inputs)
{
    // Sums sizes on disk, so a torn last record is included, and a file that does not exist adds
    // 0.
    qint64 total = 0;
    for (const QString &input : inputs)
        total += QFileInfo(input).size();
    return total;
}

RecordFrameReader::Status RecordFrameReader::open(const QStringList &inputs)
{
    m_inputs = inputs;
    m_failedPath.clear();
    RecordSeries series;
    if (!series.open(inputs, &m_failedPath))
        return Status::OpenInput;
    if (series.totalRecords() == 0) {
        // value(0) yields an empty string for an empty list, where at(0) would be out of range.
        m_failedPath = inputs.value(0);
        return Status::Empty;
    }
    std::vector<uint8_t> record(RecordSeries::kRecordSize);
    if (!series.readRecords(0, 0, 1, record.data())) {
        m_failedPath = series.fileName(0);
        return Status::ReadInput;
    }
    std::memcpy(&m_first, record.data(), sizeof m_first);
    return Status::Done;
}

RecordFrameReader::Status RecordFrameReader::read(
    const FrameSink &sink, const Progress &progress, const std::atomic_bool *running)
{
    RecordSeries series;
    if (!series.open(m_inputs, &m_failedPath))
        return Status::OpenInput;
    // The assembler's buffers are calloc'd: pages are touched only as far as
    // frames reach. The copy handed to the sink grows to the largest frame seen.
    auto assembler = std::make_unique<FrameAssembler>();
    if (!assembler->isValid())
        return Status::ReadInput;
    std::vector<uint8_t> chunk(std::size_t(kChunkRecords) * RecordSeries::kRecordSize);
    std::vector<uint8_t> frame;
    qint64 bytesBefore = 0;
    qint64 frames = 0;
    m_rejected = 0;
    for (int f = 0; f < series.fileCount(); ++f) {
        // Drops the unfinished frame of the file before, so its packets cannot join those of this
        // file.
        assembler->reset();
        const qint64 records = series.recordCount(f);
        for (qint64 r = 0; r < records; r += kChunkRecords) {
            // The last chunk may be short: 150 records are read as 64, 64 and 22.
            const qint64 n = std::min(kChunkRecords, records - r);
            if (!series.readRecords(f, r, n, chunk.data())) {
                m_failedPath = series.fileName(f);
                return Status::ReadInput;
            }
            for (qint64 i = 0; i < n; ++i) {
                const uint8_t *record = chunk.data() + i * RecordSeries::kRecordSize;
                // A zero-filled record (a crash's tail or hole) is no packet.
                if (RecordSeries::isZeroRecord(record))
                    continue;
                const int pushed = assembler->pushPacket(record, RecordSeries::kRecordSize);
                if (pushed == FrameAssembler::Rejected) {
                    // Only the first rejected packet of a read is logged; the others are just
                    // counted.
                    if (m_rejected++ == 0)
                        qWarning() << "数据位宽错误，什么也不做，正常情况不会进入这个判断";
                }
                // One packet can make more than one frame ready, so after the frame pushPacket()
                // reported, the loop goes on while completePendingFrame() reports another.
                for (bool complete = pushed == FrameAssembler::FrameCompleted; complete;
                     complete = assembler->completePendingFrame()) {
                    if (running && !running->load())
                        return Status::Stopped;
                    const std::size_t size = assembler->completedFrameSize();
                    // The buffer grows but does not shrink, so it may be longer than the frame;
                    // `taken` tells the sink how many bytes are valid.
                    if (frame.size() < size)
                        frame.resize(size);
                    packageInfo h {};
                    const std::size_t taken = assembler->takeFrame(h, frame.data());
                    if (!sink(h, frame.data(), taken))
                        return Status::Stopped;
                    ++frames;
                    // Counts by position in the files, so skipped zero-filled records are
                    // included: with r = 64 and i = 5 in the first file, 70 records' bytes are
                    // reported.
                    if (progress)
                        progress(bytesBefore + (r + i + 1) * RecordSeries::kRecordSize, frames);
                }
            }
        }
        bytesBefore += records * RecordSeries::kRecordSize;
    }
    return Status::Done;
}
