#include "MainWindow.h"

#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "device/CmdDialog.h"
#include "sdk/packageInfo.h"

#include <QDebug>
#include <QMetaType>

MainWindow::MainWindow(QObject *rootObject, QObject *parent)
    : QObject(parent)
    , m_rootObject(rootObject)
{
    qRegisterMetaType<KtForwardSDK::packageInfo>("packageInfo");
    m_packetRing = std::make_unique<PacketRing>(uint16_t(KtForwardSDK::kPacketSlotSize),
                                                uint16_t(KtForwardSDK::kRingSlotCount));
    // A missing command layer is not logged; the scene always makes one.
    if (m_rootObject)
        m_cmdDialog = m_rootObject->findChild<CmdDialog *>(QStringLiteral("c_cppCmdDialog"));
    startUdpReceiver(QStringLiteral("0.0.0.0"));
    connectCommandLayer();
}

MainWindow::~MainWindow()
{
    // Every worker that pushes into or reads from the ring is joined before the ring goes.
    if (m_udpReceiver)
        m_udpReceiver->stop();
    m_udpReceiver.reset();
    m_packetRing.reset();
}

void MainWindow::startUdpReceiver(const QString &localAddress)
{
    if (m_udpReceiver)
        m_udpReceiver->stop();
    m_udpReceiver = std::make_unique<UdpReceiver>(*m_packetRing, localAddress);
    m_udpReceiver->start();
}

void MainWindow::connectCommandLayer()
{
    if (!m_cmdDialog)
        return;
    connect(m_cmdDialog, &CmdDialog::sig_recvSonarPort, this, [](const QString &port) {
        // HUB-MERGE: set the state hub's hostUdpPort to `port` here, before the log line.
        qDebug().noquote() << "显控接收声纳数据的端口：" << port;
    });
    // HUB-MERGE: the command layer learns the user level here:
    //   m_cmdDialog->setIsPlus(hub->f_userStatusIsPlus(hub->m_userStatus)), and again on
    //   every userStatusChanged.
    // HUB-MERGE: reconnection on sig_disconnect, by user level:
    //   Lite: hub sigCreateSearchThread(false), sigCreateSearchThread(true), sigSearching(true);
    //   Pro:  m_cmdDialog->tryConnect(m_cmdDialog->lastSonarIp(), m_cmdDialog->lastHostIp());
    //   Plus: nothing.
}
