/*
 * Turns the packet numbers of a stream into loss totals in LinkHealth. observe() keeps one frame
 * open and marks its distinct packet numbers in a bit set; closeFrame() settles the totals when a
 * later frame, restart() or closeStale() ends it. Late packets of a closed frame are ignored.
 */
#include "FrameLossCounter.h"

#include "LinkHealth.h"
#include "sdk/packageInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using KtForwardSDK::packageInfo;

FrameLossCounter::FrameLossCounter(LinkHealth &health)
    : m_health(health)
    , m_seen(65536 / 64, 0)
{
}

void FrameLossCounter::observe(const uint8_t *packet, Clock::time_point now)
{
    uint16_t serial = 0;
    uint16_t count = 0;
    uint32_t frame = 0;
    // Copied bytewise, because the fields need not be aligned within the packet.
    std::memcpy(&serial, packet + offsetof(packageInfo, packSerialNum), sizeof serial);
    std::memcpy(&count, packet + offsetof(packageInfo, packNumPerFrame), sizeof count);
    std::memcpy(&frame, packet + offsetof(packageInfo, frameSerialNum), sizeof frame);
    if (count == 0)
        return;

    if (m_open && frame == m_frame) {
        markSeen(serial);
        m_lastPacket = now;
        return;
    }
    // A late packet of a frame already closed: it was counted as missing.
    const uint32_t reference = m_open ? m_frame : m_lastClosed;
    const bool haveReference = m_open || m_anyClosed;
    // The signed difference survives the wrap of the number: from 0xFFFFFFFF to 0 it is 1. A frame
    // 1000 or more behind is not late but a restarted numbering.
    const int32_t ahead = int32_t(frame - reference);
    if (haveReference && ahead <= 0 && ahead > -int32_t(kMaxFrameGap))
        return;
    if (m_open)
        closeFrame();
    // Whole frames lost between the last frame seen and this one.
    const uint32_t gap = uint32_t(frame - m_lastClosed);
    if (m_anyClosed && gap > 1 && gap <= kMaxFrameGap) {
        const uint64_t lost = gap - 1;
        m_health.add(LinkHealth::FramesIncomplete, lost);
        m_health.add(LinkHealth::PacketsExpected, lost * count);
        m_health.add(LinkHealth::PacketsMissing, lost * count);
    }
    m_open = true;
    m_frame = frame;
    m_count = count;
    m_distinct = 0;
    m_lastPacket = now;
    markSeen(serial);
}

void FrameLossCounter::restart()
{
    if (m_open)
        closeFrame();
    m_anyClosed = false;
}

void FrameLossCounter::closeStale(Clock::time_point now, std::chrono::milliseconds silence)
{
    if (m_open && now - m_lastPacket >= silence)
        closeFrame();
}

void FrameLossCounter::markSeen(uint16_t serial)
{
    // Valid numbers end at count - 1; others must not raise the distinct total.
    if (serial >= m_count)
        return;
    uint64_t &word = m_seen[serial / 64];
    const uint64_t bit = uint64_t(1) << (serial % 64);
    if (word & bit)
        return;
    word |= bit;
    ++m_distinct;
    m_seenWords = std::max<std::size_t>(m_seenWords, serial / 64 + 1);
}

void FrameLossCounter::closeFrame()
{
    const uint32_t missing = m_count > m_distinct ? m_count - m_distinct : 0;
    m_health.add(missing ? LinkHealth::FramesIncomplete : LinkHealth::FramesCompleted);
    m_health.add(LinkHealth::PacketsExpected, m_count);
    if (missing)
        m_health.add(LinkHealth::PacketsMissing, missing);
    // Clears only words in use: a highest number of 130 lies in word 2, so three words.
    std::fill(m_seen.begin(), m_seen.begin() + std::ptrdiff_t(m_seenWords), 0);
    m_seenWords = 0;
    m_open = false;
    m_anyClosed = true;
    m_lastClosed = m_frame;
}
