#pragma once

#include "core/LinkHealthCounts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>

class FrameDrawTracker;
class InformationCenter;
class LinkHealth;
class PacketRing;

// GUI thread: reads the link-health counters and the ring's overrun counts a
// few times a second, publishes the status-box line and its tool-tip table on
// the hub, and logs the figures every ten seconds while data flows.
class LinkHealthMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int kSampleIntervalMs = 500;
    static constexpr int kRecentMs = 10000;
    static constexpr int kLogIntervalMs = 10000;

    LinkHealthMonitor(const LinkHealth &health, const PacketRing &ring, InformationCenter &hub,
        QObject *parent = nullptr);

    // Frames formed, drawn and skipped come from here when set.
    void setDrawTracker(FrameDrawTracker *tracker) { m_drawTracker = tracker; }
    void start();
    // One reading at nowMs on a monotonic clock; the timer calls it with the real time.
    void sample(qint64 nowMs);

    LinkHealthCounts total() const;
    // What the last reading found for the last ten seconds.
    LinkHealthCounts recent() const { return m_recent; }

private:
    struct Reading {
        qint64 ms;
        LinkHealthCounts counts;
    };

    const LinkHealth &m_health;
    const PacketRing &m_ring;
    InformationCenter &m_hub;
    FrameDrawTracker *m_drawTracker = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::deque<Reading> m_history; // readings of the last ten seconds, oldest first
    LinkHealthCounts m_recent;
    bool m_logStarted = false;
    Reading m_lastLog {};
};
