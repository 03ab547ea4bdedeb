/*
 * Passes packets through a circular buffer in which a cursor equal to the write position means
 * nothing is unread. One slot therefore stays empty, and a ring of n slots holds at most n - 1
 * unread packets per reader. Locks are taken in the order writer, processing, recorder; readers
 * take just their own, which suffices because the write position moves only while both are held.
 */
#include "PacketRing.h"

#include "core/FrameDrawTracker.h"

#include <cstdlib>
#include <cstring>
#include <new>

void PacketRing::FreeDeleter::operator()(uint8_t *p) const
{
    std::free(p);
}

// At least two slots are needed: with one, the write position would never leave the cursors and
// each packet would be invisible.
PacketRing::PacketRing(uint16_t slotSize, uint16_t slotCount)
    : m_slotSize(slotSize)
    , m_slotCount(slotCount < 2 ? 2 : slotCount)
    , m_storage(static_cast<uint8_t *>(std::calloc(std::size_t(m_slotSize) * m_slotCount, 1)))
    , m_pushedNs(new int64_t[m_slotCount]())
    , m_runStart(new bool[m_slotCount]())
{
    if (!m_storage)
        throw std::bad_alloc();
}

void PacketRing::push(const uint8_t *bytes, std::size_t length, bool runStart)
{
    std::lock_guard writer(m_writerLock);
    const std::size_t n = length < m_slotSize ? length : m_slotSize;
    // Filled without the reader locks, since no reader touches the slot at the write position
    // until it is published below.
    uint8_t *target = slot(m_writePos);
    std::memcpy(target, bytes, n);
    if (n < m_slotSize)
        std::memset(target + n, 0, m_slotSize - n);
    m_pushedNs[m_writePos] = FrameDrawTracker::steadyNs();
    m_runStart[m_writePos] = runStart;

    std::lock_guard processing(m_processingLock);
    std::lock_guard recorder(m_recorderLock);
    // Cursors move before the write position, or a full ring would look empty. With 4 slots, write
    // position 2 and cursor 3, the cursor goes to 0 and three packets stay unread.
    const uint32_t advanced = next(m_writePos);
    // The reader is a full ring behind: its oldest slot is the next one written.
    if (advanced == m_processingCursor) {
        m_processingCursor = next(m_processingCursor);
        ++m_processingLost;
    }
    if (advanced == m_recorderCursor) {
        m_recorderCursor = next(m_recorderCursor);
        ++m_recorderLost;
    }
    m_writePos = advanced;
}

bool PacketRing::hasPacket() const
{
    std::lock_guard lock(m_processingLock);
    return m_processingCursor != m_writePos;
}

bool PacketRing::takePacket(uint8_t *out, int64_t *pushedNs, bool *runStart)
{
    std::lock_guard lock(m_processingLock);
    if (m_processingCursor == m_writePos)
        return false;
    std::memcpy(out, slot(m_processingCursor), m_slotSize);
    if (pushedNs)
        *pushedNs = m_pushedNs[m_processingCursor];
    if (runStart)
        *runStart = m_runStart[m_processingCursor];
    m_processingCursor = next(m_processingCursor);
    return true;
}

int PacketRing::unreadCount() const
{
    std::lock_guard lock(m_processingLock);
    // Adding the slot count keeps the difference from going negative: write position 1 and cursor
    // 3 of 4 slots give 2.
    return int((m_writePos + m_slotCount - m_processingCursor) % m_slotCount);
}

uint64_t PacketRing::processingLost() const
{
    std::lock_guard lock(m_processingLock);
    return m_processingLost;
}

bool PacketRing::hasRecorderPacket() const
{
    std::lock_guard lock(m_recorderLock);
    return m_recorderCursor != m_writePos;
}

bool PacketRing::takeRecorderPacket(uint8_t *out)
{
    std::lock_guard lock(m_recorderLock);
    if (m_recorderCursor == m_writePos)
        return false;
    std::memcpy(out, slot(m_recorderCursor), m_slotSize);
    m_recorderCursor = next(m_recorderCursor);
    return true;
}

int PacketRing::recorderPending() const
{
    std::lock_guard lock(m_recorderLock);
    return int((m_writePos + m_slotCount - m_recorderCursor) % m_slotCount);
}

void PacketRing::resetRecorderCursor()
{
    std::lock_guard lock(m_recorderLock);
    m_recorderCursor = m_writePos;
    m_recorderLost = 0;
}

uint64_t PacketRing::recorderLost() const
{
    std::lock_guard lock(m_recorderLock);
    return m_recorderLost;
}
