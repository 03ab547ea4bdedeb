#include "MainWindow.h"

#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "sdk/packageInfo.h"

#include <QMetaType>

MainWindow::MainWindow(QObject *rootObject, QObject *parent)
    : QObject(parent)
    , m_rootObject(rootObject)
{
    qRegisterMetaType<KtForwardSDK::packageInfo>("packageInfo");
    m_packetRing = std::make_unique<PacketRing>(uint16_t(KtForwardSDK::kPacketSlotSize),
                                                uint16_t(KtForwardSDK::kRingSlotCount));
    startUdpReceiver(QStringLiteral("0.0.0.0"));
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
