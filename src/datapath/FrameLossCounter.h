#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class LinkHealth;

// Counts complete and incomplete frames and missing packets from the frame
// and packet numbers of the packets that reach the frame assembler, apart
// from the assembler's own rules: duplicates count once, packets swapped
// within a frame count as arrived, and whole frames missing between two frame
// numbers count as incomplete with all their packets missing. A frame is
// closed when a packet of a later frame arrives, or by closeStale() once its
// packets stopped coming. Used by one thread.
class FrameLossCounter {
public:
    using Clock = std::chrono::steady_clock;
    // Frames more than this far ahead are taken for a restarted numbering, not a loss.
    static constexpr uint32_t kMaxFrameGap = 1000;

    explicit FrameLossCounter(LinkHealth &health);

    // packet: at least a packet header.
    void observe(const uint8_t *packet, Clock::time_point now = Clock::now());
    // The next packet starts a new run (playback jumped): the open frame is
    // counted as it stands, and the jump to the next frame number is no loss.
    void restart();
    // Closes the open frame when nothing arrived for it for `silence`.
    void closeStale(Clock::time_point now, std::chrono::milliseconds silence);

private:
    void closeFrame();
    void markSeen(uint16_t serial);

    LinkHealth &m_health;
    bool m_open = false;
    bool m_anyClosed = false;
    uint32_t m_frame = 0;
    uint32_t m_lastClosed = 0;
    uint16_t m_count = 0;
    uint32_t m_distinct = 0;
    Clock::time_point m_lastPacket {};
    std::vector<uint64_t> m_seen; // one bit per packet number
    std::size_t m_seenWords = 0; // words that may hold set bits
};
