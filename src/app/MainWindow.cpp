#include "MainWindow.h"

#include "core/FrameDrawTracker.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "core/StatusFrameThrottle.h"
#include "datapath/DataReceiverHost.h"
#include "datapath/LinkHealth.h"
#include "datapath/LinkHealthMonitor.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "device/CmdDialog.h"
#include "device/Reconnection.h"
#include "recording/FileRead.h"
#include "recording/FileSave.h"
#include "recording/FileWriteEchoView.h"
#include "recording/RecordVideoExport.h"
#include "device/SearchDev.h"
#include "display/DemodulationCurve.h"
#include "display/ProjectionScreen.h"
#include "display/ShowImage.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>

#include <utility>

namespace {

// The scene's instance of T with the given object name, anywhere below root.
template<typename T> T *findSceneObject(QObject *root, const QString &objectName)
{
    return root ? root->findChild<T *>(objectName) : nullptr;
}

} // namespace

MainWindow::MainWindow(QObject *rootObject, QObject *parent)
    : QObject(parent)
    , m_rootObject(rootObject)
{
    qRegisterMetaType<KtForwardSDK::packageInfo>("packageInfo");
    m_packetRing = std::make_unique<PacketRing>(uint16_t(KtForwardSDK::kPacketSlotSize),
                                                uint16_t(KtForwardSDK::kRingSlotCount));
    m_linkHealth = std::make_unique<LinkHealth>();
    m_drawTracker = std::make_unique<FrameDrawTracker>();
    findSceneObjects();
    m_trackedImage = m_showImage;
    if (m_trackedImage)
        m_trackedImage->setDrawTracker(m_drawTracker.get());
    startProcessing();

    if (m_informationCenter && m_cmdDialog && m_iniInfo)
        m_searchDev = std::make_unique<SearchDev>(*m_informationCenter, *m_cmdDialog, *m_iniInfo);
    startUdpReceiver(DataReceiverHost::kAnyAddress);
    startLinkHealth();

    // Once connected, receive only on the local address of the sonar's network.
    if (m_informationCenter) {
        connect(m_informationCenter, &InformationCenter::connectStatusChanged, this, [this] {
            InformationCenter *hub = m_informationCenter;
            if (hub->f_connnectStatusIsConnected(hub->connectStatus()))
                startUdpReceiver(hub->hostIp());
        });
    }
    // The recorder and playback connect themselves to the hub's requests.
    if (m_informationCenter) {
        m_fileSave = std::make_unique<FileSave>(*m_packetRing, *m_informationCenter);
        m_fileRead = std::make_unique<FileRead>(*m_packetRing, *m_informationCenter);
        connectEvdExport();
    }
    connectProcessing();
    connectCommandLayer();
    if (m_informationCenter) {
        connect(m_informationCenter, &InformationCenter::isDemodulatingCharChanged, this,
            &MainWindow::followDemodulatingChart);
        connect(m_informationCenter, &InformationCenter::sigStartScreenProjection, this,
            &MainWindow::openProjection);
        connect(m_informationCenter, &InformationCenter::sigStopScreenProjection, this,
            &MainWindow::closeProjection);
    }
    // The image area shows the empty sector before any data arrives.
    if (m_processing)
        emit m_processing->sigShowInitImg();
}

MainWindow::~MainWindow()
{
    // Every worker that pushes into or reads from the ring is joined before the ring goes.
    // Playback first, so the recorder writes the last played frame too.
    m_fileRead.reset();
    m_fileSave.reset();
    if (m_dataReceiver)
        m_dataReceiver->stop();
    if (m_processing)
        m_processing->stop();
    m_linkHealthMonitor.reset();
    m_processing.reset();
    if (m_trackedImage)
        m_trackedImage->setDrawTracker(nullptr);
    if (m_projection) {
        m_projection->close();
        delete m_projection;
        m_projection = nullptr;
    }
    if (m_demodulationCurve)
        m_demodulationCurve->close();
    m_demodulationCurve.reset();
    m_dataReceiver.reset();
    m_packetRing.reset();
    m_linkHealth.reset();
    m_searchDev.reset();
    m_recordVideoExport.reset();
    m_fileWriteEchoView.reset();
}

void MainWindow::connectEvdExport()
{
    m_fileWriteEchoView = std::make_unique<FileWriteEchoView>();
    FileWriteEchoView *evd = m_fileWriteEchoView.get();
    connect(m_informationCenter, &InformationCenter::sigDBToEvd, evd,
            &FileWriteEchoView::fDBToEvd);
    connect(evd, &FileWriteEchoView::sigEvdTransformProcess, m_informationCenter,
            &InformationCenter::sigEvdTransformProcess);
    connect(evd, &FileWriteEchoView::sigEvdTransformFailed, m_informationCenter,
            &InformationCenter::sigEvdTransformFailed);

    m_recordVideoExport = std::make_unique<RecordVideoExport>();
    RecordVideoExport *video = m_recordVideoExport.get();
    InformationCenter *hub = m_informationCenter;
    // The video takes the palette and mirroring shown when it starts.
    connect(hub, &InformationCenter::sigDBToMP4, video, [hub, video](QStringList files) {
        DisplaySettings settings;
        settings.colorTable = hub->colorTable();
        settings.mirrorHorizontal = hub->isMirrorHor();
        settings.mirrorVertical = hub->isMirrorVec();
        settings.scaleOn = hub->isShowSonarScale();
        video->fStartMp4Export(files, settings);
    });
    connect(video, &RecordVideoExport::sigDBToMP4ChangedRatio, hub,
            &InformationCenter::sigDBToMP4ChangedRatio);
    connect(video, &RecordVideoExport::sigDBToMP4Failed, hub, &InformationCenter::sigDBToMP4Failed);
    connect(video, &RecordVideoExport::sigTipsCMD, hub, &InformationCenter::sigTipsCMD);
    connect(video, &RecordVideoExport::sigExportRunning, hub, &InformationCenter::setPauseWindow);
    if (m_processing)
        connect(hub, &InformationCenter::sigDBToImage, m_processing.get(), &Processing::DBToImage);
}

void MainWindow::findSceneObjects()
{
    // A missing command layer is not logged; the scene always makes one.
    m_cmdDialog = findSceneObject<CmdDialog>(m_rootObject, QStringLiteral("c_cppCmdDialog"));
    m_showImage = findSceneObject<ShowImage>(m_rootObject, QStringLiteral("c_cppShowImage"));
    m_informationCenter = findSceneObject<InformationCenter>(
        m_rootObject, QStringLiteral("c_cppInformationCenter"));
    if (!m_informationCenter)
        qDebug() << "从qml 获取m_InformationCenter类失败";
    if (!m_showImage) {
        qDebug() << "从qml 获取m_showImage 类失败";
        qDebug() << "从qml 获取类失败"
                 << " m_showImage ";
    }
    m_iniInfo = findSceneObject<IniInfo>(m_rootObject, QStringLiteral("c_cppIniInfo"));
}

void MainWindow::startProcessing()
{
    // Processing reports to the hub and takes its settings from it.
    if (!m_informationCenter)
        return;
    m_processing = std::make_unique<Processing>(*m_packetRing, *m_informationCenter);
    m_processing->setLinkHealth(m_linkHealth.get());
    m_processing->setDrawTracker(m_drawTracker.get());
    m_processing->start();
}

void MainWindow::startLinkHealth()
{
    if (!m_informationCenter)
        return;
    m_linkHealthMonitor
        = std::make_unique<LinkHealthMonitor>(*m_linkHealth, *m_packetRing, *m_informationCenter);
    m_linkHealthMonitor->setDrawTracker(m_drawTracker.get());
    m_linkHealthMonitor->start();
}

void MainWindow::connectProcessing()
{
    if (m_showImage && m_informationCenter) {
        connect(m_showImage, &ShowImage::pixelRatioChanged, this,
            [this] { m_informationCenter->setShowImagePixelRatio(m_showImage->pixelRatio()); });
    }
    if (!m_processing)
        return;
    m_statusFrameThrottle = std::make_unique<StatusFrameThrottle>(*m_informationCenter);
    if (m_showImage)
        connect(
            m_processing.get(), &Processing::sigUpdatePixmap, m_showImage, &ShowImage::setPixmap);
    // The command layer skips settings that the latest frame already carries.
    if (m_cmdDialog)
        connect(
            m_processing.get(), &Processing::sig_packageInfo, m_cmdDialog, &CmdDialog::getCurInfo);
    connect(m_processing.get(), &Processing::sig_packageInfo, this,
        [this](const KtForwardSDK::packageInfo &info) {
            m_informationCenter->f_updatePackageInfo(info);
            m_statusFrameThrottle->offer(info.frameSerialNum, info.utcTime);
        });
    // The chart window comes and goes with the hub's flag; curves while none is open are dropped.
    connect(m_processing.get(), &Processing::sigUpdateDemodulatingChart, this,
        [this](const QList<QPointF> &strength, const QList<QPointF> &phase,
            const QList<QPointF> &contrast) {
            if (m_demodulationCurve)
                m_demodulationCurve->fUpdateCurves(strength, phase, contrast);
        });
}

void MainWindow::followDemodulatingChart()
{
    // The hub signals only changes, so at most one window exists.
    m_demodulationCurve.reset();
    if (!m_informationCenter->isDemodulatingChart())
        return;
    m_demodulationCurve = std::make_unique<DemodulationCurve>();
    m_demodulationCurve->show();
}

void MainWindow::openProjection()
{
    if (m_projection) {
        m_projection->close();
        qDebug() << "关闭投屏1";
        std::exchange(m_projection, nullptr)->deleteLater();
    }
    qDebug() << "打开投屏";
    m_projection = new ProjectionScreen(*m_informationCenter);
    if (m_processing && m_projection->imageItem()) {
        connect(m_processing.get(), &Processing::sigUpdatescreenProjectionPixmap,
            m_projection->imageItem(), &ShowImage::setPixmap);
    }
}

void MainWindow::closeProjection()
{
    if (!m_projection)
        return;
    m_projection->close();
    qDebug() << "关闭投屏2";
    std::exchange(m_projection, nullptr)->deleteLater();
}

void MainWindow::startUdpReceiver(const QString &localAddress)
{
    if (!m_dataReceiver) {
        m_dataReceiver = std::make_unique<DataReceiverHost>(*m_packetRing, m_linkHealth.get());
        if (m_informationCenter) {
            InformationCenter *hub = m_informationCenter;
            connect(m_dataReceiver.get(), &DataReceiverHost::sig_rSonarDataPort, hub,
                &InformationCenter::setHostUdpPort);
            // Connected, yet the host address cannot be bound: the data is
            // received on every address, and the user learns why.
            connect(m_dataReceiver.get(), &DataReceiverHost::sigFellBack, hub,
                [hub](const QString &address) {
                    emit hub->sigTipsCMD(QCoreApplication::translate(
                        "MainWindow", "无法在 %1 接收声纳数据，已改为在所有地址接收")
                                             .arg(address));
                });
            // Live datagrams would interleave with the played frames in the one
            // ring (and in a recording made meanwhile): a sonar that still
            // sends is ignored until the playback stops.
            DataReceiverHost *receiver = m_dataReceiver.get();
            connect(hub, &InformationCenter::isReadingFileChanged, receiver,
                [hub, receiver] { receiver->setLiveHeld(hub->isReadingFile()); });
            receiver->setLiveHeld(hub->isReadingFile());
        }
    }
    m_dataReceiver->startOn(localAddress);
}

void MainWindow::connectCommandLayer()
{
    if (!m_cmdDialog || !m_informationCenter)
        return;
    InformationCenter *hub = m_informationCenter;
    CmdDialog *cmd = m_cmdDialog;
    connect(cmd, &CmdDialog::sig_recvSonarPort, this, [hub](const QString &port) {
        hub->setHostUdpPort(port);
        qDebug().noquote() << "显控接收声纳数据的端口：" << port;
    });
    cmd->setIsPlus(hub->f_userStatusIsPlus(hub->userStatus()));
    connect(hub, &InformationCenter::userStatusChanged, this,
            [hub, cmd] { cmd->setIsPlus(hub->f_userStatusIsPlus(hub->userStatus())); });
    m_reconnection = std::make_unique<Reconnection>(*hub, *cmd);
}
