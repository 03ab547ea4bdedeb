#pragma once

#include <QtGlobal>

#include <deque>
#include <utility>

// The rate a recording grows at, over its last window of time: what the
// badge's time left is reckoned with. A head that changes range or mode
// changes the rate; the window follows it within half a minute.
class RecordingRate {
public:
    explicit RecordingRate(qint64 windowMs = 30000);

    // The recording's total size at a time (ms on any steady clock).
    void add(qint64 atMs, qint64 totalBytes);
    // Bytes per second over the window; 0 until the samples span a second.
    double bytesPerSecond() const;
    void clear();

private:
    qint64 m_windowMs;
    std::deque<std::pair<qint64, qint64>> m_samples;
};
