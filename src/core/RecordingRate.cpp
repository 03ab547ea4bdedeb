/*
 * Derives a growth rate from the oldest and newest samples in a sliding queue.
 */
#include "RecordingRate.h"

RecordingRate::RecordingRate(qint64 windowMs)
    : m_windowMs(windowMs)
{
}

void RecordingRate::add(qint64 atMs, qint64 totalBytes)
{
    // Times must not run backwards within the queue, so an earlier time starts a new series.
    if (!m_samples.empty() && atMs < m_samples.back().first)
        m_samples.clear();
    m_samples.emplace_back(atMs, totalBytes);
    // The oldest sample kept is the last one at or before the window's start.
    while (m_samples.size() > 2 && m_samples[1].first <= atMs - m_windowMs)
        m_samples.pop_front();
}

double RecordingRate::bytesPerSecond() const
{
    if (m_samples.size() < 2)
        return 0.0;
    const auto &[t0, b0] = m_samples.front();
    const auto &[t1, b1] = m_samples.back();
    if (t1 - t0 < 1000 || b1 <= b0)
        return 0.0;
    // Growing from 1,000,000 to 4,000,000 bytes in 2000 ms gives 1,500,000 bytes per second.
    return double(b1 - b0) * 1000.0 / double(t1 - t0);
}

void RecordingRate::clear()
{
    m_samples.clear();
}
