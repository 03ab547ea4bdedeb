#pragma once

// Sends where the simulated vessel is as a GNSS compass (NMEA 0183) and an
// autopilot (MAVLink 2) would, over UDP to the addresses the command line
// gives, at a fixed rate, with the faults asked for. Runs on the main
// event loop; a send cycle takes microseconds.

#include "MavlinkEncoder.h"
#include "SimClock.h"
#include "SimConfig.h"
#include "SimTrack.h"
#include "Telemetry.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <random>

class NavSender : public QObject {
    Q_OBJECT
public:
    NavSender(const SimConfig &config, const SimClock &clock, QObject *parent = nullptr);

    // Opens the socket and starts the cycle; false when the socket cannot be bound.
    bool start();

    // One cycle's sentences and frames at scene time t, faults applied.
    struct Cycle {
        QList<QByteArray> nmea; // one sentence per datagram, with its line end
        QList<QByteArray> mavlink; // one frame per datagram
    };
    Cycle cycle(double t, int64_t utcMs);

private:
    void sendCycle();
    void corrupt(QByteArray &bytes, bool nmea);
    bool chance(double p);

    const SimConfig &m_config;
    const SimClock &m_clock;
    SimTrack m_track;
    Telemetry m_telemetry;
    MavlinkEncoder m_mavlink;
    QUdpSocket m_socket;
    QTimer m_timer;
    std::mt19937_64 m_random;
    double m_silentUntil = -1;
};
