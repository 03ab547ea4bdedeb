#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// The packet ring between the writers (data receiver, playback) and the two
// readers (processing, recorder): fixed slots, one write position and one
// cursor per reader, each reader behind its own lock.
//
// A writer that laps a reader drops that reader's oldest packet instead of
// overwriting the slot it is about to read, and counts the loss, so a slow
// reader loses the oldest packets rather than the whole ring. A reader copies
// its slot out under its own lock, so the writer never rewrites a slot that is
// being read. Pushes from several writers are serialised.
class PacketRing
{
public:
    PacketRing(uint16_t slotSize, uint16_t slotCount);
    PacketRing(const PacketRing &) = delete;
    PacketRing &operator=(const PacketRing &) = delete;

    // Copies up to slotSize bytes into the next slot; the rest of the slot is zeroed.
    // runStart: the packet does not follow the one pushed before it (playback
    // jumped to another frame), so the reader must not take the jump for a loss.
    void push(const uint8_t *bytes, std::size_t length, bool runStart = false);

    bool hasPacket() const;
    // Copies the oldest unread slot (slotSize bytes) into out; false when none.
    // pushedNs, when given, gets the steady-clock time of the slot's push;
    // runStart whether it was pushed as the start of a run.
    bool takePacket(uint8_t *out, int64_t *pushedNs = nullptr, bool *runStart = nullptr);
    int unreadCount() const;
    // Packets dropped from the processing cursor because a writer lapped it.
    uint64_t processingLost() const;

    bool hasRecorderPacket() const;
    bool takeRecorderPacket(uint8_t *out);
    // Packets written and not yet taken by the recorder.
    int recorderPending() const;
    // Skips everything written so far and clears the recorder's loss count.
    void resetRecorderCursor();
    uint64_t recorderLost() const;

    uint16_t slotSize() const { return m_slotSize; }
    uint16_t slotCount() const { return m_slotCount; }

private:
    uint8_t *slot(uint32_t index) const { return m_storage.get() + std::size_t(index) * m_slotSize; }
    uint32_t next(uint32_t index) const { return index + 1 == m_slotCount ? 0 : index + 1; }

    struct FreeDeleter { void operator()(uint8_t *p) const; };

    const uint16_t m_slotSize;
    const uint16_t m_slotCount;
    // calloc: pages the ring never reaches stay untouched and unresident.
    std::unique_ptr<uint8_t[], FreeDeleter> m_storage;
    std::unique_ptr<int64_t[]> m_pushedNs; // per slot, for the latency to the screen
    std::unique_ptr<bool[]> m_runStart; // per slot

    std::mutex m_writerLock;
    mutable std::mutex m_processingLock;
    mutable std::mutex m_recorderLock;
    uint32_t m_writePos = 0; // changed under both reader locks
    uint32_t m_processingCursor = 0;
    uint32_t m_recorderCursor = 0;
    uint64_t m_processingLost = 0;
    uint64_t m_recorderLost = 0;
};
