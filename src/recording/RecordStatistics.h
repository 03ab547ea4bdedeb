#pragma once

#include "RecordIndex.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// What a recording holds, gathered frame by frame while it is indexed: per
// file and for the whole series, the frames, their kinds, sample codes and
// sizes, their time span, and what was lost on the way (packets missing from
// frames, frame numbers skipped, pauses longer than twice the work cycle).
class RecordStatistics {
public:
    struct Summary {
        QString name;
        qint64 records = 0;
        qint64 frames = 0;
        std::map<int, qint64> kinds; // packType -> frames
        std::map<int, qint64> sampleCodes; // dataWidth -> frames
        std::map<std::pair<int, int>, qint64> shapes; // beams, samples -> frames
        uint64_t firstTimeMs = 0;
        uint64_t lastTimeMs = 0;
        qint64 framesMissingPackets = 0;
        qint64 packetsMissing = 0;
        qint64 frameNumberGaps = 0;
        qint64 frameNumbersSkipped = 0;
        qint64 timeGaps = 0;
        qint64 zeroRecords = 0; // zero-filled, belonging to no frame
        qint64 trailingBytes = 0; // of a final record cut short

        double durationSeconds() const;
    };

    explicit RecordStatistics(const RecordSeries &series);

    // A RecordIndex::Visitor.
    void add(const uint8_t *record, const RecordFrame &frame, bool startsFrame);
    // A RecordIndex::ZeroVisitor.
    void addZeroRecord(int file);
    // Closes the last frame; call once after indexing.
    void finish();

    const std::vector<Summary> &files() const { return m_files; }
    const Summary &total() const { return m_total; }

private:
    struct Frame {
        int file = -1;
        uint32_t serial = 0;
        int kind = 0;
        int sampleCode = 0;
        int beams = 0;
        int samples = 0;
        uint64_t timeMs = 0;
        float workCycle = 0;
        int packetsExpected = 0;
        int packetsSeen = 0;
    };
    // The previous frame of a scope, for gaps between frames.
    struct Last {
        bool any = false;
        uint32_t serial = 0;
        uint64_t timeMs = 0;
        float workCycle = 0;
    };

    void closeFrame();
    static void count(Summary &s, Last &last, const Frame &f);

    std::vector<Summary> m_files;
    std::vector<Last> m_lastInFile;
    Summary m_total;
    Last m_lastInTotal;
    Frame m_frame;
    bool m_open = false;
    // Packet numbers seen in the open frame; cleared through m_seenList.
    std::vector<uint8_t> m_seen;
    std::vector<uint16_t> m_seenList;
};
