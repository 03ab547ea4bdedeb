/*
 * Spaces out publications by holding a change until the caller's timer runs out.
 */
#include "RateGate.h"

RateGate::Decision RateGate::offer(qint64 nowMs)
{
    Decision decision;
    if (m_scheduled)
        return decision; // the timer will publish this change too
    if (!m_everPublished || nowMs - m_lastPublishMs >= m_intervalMs) {
        m_everPublished = true;
        published(nowMs);
        decision.publishNow = true;
        return decision;
    }
    m_scheduled = true;
    // Last published at 1000 with an interval of 100, a change at 1030 waits 70 ms.
    decision.scheduleInMs = m_lastPublishMs + m_intervalMs - nowMs;
    return decision;
}
