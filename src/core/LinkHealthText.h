#pragma once

#include "FrameDrawTracker.h"
#include "LinkHealthCounts.h"

#include <QString>

// The texts of the link-health read-out: the compact status-box line, the
// full table of its tool tip and the periodic log line.
namespace LinkHealthText {

// Missing packets as a share of the packets the frames announced, in percent.
double lossPercent(const LinkHealthCounts &counts);

// One short line naming what was lost in `recent`; empty when nothing was.
QString compactLine(const LinkHealthCounts &recent);

// perSecond: the last second; recent: the last `recentSeconds`; total: since start.
QString table(const LinkHealthCounts &perSecond, const LinkHealthCounts &recent, int recentSeconds,
    const LinkHealthCounts &total);

// The log line for a span of `seconds`, with the latency of the frames drawn in it.
QString logLine(
    const LinkHealthCounts &span, double seconds, const FrameDrawTracker::Latency &latency = {});

} // namespace LinkHealthText
