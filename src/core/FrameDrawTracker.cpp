/*
 * Counts formed frames as drawn or skipped and times the drawn ones. A frame moves from announced
 * (m_expectFrame) to m_arrived to m_painted, through nextPictureIsFrame, pictureArrived,
 * picturePainted and frameSwapped in that order. One overtaken before painting counts as skipped,
 * one overtaken after it as drawn.
 */
#include "FrameDrawTracker.h"

#include <algorithm>
#include <chrono>

int64_t FrameDrawTracker::steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FrameDrawTracker::FrameDrawTracker(Clock clock)
    : m_clock(std::move(clock))
{
    m_latencyUs.reserve(kLatencyCapacity);
    m_sorted.reserve(kLatencyCapacity);
}

void FrameDrawTracker::framesReplacedBeforeScene(uint64_t n)
{
    m_formed += n;
    m_skipped += n;
}

void FrameDrawTracker::nextPictureIsFrame(int64_t lastDatagramNs)
{
    ++m_formed;
    // Two announcements without a picture between them: the first never came.
    if (m_expectFrame)
        ++m_skipped;
    m_expectFrame = true;
    m_expectedStamp = lastDatagramNs;
}

void FrameDrawTracker::pictureArrived(bool windowShowing)
{
    // A frame the scene never took is replaced by this picture, frame or redraw.
    if (m_arrived.present)
        ++m_skipped;
    m_arrived = Frame {};
    if (!m_expectFrame)
        return;
    m_expectFrame = false;
    if (!windowShowing) {
        ++m_skipped;
        return;
    }
    m_arrived = Frame { true, m_expectedStamp };
}

void FrameDrawTracker::picturePainted()
{
    if (!m_arrived.present)
        return;
    // The scene rendered again before it told of the last presentation.
    if (m_painted.present)
        finishDrawn(m_painted, m_clock());
    m_painted = m_arrived;
    m_arrived = Frame {};
}

void FrameDrawTracker::frameSwapped()
{
    if (!m_painted.present)
        return;
    finishDrawn(m_painted, m_clock());
    m_painted = Frame {};
}

void FrameDrawTracker::finishDrawn(const Frame &frame, int64_t nowNs)
{
    ++m_drawn;
    // Without a usable stamp the frame still counts as drawn but gives no latency sample, so the
    // latency count can be below the drawn count.
    if (frame.lastDatagramNs <= 0 || nowNs < frame.lastDatagramNs)
        return;
    const int64_t us = (nowNs - frame.lastDatagramNs) / 1000;
    const auto value = uint32_t(std::min<int64_t>(us, UINT32_MAX));
    if (m_latencyUs.size() < kLatencyCapacity) {
        m_latencyUs.push_back(value);
    } else {
        // Once the buffer is full, m_latencyNext points at the oldest sample, which the new one
        // replaces.
        m_latencyUs[m_latencyNext] = value;
        m_latencyNext = (m_latencyNext + 1) % kLatencyCapacity;
    }
}

FrameDrawTracker::Latency FrameDrawTracker::takeLatency()
{
    Latency latency;
    latency.count = m_latencyUs.size();
    if (latency.count > 0) {
        m_sorted.assign(m_latencyUs.begin(), m_latencyUs.end());
        std::sort(m_sorted.begin(), m_sorted.end());
        const auto at = [this](double q) {
            // Rounds to the nearest rank: with 5 samples the median is index int(2.5) = 2 and p99
            // is index int(4.46) = 4.
            const auto i = std::size_t(q * double(m_sorted.size() - 1) + 0.5);
            return double(m_sorted[i]) / 1000.0;
        };
        latency.medianMs = at(0.5);
        latency.p99Ms = at(0.99);
    }
    // Clearing keeps the capacity, so later samples need no allocation.
    m_latencyUs.clear();
    m_latencyNext = 0;
    return latency;
}
