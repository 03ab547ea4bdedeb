#include "FrameSilence.h"

#include <algorithm>
#include <cmath>

qint64 FrameSilence::limitMs(double workCycleSeconds)
{
    if (!(workCycleSeconds > 0) || !std::isfinite(workCycleSeconds))
        return kMinimumMs;
    // A cycle of hours is no cycle a head runs; the cap keeps the product finite.
    const double cycles = std::min(workCycleSeconds, 3600.0) * 1000.0 * kCycles;
    return std::max(kMinimumMs, qint64(std::ceil(cycles)));
}

void FrameSilence::arm(qint64 nowMs)
{
    if (m_armed)
        return;
    m_armed = true;
    m_lastMs = nowMs;
}

void FrameSilence::disarm()
{
    m_armed = false;
}

void FrameSilence::frame(qint64 nowMs, double workCycleSeconds)
{
    m_lastMs = nowMs;
    m_limitMs = limitMs(workCycleSeconds);
}

bool FrameSilence::isSilent(qint64 nowMs) const
{
    return m_armed && nowMs - m_lastMs > m_limitMs;
}
