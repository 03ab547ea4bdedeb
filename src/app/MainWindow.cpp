#include "MainWindow.h"

#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "display/ShowImage.h"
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
    findSceneObjects();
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

void MainWindow::findSceneObjects()
{
    if (!m_rootObject)
        return;
    m_showImage = m_rootObject->findChild<ShowImage *>(QStringLiteral("c_cppShowImage"));
    if (!m_showImage) {
        qDebug() << "从qml 获取m_showImage 类失败";
        qDebug() << "从qml 获取类失败" << " m_showImage ";
    }
}

void MainWindow::startUdpReceiver(const QString &localAddress)
{
    if (m_udpReceiver)
        m_udpReceiver->stop();
    m_udpReceiver = std::make_unique<UdpReceiver>(*m_packetRing, localAddress);
    m_udpReceiver->start();
}
