/*
 * Gathers the figures of one frame at a time and adds them to its file's summary and to the total
 * when the frame closes. A frame closes when the next one starts or when finish() is called, so
 * without finish() the last frame is absent from the counts. Record and trailing-byte counts come
 * from the series at construction instead.
 */
#include "RecordStatistics.h"

#include "sdk/packageInfo.h"

#include <cmath>
#include <cstring>

double RecordStatistics::Summary::durationSeconds() const
{
    // Times of 1000 and 3500 ms give 2.5; a last time before the first gives 0, as the unsigned
    // difference would wrap.
    if (frames < 2 || lastTimeMs < firstTimeMs)
        return 0.0;
    return double(lastTimeMs - firstTimeMs) / 1000.0;
}

RecordStatistics::RecordStatistics(const RecordSeries &series)
    : m_files(std::size_t(series.fileCount()))
    , m_lastInFile(std::size_t(series.fileCount()))
    , m_seen(65536, 0)
{
    for (int i = 0; i < series.fileCount(); ++i) {
        m_files[std::size_t(i)].name = series.fileName(i);
        m_files[std::size_t(i)].records = series.recordCount(i);
        m_files[std::size_t(i)].trailingBytes = series.trailingBytes(i);
        m_total.records += series.recordCount(i);
        m_total.trailingBytes += series.trailingBytes(i);
    }
    m_total.name = series.fileCount() > 0 ? series.fileName(0) : QString();
}

void RecordStatistics::add(const uint8_t *record, const RecordFrame &frame, bool startsFrame)
{
    KtForwardSDK::packageInfo h;
    std::memcpy(&h, record, sizeof h);
    if (startsFrame) {
        // The previous frame must be counted and its packet marks cleared before m_frame is
        // overwritten.
        closeFrame();
        m_open = true;
        m_frame = Frame {};
        m_frame.file = frame.file;
        m_frame.serial = frame.serial;
        m_frame.kind = h.packType;
        m_frame.sampleCode = h.dataWidth;
        m_frame.beams = h.numPerRow;
        m_frame.samples = int(std::min<uint32_t>(h.dataHeight, 0x7fffffff));
        m_frame.timeMs = h.utcTime;
        m_frame.workCycle = h.workCycle;
        m_frame.packetsExpected = h.packNumPerFrame;
    }
    // A duplicate packet counts once.
    if (!m_seen[h.packSerialNum]) {
        m_seen[h.packSerialNum] = 1;
        m_seenList.push_back(h.packSerialNum);
        // Numbers at or past the expected count are marked but not counted, so packetsSeen cannot
        // exceed packetsExpected.
        if (h.packSerialNum < m_frame.packetsExpected)
            ++m_frame.packetsSeen;
    }
}

void RecordStatistics::addZeroRecord(int file)
{
    if (file >= 0 && std::size_t(file) < m_files.size())
        ++m_files[std::size_t(file)].zeroRecords;
    ++m_total.zeroRecords;
}

void RecordStatistics::finish()
{
    closeFrame();
}

void RecordStatistics::closeFrame()
{
    if (!m_open)
        return;
    m_open = false;
    // Resets just the entries this frame touched rather than the whole 65536-entry table.
    for (uint16_t s : m_seenList)
        m_seen[s] = 0;
    m_seenList.clear();
    if (m_frame.file >= 0 && std::size_t(m_frame.file) < m_files.size())
        count(m_files[std::size_t(m_frame.file)], m_lastInFile[std::size_t(m_frame.file)], m_frame);
    // The total has its own previous frame, so a gap between two files shows here and in neither
    // file.
    count(m_total, m_lastInTotal, m_frame);
}

void RecordStatistics::count(Summary &s, Last &last, const Frame &f)
{
    if (s.frames == 0)
        s.firstTimeMs = f.timeMs;
    s.lastTimeMs = f.timeMs;
    ++s.frames;
    ++s.kinds[f.kind];
    ++s.sampleCodes[f.sampleCode];
    ++s.shapes[{ f.beams, f.samples }];
    if (f.packetsSeen < f.packetsExpected) {
        ++s.framesMissingPackets;
        s.packetsMissing += f.packetsExpected - f.packetsSeen;
    }
    if (last.any) {
        // From 10 to 13 is one gap with 2 numbers skipped. Repeated or lower numbers are no gap,
        // and UINT32_MAX is excluded because adding 1 would wrap to 0.
        if (f.serial > last.serial + 1 && last.serial != UINT32_MAX) {
            ++s.frameNumberGaps;
            s.frameNumbersSkipped += qint64(f.serial) - qint64(last.serial) - 1;
        }
        // A pause longer than two work cycles: the head, or the link, was silent.
        const double cycleMs = double(last.workCycle) * 1000.0;
        // The previous frame's cycle sets the limit: at 0.1 s, a step of 250 ms counts and one of
        // 150 ms does not.
        if (std::isfinite(cycleMs) && cycleMs > 0.0 && f.timeMs > last.timeMs
            && double(f.timeMs - last.timeMs) > 2.0 * cycleMs)
            ++s.timeGaps;
    }
    last = Last { true, f.serial, f.timeMs, f.workCycle };
}
