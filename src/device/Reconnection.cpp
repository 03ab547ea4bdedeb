#include "Reconnection.h"

#include "CmdDialog.h"
#include "HeadRestore.h"
#include "core/InformationCenter.h"

#include <QDebug>

Reconnection::Reconnection(
    InformationCenter &hub, CmdDialog &cmdDialog, HeadRestore *restore, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_cmdDialog(cmdDialog)
{
    connect(&m_cmdDialog, &CmdDialog::sig_disconnect, this, &Reconnection::onConnectionLost);
    // Any connect that succeeds (a background retry too) ends the loss. A
    // search's connect ends it once the hub shows it connected, so that
    // nothing that follows the loss (a recording) sees a gap in between.
    connect(&m_cmdDialog, &CmdDialog::sigSocket, this, [this] {
        if (m_hub.f_connnectStatusIsConnected(m_hub.connectStatus()))
            m_hub.setHeadLost(false);
    });
    if (restore)
        connect(&m_cmdDialog, &CmdDialog::sigReconnected, restore, &HeadRestore::bring);
    connect(
        &m_hub, &InformationCenter::connectStatusChanged, this, &Reconnection::followConnectStatus);
}

void Reconnection::onConnectionLost()
{
    noticeLoss();
    const auto level = m_hub.userStatus();
    if (m_hub.f_userStatusIsLite(level))
        searchAgain();
    else if (m_hub.f_userStatusIsPro(level))
        m_cmdDialog.reconnect();
}

void Reconnection::noticeLoss()
{
    // Told once per loss; the heartbeat repeats its finding every few seconds.
    if (m_hub.headLost() || !m_hub.f_connnectStatusIsConnected(m_hub.connectStatus()))
        return;
    m_lostName = m_hub.deviceName();
    m_lostIp = m_hub.dstIp();
    m_hub.setHeadLost(true);
    qDebug().noquote() << "声纳连接已断开：" << m_lostName << m_lostIp;
    const auto level = m_hub.userStatus();
    if (m_hub.f_userStatusIsPro(level))
        emit m_hub.sigTipsCMD(tr("与声纳的连接已断开，正在重新连接"));
    else if (m_hub.f_userStatusIsPlus(level))
        emit m_hub.sigTipsCMD(tr("与声纳的连接已断开"));
}

void Reconnection::searchAgain()
{
    const auto status = m_hub.connectStatus();
    if (m_hub.f_connectStatusIsNone(status)) {
        // The search was stopped with the connect button: the heartbeat
        // must not start it again every 3 s.
        m_cmdDialog.disconnected();
        return;
    }
    // The picture has stopped; the user must not read "connected" meanwhile.
    if (m_hub.f_connnectStatusIsConnected(status)) {
        qDebug().noquote() << "声纳连接已断开，重新搜索";
        emit m_hub.sigTipsCMD(tr("与声纳的连接已断开，正在重新搜索"));
        m_hub.f_setConnectStatusTryConnect();
    }
    // The lost connection is closed here, quietly: the search that finds a
    // head connects it without first asking to break a connection that is
    // already gone. The heartbeat stops with it; the search runs on.
    if (m_cmdDialog.connectOrNot())
        m_cmdDialog.disconnected();
    emit m_hub.sigCreateSearchThread(false);
    emit m_hub.sigCreateSearchThread(true);
    emit m_hub.sigSearching(true);
}

void Reconnection::followConnectStatus()
{
    const auto status = m_hub.connectStatus();
    if (m_hub.f_connectStatusIsTryConnect(status))
        return;
    if (m_hub.f_connnectStatusIsConnected(status) && !m_lostIp.isEmpty()
        && (m_hub.deviceName() != m_lostName || m_hub.dstIp() != m_lostIp)) {
        emit m_hub.sigTipsCMD(
            tr("已失去 %1；已连接 %2，地址 %3").arg(m_lostName, m_hub.deviceName(), m_hub.dstIp()));
    }
    m_lostName.clear();
    m_lostIp.clear();
    m_hub.setHeadLost(false);
}
