#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class InformationCenter;

// Tells the operator when a started sonar's data never reaches the data
// port (nearly always a firewall): armed by the start command, it looks once,
// silentMs later, whether any datagram arrived while still connected.
class DataPortWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kSilentMs = 5000;

    // datagrams: the running count of datagrams the data receiver took.
    DataPortWatch(InformationCenter &hub, std::function<uint64_t()> datagrams,
        int silentMs = kSilentMs, QObject *parent = nullptr);

public slots:
    void arm();

private:
    void check();

    InformationCenter &m_hub;
    std::function<uint64_t()> m_datagrams;
    int m_silentMs;
    uint64_t m_countAtArm = 0;
    QTimer m_timer;
};
