#pragma once

#include <QtGlobal>

// Whether a started head has gone quiet: while armed, the time since the
// last frame (or since arming, before the first one) against a limit of a
// few work cycles, never under a second, so that one late frame is not
// taken for a loss. Times are milliseconds of one monotonic clock.
class FrameSilence {
public:
    static constexpr int kCycles = 3;
    static constexpr qint64 kMinimumMs = 1000;

    // max(kCycles work cycles, kMinimumMs); an unknown cycle (0, negative
    // or not a number) counts as none.
    static qint64 limitMs(double workCycleSeconds);

    // Starts watching from nowMs; no-op while armed.
    void arm(qint64 nowMs);
    void disarm();
    bool isArmed() const { return m_armed; }
    // A frame arrived at nowMs; its work cycle sets the limit from now on.
    void frame(qint64 nowMs, double workCycleSeconds);
    bool isSilent(qint64 nowMs) const;

private:
    bool m_armed = false;
    qint64 m_lastMs = 0;
    qint64 m_limitMs = kMinimumMs;
};
