/*
 * Each offer stores the newest frame, then the gate either lets it out at once or names a delay
 * after which the single-shot timer publishes whatever is newest by then.
 */
#include "StatusFrameThrottle.h"

#include "InformationCenter.h"

StatusFrameThrottle::StatusFrameThrottle(InformationCenter &hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
{
    m_timer.setSingleShot(true);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_gate.timerFired(m_clock.elapsed());
        publish();
    });
}

void StatusFrameThrottle::offer(uint32_t frameSerialNum, uint64_t utcTime)
{
    // Stored before the gate is asked, so a timer that is already running publishes this frame,
    // not the one that started it.
    m_frameSerialNum = frameSerialNum;
    m_utcTime = utcTime;
    const RateGate::Decision decision = m_gate.offer(m_clock.elapsed());
    if (decision.publishNow)
        publish();
    else if (decision.scheduleInMs >= 0)
        m_timer.start(int(decision.scheduleInMs));
}

void StatusFrameThrottle::publish()
{
    m_hub.setStatusFrame(m_frameSerialNum, m_utcTime);
}
