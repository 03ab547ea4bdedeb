#pragma once

#include "RateGate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>

class InformationCenter;

// Hands the frame number and time of the latest frame to the hub's status
// properties at most five times a second, the last frame always included:
// the status box's texts are laid out again only when a reader could notice.
class StatusFrameThrottle : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;

    explicit StatusFrameThrottle(InformationCenter &hub, QObject *parent = nullptr);

    // A frame was shown.
    void offer(uint32_t frameSerialNum, uint64_t utcTime);

private:
    void publish();

    InformationCenter &m_hub;
    RateGate m_gate { kIntervalMs };
    QTimer m_timer;
    QElapsedTimer m_clock;
    uint32_t m_frameSerialNum = 0;
    uint64_t m_utcTime = 0;
};
