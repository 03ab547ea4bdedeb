#pragma once

#include <QtGlobal>

// Lets a often-changing value through at most once per interval, and always
// lets the last change through: a change inside the interval is published
// when the interval ends. Pure timing logic on a millisecond clock the
// caller passes; the caller owns the timer.
class RateGate {
public:
    explicit RateGate(qint64 intervalMs)
        : m_intervalMs(intervalMs)
    {
    }

    struct Decision {
        bool publishNow = false;
        qint64 scheduleInMs = -1; // >= 0: start the timer for this long
    };

    // A change at nowMs.
    Decision offer(qint64 nowMs);
    // The timer ran out at nowMs: publish the held change.
    void timerFired(qint64 nowMs) { published(nowMs); }
    qint64 intervalMs() const { return m_intervalMs; }

private:
    void published(qint64 nowMs)
    {
        m_lastPublishMs = nowMs;
        m_scheduled = false;
    }

    qint64 m_intervalMs;
    qint64 m_lastPublishMs = 0;
    bool m_everPublished = false;
    bool m_scheduled = false;
};
