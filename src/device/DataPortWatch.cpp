/*
 * Compares the receiver's running datagram count at arm() with the count one timer interval later,
 * and sends a warning through the hub if it has not moved. Both the timer's slot and the
 * disconnect handler look at the hub's connection state.
 */
#include "DataPortWatch.h"

#include "SearchDiagnosis.h"
#include "core/InformationCenter.h"

#include <QDebug>

DataPortWatch::DataPortWatch(
    InformationCenter &hub, std::function<uint64_t()> datagrams, int silentMs, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_datagrams(std::move(datagrams))
    , m_silentMs(silentMs)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(silentMs);
    connect(&m_timer, &QTimer::timeout, this, &DataPortWatch::check);
    // A disconnect ends the watch: silence is then expected.
    connect(&m_hub, &InformationCenter::connectStatusChanged, this, [this] {
        if (m_hub.connectStatus() != InformationCenter::ConnectStatus::Connected)
            m_timer.stop();
    });
}

void DataPortWatch::arm()
{
    // Only the difference matters, so the count need not start at zero: 1200 now and 1200 later
    // warns, 1201 does not. Arming again takes a new count and restarts the full wait.
    m_countAtArm = m_datagrams();
    m_timer.start();
}

void DataPortWatch::check()
{
    if (m_hub.connectStatus() != InformationCenter::ConnectStatus::Connected)
        return;
    // A head that is gone sends nothing: the port is not to blame.
    if (m_hub.headLost())
        return;
    if (m_datagrams() != m_countAtArm)
        return;
    const QString text = SearchDiagnosis::dataPortSilentText(m_hub.hostUdpPort(), m_silentMs);
    qWarning().noquote() << text;
    emit m_hub.sigTipsCMD(text);
}
