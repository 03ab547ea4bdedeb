#include "LinkHealthMonitor.h"

#include "LinkHealth.h"
#include "PacketRing.h"
#include "core/FrameDrawTracker.h"
#include "core/InformationCenter.h"
#include "core/LinkHealthText.h"

#include <QDebug>

LinkHealthMonitor::LinkHealthMonitor(
    const LinkHealth &health, const PacketRing &ring, InformationCenter &hub, QObject *parent)
    : QObject(parent)
    , m_health(health)
    , m_ring(ring)
    , m_hub(hub)
{
    m_timer.setInterval(kSampleIntervalMs);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, [this] { sample(m_clock.elapsed()); });
}

void LinkHealthMonitor::start()
{
    // The first reading is the baseline: what arrives before it would never
    // show as recent.
    sample(m_clock.elapsed());
    m_timer.start();
}

LinkHealthCounts LinkHealthMonitor::total() const
{
    LinkHealthCounts counts = m_health.counts();
    counts.processingOverruns = m_ring.processingLost();
    // The recorder's cursor stands still between recordings; only a running
    // recording can lose packets.
    counts.recorderOverruns = m_hub.isSavingFile() ? m_ring.recorderLost() : 0;
    if (m_drawTracker) {
        counts.framesFormed = m_drawTracker->formed();
        counts.framesDrawn = m_drawTracker->drawn();
        counts.framesDrawSkipped = m_drawTracker->skipped();
    }
    return counts;
}

void LinkHealthMonitor::sample(qint64 nowMs)
{
    const LinkHealthCounts now = total();
    m_history.push_back({ nowMs, now });
    // Keep the newest reading at least ten seconds old as the window's start.
    while (m_history.size() > 1 && m_history[1].ms <= nowMs - kRecentMs)
        m_history.pop_front();
    m_recent = now - m_history.front().counts;

    // The rates come from the readings of about the last second.
    const Reading *secondAgo = &m_history.front();
    for (const Reading &r : m_history) {
        if (r.ms <= nowMs - 1000)
            secondAgo = &r;
    }
    LinkHealthCounts perSecond = now - secondAgo->counts;
    const qint64 spanMs = nowMs - secondAgo->ms;
    if (spanMs > 0) {
        perSecond.datagrams = perSecond.datagrams * 1000 / uint64_t(spanMs);
        perSecond.bytes = perSecond.bytes * 1000 / uint64_t(spanMs);
    }

    m_hub.setLinkHealthLine(LinkHealthText::compactLine(m_recent));
    m_hub.setLinkHealthTable(LinkHealthText::table(perSecond, m_recent, kRecentMs / 1000, now));

    if (!m_logStarted) {
        m_logStarted = true;
        m_lastLog = { nowMs, now };
    } else if (nowMs - m_lastLog.ms >= kLogIntervalMs) {
        const LinkHealthCounts span = now - m_lastLog.counts;
        // Only while data flows: a stopped sonar leaves the log alone.
        const FrameDrawTracker::Latency latency
            = m_drawTracker ? m_drawTracker->takeLatency() : FrameDrawTracker::Latency {};
        if (span.datagrams || span.framesCompleted || span.framesIncomplete)
            qDebug().noquote() << LinkHealthText::logLine(
                span, double(nowMs - m_lastLog.ms) / 1000, latency);
        m_lastLog = { nowMs, now };
    }
}
