#include "Reconnection.h"

#include "CmdDialog.h"
#include "core/InformationCenter.h"

#include <QDebug>

Reconnection::Reconnection(InformationCenter &hub, CmdDialog &cmdDialog, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_cmdDialog(cmdDialog)
{
    connect(&m_cmdDialog, &CmdDialog::sig_disconnect, this, &Reconnection::onConnectionLost);
}

void Reconnection::onConnectionLost()
{
    const auto level = m_hub.userStatus();
    if (m_hub.f_userStatusIsLite(level))
        searchAgain();
    else if (m_hub.f_userStatusIsPro(level))
        m_cmdDialog.reconnect();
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
    emit m_hub.sigCreateSearchThread(false);
    emit m_hub.sigCreateSearchThread(true);
    emit m_hub.sigSearching(true);
}
