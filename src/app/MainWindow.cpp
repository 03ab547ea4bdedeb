#include "MainWindow.h"

#include "core/BeforeFirstFrame.h"
#include "core/FrameDrawTracker.h"
#include "core/FrameWatch.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "core/StatusFrameThrottle.h"
#include "datapath/DataReceiverHost.h"
#include "datapath/LinkHealth.h"
#include "datapath/LinkHealthMonitor.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "device/CmdDialog.h"
#include "device/DataPortWatch.h"
#include "device/Reconnection.h"
#include "device/SearchDev.h"
#include "display/DemodulationCurve.h"
#include "display/ProjectionScreen.h"
#include "display/ShowImage.h"
#include "nav/NavControl.h"
#include "nav/NavReplay.h"
#include "recording/ExportQueue.h"
#include "recording/FileRead.h"
#include "recording/FileSave.h"
#include "recording/FileWriteEchoView.h"
#include "recording/PlaybackMarks.h"
#include "recording/RecordVideoExport.h"
#include "recording/RecordingGapMark.h"
#include "recording/TargetPinsKeeper.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaType>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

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
    m_packetRing = std::make_unique<PacketRing>(
        uint16_t(KtForwardSDK::kPacketSlotSize), uint16_t(KtForwardSDK::kRingSlotCount));
    m_linkHealth = std::make_unique<LinkHealth>();
    m_drawTracker = std::make_unique<FrameDrawTracker>();
    findSceneObjects();
    startFrameWatch();
    m_trackedImage = m_showImage;
    if (m_trackedImage)
        m_trackedImage->setDrawTracker(m_drawTracker.get());
    startProcessing();

    if (m_informationCenter && m_cmdDialog && m_iniInfo)
        m_searchDev = std::make_unique<SearchDev>(*m_informationCenter, *m_cmdDialog, *m_iniInfo);
    startUdpReceiver(DataReceiverHost::kAnyAddress);
    startLinkHealth();
    if (m_iniInfo && m_informationCenter) {
        InformationCenter *hub = m_informationCenter;
        connect(m_iniInfo, &IniInfo::sigNotSaved, hub, [hub](const QString &fileName) {
            emit hub->sigTipsCMD(tr("设置无法保存：") + fileName);
        });
        for (const QString &file : m_iniInfo->setAsideFiles())
            emit hub->sigTipsCMD(tr("设置文件无法读取，已使用默认值：") + file);
    }
    if (m_informationCenter && m_cmdDialog) {
        LinkHealth *health = m_linkHealth.get();
        m_dataPortWatch = std::make_unique<DataPortWatch>(
            *m_informationCenter, [health] { return health->value(LinkHealth::Datagrams); });
        connect(m_cmdDialog, &CmdDialog::sigStarted, m_dataPortWatch.get(), &DataPortWatch::arm);
    }

    // Once connected, receive only on the local address of the sonar's network.
    if (m_informationCenter) {
        connect(m_informationCenter, &InformationCenter::connectStatusChanged, this, [this] {
            InformationCenter *hub = m_informationCenter;
            // Connected, only the head's datagrams are taken: another sonar
            // sending to the port must not mix into the picture or a recording.
            if (hub->f_connnectStatusIsConnected(hub->connectStatus())) {
                startUdpReceiver(hub->hostIp());
                m_dataReceiver->setAcceptedSource(hub->dstIp());
            } else if (m_dataReceiver) {
                m_dataReceiver->setAcceptedSource(QString());
            }
        });
    }
    // The recorder and playback connect themselves to the hub's requests.
    if (m_informationCenter) {
        m_fileSave = std::make_unique<FileSave>(*m_packetRing, *m_informationCenter);
        m_fileRead = std::make_unique<FileRead>(*m_packetRing, *m_informationCenter);
        m_playbackMarks = std::make_unique<PlaybackMarks>(*m_informationCenter);
        m_recordingGapMark
            = std::make_unique<RecordingGapMark>(*m_informationCenter, *m_playbackMarks);
        // Live bookmarks go beside the file the recorder really writes, which
        // is not the chosen name when that was taken. Queued: the marks take
        // the chosen name from the same request after the recorder has run.
        connect(
            m_fileSave.get(), &FileSave::sigRecordingSeries, m_playbackMarks.get(),
            [this](const QString &firstPath) {
                if (m_informationCenter->isSavingFile())
                    m_playbackMarks->startRecording(firstPath);
            },
            Qt::QueuedConnection);
        if (auto *bar = findSceneObject<QObject>(m_rootObject, QStringLiteral("c_readFileCtl")))
            bar->setProperty("m_marks", QVariant::fromValue<QObject *>(m_playbackMarks.get()));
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
    // The exports' work refers to their exporters and the clip export: it
    // is cancelled and joined before they go.
    m_exportQueue.reset();
    // Every worker that pushes into or reads from the ring is joined before the ring goes.
    // Playback first, so the recorder writes the last played frame too.
    m_fileRead.reset();
    m_fileSave.reset();
    m_recordingGapMark.reset();
    m_pinsKeeper.reset();
    m_playbackMarks.reset();
    if (m_dataReceiver)
        m_dataReceiver->stop();
    if (m_processing)
        m_processing->stop();
    m_linkHealthMonitor.reset();
    m_processing.reset();
    if (m_trackedImage)
        m_trackedImage->setDrawTracker(nullptr);
    m_frameWatch.reset();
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
    m_dataPortWatch.reset();
    m_linkHealth.reset();
    m_searchDev.reset();
    m_recordVideoExport.reset();
    m_fileWriteEchoView.reset();
}

void MainWindow::connectEvdExport()
{
    // The exports run behind the scene's export bar, which shows their
    // progress and offers to cancel them.
    m_exportQueue = std::make_unique<ExportQueue>();
    connect(m_exportQueue.get(), &ExportQueue::sigTipsCMD, m_informationCenter,
        &InformationCenter::sigTipsCMD);
    if (auto *bar = findSceneObject<QObject>(m_rootObject, QStringLiteral("c_exportBar")))
        bar->setProperty("m_queue", QVariant::fromValue<QObject *>(m_exportQueue.get()));
    m_playbackMarks->setExportQueue(m_exportQueue.get());

    m_fileWriteEchoView = std::make_unique<FileWriteEchoView>(*m_exportQueue);
    FileWriteEchoView *evd = m_fileWriteEchoView.get();
    connect(m_informationCenter, &InformationCenter::sigDBToEvd, evd, &FileWriteEchoView::fDBToEvd);
    connect(evd, &FileWriteEchoView::sigEvdTransformProcess, m_informationCenter,
        &InformationCenter::sigEvdTransformProcess);
    connect(evd, &FileWriteEchoView::sigEvdTransformFailed, m_informationCenter,
        &InformationCenter::sigEvdTransformFailed);
    connect(
        evd, &FileWriteEchoView::sigTipsCMD, m_informationCenter, &InformationCenter::sigTipsCMD);

    m_recordVideoExport = std::make_unique<RecordVideoExport>(*m_exportQueue);
    RecordVideoExport *video = m_recordVideoExport.get();
    InformationCenter *hub = m_informationCenter;
    // The video takes the palette and mirroring shown when it starts.
    connect(hub, &InformationCenter::sigDBToMP4, video, [hub, video](QStringList files) {
        DisplaySettings settings;
        settings.colorTable = hub->colorTable();
        settings.mirrorHorizontal = hub->isMirrorHor();
        settings.mirrorVertical = hub->isMirrorVec();
        settings.scaleOn = hub->isShowSonarScale();
        // The hub holds only codecs it accepted.
        video->setCodec(VideoCodec::parse(hub->videoCodec()).value_or(VideoCodec::H264));
        video->fStartMp4Export(files, settings);
    });
    connect(video, &RecordVideoExport::sigDBToMP4ChangedRatio, hub,
        &InformationCenter::sigDBToMP4ChangedRatio);
    connect(video, &RecordVideoExport::sigDBToMP4Failed, hub, &InformationCenter::sigDBToMP4Failed);
    connect(video, &RecordVideoExport::sigTipsCMD, hub, &InformationCenter::sigTipsCMD);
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
    // The start-up picture's empty record would show zeros where the
    // restored values belong.
    connect(m_processing.get(), &Processing::sig_packageInfo, this,
        [this](const KtForwardSDK::packageInfo &info) {
            if (!FrameWatch::isFrameRecord(info))
                return;
            m_informationCenter->f_updatePackageInfo(info);
            m_statusFrameThrottle->offer(info.frameSerialNum, info.utcTime);
            if (m_frameWatch)
                m_frameWatch->recordShown(info);
        });
    // The chart window comes and goes with the hub's flag; curves while none is open are dropped.
    connect(m_processing.get(), &Processing::sigUpdateDemodulatingChart, this,
        [this](const QList<QPointF> &strength, const QList<QPointF> &phase,
            const QList<QPointF> &contrast) {
            if (m_demodulationCurve)
                m_demodulationCurve->fUpdateCurves(strength, phase, contrast);
        });
}

void MainWindow::feedNavigation(NavControl &nav)
{
    if (!m_processing)
        return;
    // The start-up picture's empty record carries no fix of the head.
    connect(m_processing.get(), &Processing::sig_packageInfo, &nav,
        [&nav](const KtForwardSDK::packageInfo &info) {
            if (FrameWatch::isFrameRecord(info))
                nav.takeHeader(info);
        });
    // A recording keeps the outside sources' inputs beside its record files.
    if (m_fileSave)
        connect(&nav, &NavControl::navInputs, m_fileSave.get(),
            [fileSave = m_fileSave.get()](const QString &, const QVector<NavInput> &inputs) {
                // A batch holds the inputs of one source, all of one kind.
                if (inputs.isEmpty())
                    return;
                fileSave->takeNavInputs(inputs.front().line.kind == NavSidecarLine::Kind::Mavlink
                        ? NavSourceChoice::Origin::Mavlink
                        : NavSourceChoice::Origin::Nmea,
                    inputs);
            });
}

void MainWindow::replayNavigation(NavReplay &replay)
{
    if (!m_processing || !m_fileRead)
        return;
    connect(m_fileRead.get(), &FileRead::seriesOpened, &replay, &NavReplay::open);
    InformationCenter *hub = m_informationCenter;
    connect(hub, &InformationCenter::isReadingFileChanged, &replay, [hub, &replay] {
        if (!hub->isReadingFile())
            replay.close();
    });
    connect(m_processing.get(), &Processing::sig_packageInfo, &replay,
        [&replay](const KtForwardSDK::packageInfo &info) {
            if (FrameWatch::isFrameRecord(info))
                replay.showFrame(info);
        });
}

void MainWindow::keepPins(TargetPins &pins)
{
    if (!m_playbackMarks)
        return;
    m_pinsKeeper = std::make_unique<TargetPinsKeeper>(pins);
    m_pinsKeeper->follow(*m_playbackMarks);
    connect(m_pinsKeeper.get(), &TargetPinsKeeper::sigTipsCMD, m_informationCenter,
        &InformationCenter::sigTipsCMD);
}

void MainWindow::startFrameWatch()
{
    if (!m_informationCenter)
        return;
    InformationCenter *hub = m_informationCenter;
    m_frameWatch = std::make_unique<FrameWatch>(*hub);
    if (m_cmdDialog)
        connect(m_cmdDialog, &CmdDialog::headStartedChanged, m_frameWatch.get(),
            &FrameWatch::setHeadStarted);
    if (!m_iniInfo)
        return;
    IniInfo *ini = m_iniInfo;
    BeforeFirstFrame::apply(*hub, *ini);
    // A new head, or the live view after a playback: nothing of it shown yet.
    connect(hub, &InformationCenter::connectStatusChanged, this, [hub, ini] {
        if (hub->f_connnectStatusIsConnected(hub->connectStatus()))
            BeforeFirstFrame::apply(*hub, *ini);
    });
    connect(hub, &InformationCenter::isReadingFileChanged, this, [hub, ini] {
        if (!hub->isReadingFile())
            BeforeFirstFrame::apply(*hub, *ini);
    });
}

void MainWindow::followDemodulatingChart()
{
    // The hub signals only changes, so at most one window exists.
    m_demodulationCurve.reset();
    if (!m_informationCenter->isDemodulatingChart())
        return;
    m_demodulationCurve = std::make_unique<DemodulationCurve>();
    m_demodulationCurve->setGeometry(chartPlacement());
    m_demodulationCurve->show();
}

QRect MainWindow::chartPlacement() const
{
    // The chart window must leave the settings panel, whose switch closes
    // it, uncovered.
    auto *window = qobject_cast<QQuickWindow *>(m_rootObject);
    if (!window || !window->screen())
        return DemodulationCurve::placement(QRect(), QRect());
    QRect avoid;
    if (auto *panel = m_rootObject->findChild<QQuickItem *>(QStringLiteral("c_setting"))) {
        const QPointF topLeft = panel->mapToGlobal(QPointF(0, 0));
        avoid = QRect(topLeft.toPoint(), QSize(int(panel->width()), int(panel->height())));
    }
    return DemodulationCurve::placement(avoid, window->screen()->availableGeometry());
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
    // The range rule's upper limit is the current work mode's, as the head reports it.
    cmd->setMaxRange(hub->maxRange());
    connect(hub, &InformationCenter::maxRangeChanged, cmd,
        [hub, cmd] { cmd->setMaxRange(hub->maxRange()); });
    m_reconnection = std::make_unique<Reconnection>(
        *hub, *cmd, m_searchDev ? &m_searchDev->headRestore() : nullptr);
}
