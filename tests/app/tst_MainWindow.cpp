#include "app/MainWindow.h"
#include "app/SceneTypes.h"
#include "common/LogCapture.h"
#include "common/ScriptedPeer.h"
#include "common/SonarFrames.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "datapath/ColorPalettes.h"
#include "device/CmdDialog.h"
#include "display/DemodulationCurve.h"
#include "display/ProjectionScreen.h"
#include "display/ShowImage.h"
#include "nav/NavControl.h"
#include "nav/NavReplay.h"
#include "nav/NavSidecarReader.h"
#include "nav/NavSidecarWriter.h"
#include "recording/BookmarkFile.h"
#include "recording/PlaybackMarks.h"
#include "sdk/CommandProtocol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QValueAxis>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

const QString kPortLine = QStringLiteral("接收声纳udp 数据的端口： %1 ip: %2");

// Holds a UDP port on all addresses, as another station would.
class PortHolder {
public:
    explicit PortHolder(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(port);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    ~PortHolder() { release(); }
    bool bound() const { return m_bound; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

// Sends datagrams to a port on the loopback address, as a sonar would.
bool sendTo(uint16_t port, const std::vector<QByteArray> &datagrams)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool sent = fd >= 0;
    for (const QByteArray &d : datagrams) {
        sent = sent
            && ::sendto(fd, d.constData(), std::size_t(d.size()), 0,
                   reinterpret_cast<sockaddr *>(&a), sizeof a)
                == d.size();
    }
    if (fd >= 0)
        ::close(fd);
    return sent;
}

// A stand-in for the scene: the application objects below a root object,
// nested as the scene nests them.
struct Scene {
    Scene()
    {
        auto *content = new QObject(&root);
        hub = new InformationCenter(content);
        hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
        ini = new IniInfo(content);
        ini->setObjectName(QStringLiteral("c_cppIniInfo"));
        cmd = new CmdDialog(content);
        cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
        readFileCtl = new QObject(content);
        readFileCtl->setObjectName(QStringLiteral("c_readFileCtl"));
    }
    QObject root;
    InformationCenter *hub;
    IniInfo *ini;
    CmdDialog *cmd;
    QObject *readFileCtl; // the playback bar, given its marks by MainWindow
};

} // namespace

class tst_MainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void hubFollowsReceiverPort();
    void receiverReplacedWhenConnected();
    void otherStatusesKeepReceiver();
    void missingHubIsLogged();
    void reconnectionByUserLevel_data();
    void reconnectionByUserLevel();
    void specialUserRetriesTheStoredPair();
    void commandLayerPortReachesHub_data();
    void commandLayerPortReachesHub();
    void userLevelReachesCommandLayer_data();
    void userLevelReachesCommandLayer();
    void liveFrameReachesImageItem();
    void sceneShowsNoStaleState();
    void chartWindowFollowsHubFlag();
    void projectionRequests();
    void recordAndPlayBack();
    void liveBookmarkGoesBesideTheFileRecorded();
    void navigationInputsGoBesideTheRecording();
    void liveDataIgnoredWhilePlaying();
    void playbackShowsTheRecordedNavigation();
    void unbindableHostAddressFallsBackWithTip();
    void linkLossReachesHub();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// The settings object writes into the working directory.
void tst_MainWindow::initTestCase()
{
    registerSceneTypes();
}

void tst_MainWindow::init()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void tst_MainWindow::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void tst_MainWindow::hubFollowsReceiverPort()
{
    PortHolder otherStation(5008);
    QVERIFY(otherStation.bound());
    Scene scene;
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(scene.hub->hostUdpPort(), QStringLiteral("5009"));
}

void tst_MainWindow::receiverReplacedWhenConnected()
{
    auto otherStation = std::make_unique<PortHolder>(5008);
    QVERIFY(otherStation->bound());
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(scene.hub->hostUdpPort(), QStringLiteral("5009"));

    // The new receiver binds the hub's host address; with 5008 free again it takes it.
    otherStation.reset();
    scene.hub->setHostIp(QStringLiteral("127.0.0.1"));
    scene.hub->f_setConnectStatusConnected();
    QTRY_COMPARE(scene.hub->hostUdpPort(), QStringLiteral("5008"));
    QCOMPARE(log.count(kPortLine.arg(5009).arg("0.0.0.0")), 1);
    QCOMPARE(log.count(kPortLine.arg(5008).arg("127.0.0.1")), 1);

    // Connected again (a new connection): replaced again, on the new host address.
    const QString namespaceAddress = QString::fromLatin1(qgetenv("VV_HOST_IP"));
    QVERIFY(!namespaceAddress.isEmpty());
    scene.hub->setHostIp(namespaceAddress);
    scene.hub->f_setConnectStatusConnected();
    QTRY_COMPARE(log.count(kPortLine.arg(5008).arg(namespaceAddress)), 1);
}

void tst_MainWindow::otherStatusesKeepReceiver()
{
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);

    scene.hub->setHostIp(QStringLiteral("127.0.0.1"));
    scene.hub->f_setConnectStatusTryConnect();
    scene.hub->f_setConnectStatusNone();
    QTest::qWait(300);
    QCOMPARE(log.countStartingWith(QStringLiteral("接收声纳udp 数据的端口：")), 1);
}

void tst_MainWindow::missingHubIsLogged()
{
    QObject root;
    LogCapture log;
    {
        MainWindow mainWindow(&root);
    }
    QCOMPARE(log.count(QStringLiteral("从qml 获取m_InformationCenter类失败")), 1);
}

void tst_MainWindow::reconnectionByUserLevel_data()
{
    QTest::addColumn<InformationCenter::UserStatus>("level");
    QTest::addColumn<int>("status"); // the hub's connection state when the loss is found
    QTest::addColumn<QStringList>("reaction");
    // The footer leaves "connected" (the glue shows the connecting state)
    // while the station searches.
    QTest::newRow("standard user sees the loss and searches anew")
        << InformationCenter::UserStatus::Lite << 2
        << QStringList { "tip 与声纳的连接已断开，正在重新搜索", "status 1", "create false",
               "create true", "search true" };
    QTest::newRow("standard user already searching searches on")
        << InformationCenter::UserStatus::Lite << 1
        << QStringList { "create false", "create true", "search true" };
    // The connect button stopped the search: the heartbeat ends too.
    QTest::newRow("standard user who stopped the search")
        << InformationCenter::UserStatus::Lite << 0 << QStringList { "report 断开连接" };
    // The developer reconnects by hand, but is told of the loss.
    QTest::newRow("developer is told and reconnects by hand")
        << InformationCenter::UserStatus::Plus << 2 << QStringList { "tip 与声纳的连接已断开" };
}

void tst_MainWindow::reconnectionByUserLevel()
{
    QFETCH(InformationCenter::UserStatus, level);
    QFETCH(int, status);
    QFETCH(QStringList, reaction);
    QStringList seen; // outlives the scene, whose command layer reports as it goes
    Scene scene;
    scene.hub->setUserStatus(level);
    if (status == 1)
        scene.hub->f_setConnectStatusTryConnect();
    else if (status == 2)
        scene.hub->f_setConnectStatusConnected();
    MainWindow mainWindow(&scene.root);
    connect(scene.hub, &InformationCenter::sigCreateSearchThread, this,
        [&seen](bool on) { seen << QStringLiteral("create ") + (on ? "true" : "false"); });
    connect(scene.hub, &InformationCenter::sigSearching, this,
        [&seen](bool on) { seen << QStringLiteral("search ") + (on ? "true" : "false"); });
    connect(scene.hub, &InformationCenter::sigTipsCMD, this,
        [&seen](const QString &tip) { seen << QStringLiteral("tip ") + tip; });
    connect(scene.hub, &InformationCenter::connectStatusChanged, this, [&seen, &scene] {
        seen << QStringLiteral("status %1").arg(int(scene.hub->connectStatus()));
    });
    connect(scene.cmd, &CmdDialog::sig_cmdMsg, this,
        [&seen](const QString &text) { seen << QStringLiteral("report ") + text; });
    connect(scene.cmd, &CmdDialog::sigFailed, this,
        [&seen] { seen << QStringLiteral("connect failed"); });

    emit scene.cmd->sig_disconnect();
    QCOMPARE(seen, reaction);
    // A later failure while the search runs says nothing more.
    if (status == 2 && level == InformationCenter::UserStatus::Lite) {
        seen.clear();
        emit scene.cmd->sig_disconnect();
        QCOMPARE(seen, (QStringList { "create false", "create true", "search true" }));
    }
}

// A special user's station retries the sonar and host addresses of its
// last connection, in the background: the head sees the new connection
// come from the stored host address.
void tst_MainWindow::specialUserRetriesTheStoredPair()
{
    const QString sonarIp = QString::fromLatin1(qgetenv("VV_PEER2_IP"));
    const QString hostIp = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    QVERIFY(!sonarIp.isEmpty() && !hostIp.isEmpty());
    ScriptedPeer head(KtForwardSDK::kCommandPort, sonarIp.toStdString());
    QVERIFY(head.listening());
    Scene scene;
    scene.hub->setUserStatus(InformationCenter::UserStatus::Pro);
    MainWindow mainWindow(&scene.root);
    QVERIFY(scene.cmd->tryConnect(sonarIp, hostIp));
    QTRY_COMPARE(head.connections(), 1);
    QCOMPARE(QString::fromStdString(head.clientAddress()), hostIp);
    QSignalSpy reports(scene.cmd, &CmdDialog::sig_cmdMsg);

    emit scene.cmd->sig_disconnect();
    QVERIFY(scene.cmd->isReconnecting());
    QTRY_COMPARE(head.connections(), 2);
    QCOMPARE(QString::fromStdString(head.clientAddress()), hostIp);
    QTRY_VERIFY(reports.count() >= 1);
    QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("连接成功：") + sonarIp);
    // The head is then told again what a first connect tells it, time first.
    QTRY_VERIFY(reports.count() >= 2);
    QCOMPARE(reports.at(1).at(0).toString(), QStringLiteral("UTC授时"));
    QVERIFY(scene.cmd->connectOrNot());
    QCOMPARE(scene.cmd->lastSonarIp(), sonarIp);
    QCOMPARE(scene.cmd->lastHostIp(), hostIp);
    // The retried connection carries commands.
    scene.cmd->syncSetting(1);
    QVERIFY(head.waitForFrames(1, 2000));
    QCOMPARE(int(head.frames().back().at(3)), int(KtForwardSDK::SyncMode));
}

void tst_MainWindow::commandLayerPortReachesHub_data()
{
    QTest::addColumn<QString>("port");
    QTest::newRow("another port") << QStringLiteral("6001");
    QTest::newRow("the receiver's own") << QStringLiteral("5008");
}

// The port that the command layer told the sonar becomes the hub's port.
void tst_MainWindow::commandLayerPortReachesHub()
{
    QFETCH(QString, port);
    PortHolder otherStation(5008);
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(scene.hub->hostUdpPort(), QStringLiteral("5009"));
    emit scene.cmd->sig_recvSonarPort(port);
    QCOMPARE(scene.hub->hostUdpPort(), port);
    QCOMPARE(log.count(QStringLiteral("显控接收声纳数据的端口： ") + port), 1);
}

void tst_MainWindow::userLevelReachesCommandLayer_data()
{
    QTest::addColumn<InformationCenter::UserStatus>("initial");
    QTest::addColumn<InformationCenter::UserStatus>("later");
    QTest::newRow("developer from the start, then standard")
        << InformationCenter::UserStatus::Plus << InformationCenter::UserStatus::Lite;
    QTest::newRow("standard, then developer")
        << InformationCenter::UserStatus::Lite << InformationCenter::UserStatus::Plus;
    QTest::newRow("special, then developer")
        << InformationCenter::UserStatus::Pro << InformationCenter::UserStatus::Plus;
    QTest::newRow("developer, then special")
        << InformationCenter::UserStatus::Plus << InformationCenter::UserStatus::Pro;
}

// The command layer knows the developer level at start and after every change.
void tst_MainWindow::userLevelReachesCommandLayer()
{
    QFETCH(InformationCenter::UserStatus, initial);
    QFETCH(InformationCenter::UserStatus, later);
    Scene scene;
    scene.hub->setUserStatus(initial);
    scene.cmd->setIsPlus(initial != InformationCenter::UserStatus::Plus);
    MainWindow mainWindow(&scene.root);
    QCOMPARE(scene.cmd->isPlus(), initial == InformationCenter::UserStatus::Plus);
    scene.hub->setUserStatus(later);
    QCOMPARE(scene.cmd->isPlus(), later == InformationCenter::UserStatus::Plus);
}

// The application's scene and wiring: the start-up sector fills the image
// item, and a frame sent to the data port reaches the item as a picture and
// the state hub as frame properties, which the item's bindings follow.
void tst_MainWindow::liveFrameReachesImageItem()
{
    QQmlApplicationEngine engine;
    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("devName"), QStringLiteral("Vantorviewer"));
    context->setContextProperty(QStringLiteral("showLogo"), true);
    context->setContextProperty(QStringLiteral("versionNum"), QStringLiteral("V0"));
    context->setContextProperty(QStringLiteral("buildTime"), QStringLiteral("0"));
    context->setContextProperty(QStringLiteral("c_udpCommandReceiver"), nullptr);
    engine.load(QUrl::fromLocalFile(QStringLiteral(VV_SOURCE_DIR "/qmlsource/main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();
    auto *item = root->findChild<ShowImage *>(QStringLiteral("c_cppShowImage"));
    auto *hub = root->findChild<InformationCenter *>(QStringLiteral("c_cppInformationCenter"));
    QVERIFY(item && hub);

    // The fitted picture covers the item, give or take the last pixel the
    // fitting truncates.
    auto covers = [item](QSize size) {
        const QSize s = item->picture().size();
        return std::abs(s.width() - size.width()) <= 1 && std::abs(s.height() - size.height()) <= 1;
    };
    LogCapture log;
    MainWindow mainWindow(root);
    // The image area is the window above its 28-pixel footer.
    QTRY_VERIFY(covers(QSize(1024, 768 - 28)));
    QCOMPARE(hub->showImageWidth(), 1024.0);
    QCOMPARE(hub->showImageHeight(), 740.0);
    QCOMPARE(item->maxDist(), 90.0);
    QCOMPARE(item->horAngle(), 60.0);
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);

    SonarFrames::Beams beams;
    beams.serial = 42;
    QVERIFY(sendTo(5008, SonarFrames::beamFrame(beams, [](int) { return uint8_t(200); })));
    QTRY_COMPARE(hub->frameSerialNum(), uint32_t(42));
    QCOMPARE(item->horAngle(), 120.0);
    QCOMPARE(item->maxDist(), 10.0);
    QTRY_VERIFY(hub->screenActualRatio() > 40);

    // Averaged with the empty buffer: 100 on the orange palette, 5 m out and
    // 15 degrees left of the centre line (clear of rings and bearing lines).
    const QImage picture = item->picture().toImage();
    const double r = 5 * hub->screenActualRatio();
    const double a = -15 * M_PI / 180;
    const QPoint at(int(hub->sonarInScreenOriginX() + r * std::sin(a)),
        int(hub->sonarInScreenOriginY() - r * std::cos(a)));
    QCOMPARE(picture.pixel(at), ColorTable::palette(ColorTable::Orange).at(100));

    // A new window pixel ratio reaches the hub (the next paint sets the
    // window's own ratio again).
    item->setPixelRatio(1.5);
    QCOMPARE(hub->showImagePixelRatio(), 1.5);
}

static QList<DemodulationCurve *> chartWindows()
{
    QList<DemodulationCurve *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *chart = qobject_cast<DemodulationCurve *>(w))
            found.append(chart);
    }
    return found;
}

// The real scene before its first frame, in the DOA mode and after a
// playback: restored values and "—" instead of zeros and 1970, the work
// mode's slider as the way back from the DOA mode, and the start-up picture
// again once the playback has stopped.
void tst_MainWindow::sceneShowsNoStaleState()
{
    QQmlApplicationEngine engine;
    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("devName"), QStringLiteral("Vantorviewer"));
    context->setContextProperty(QStringLiteral("showLogo"), true);
    context->setContextProperty(QStringLiteral("versionNum"), QStringLiteral("V0"));
    context->setContextProperty(QStringLiteral("buildTime"), QStringLiteral("0"));
    context->setContextProperty(QStringLiteral("c_udpCommandReceiver"), nullptr);
    engine.load(QUrl::fromLocalFile(QStringLiteral(VV_SOURCE_DIR "/qmlsource/main.qml")));
    QCOMPARE(engine.rootObjects().size(), 1);
    QObject *root = engine.rootObjects().first();
    auto *item = root->findChild<ShowImage *>(QStringLiteral("c_cppShowImage"));
    auto *hub = root->findChild<InformationCenter *>(QStringLiteral("c_cppInformationCenter"));
    QVERIFY(item && hub);
    MainWindow mainWindow(root);
    // The start-up picture, once drawn for the item's size.
    const auto fitted = [item] {
        const QSize s = item->picture().size();
        return item->width() > 0 && std::abs(s.width() - int(item->width())) <= 1
            && std::abs(s.height() - int(item->height())) <= 1;
    };
    QTRY_VERIFY(fitted());
    const QImage startUp = item->picture().toImage();
    const auto child = [root](const char *name) {
        return root->findChild<QObject *>(QString::fromLatin1(name));
    };
    const auto valueText = [](QObject *slider) {
        QObject *text
            = slider ? slider->findChild<QObject *>(QStringLiteral("sliderValue")) : nullptr;
        return text ? text->property("text").toString() : QStringLiteral("missing");
    };
    QObject *status = child("c_ConnectStatusMsg");
    QVERIFY(status);
    const auto lineText = [status](const char *name) {
        QObject *line = status->findChild<QObject *>(QString::fromLatin1(name));
        return line ? line->property("text").toString() : QStringLiteral("missing");
    };

    // Nothing stored, no frame yet: gamma 1 and the base brightness, no number, no time.
    QVERIFY(!hub->hasFrame());
    QCOMPARE(valueText(child("c_gammaSlider")), QStringLiteral("1"));
    QCOMPARE(valueText(child("c_generalSlider")), QString::number(hub->brightnessBase()));
    QCOMPARE(lineText("c_frameLine"), QStringLiteral("帧号：—"));
    QCOMPARE(lineText("c_timeLine"), QStringLiteral("—"));

    // The DOA mode hides the picture's sliders, never the work mode's.
    QObject *workMode = child("c_workModelSlider");
    QVERIFY(workMode);
    hub->setSupportWorkModel({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3") });
    hub->setWorkModeNum(3);
    hub->slotsIsDoaData(true);
    QVERIFY(workMode->property("visible").toBool());
    QVERIFY(!child("c_gammaSlider")->property("visible").toBool());
    hub->slotsIsDoaData(false);

    // A played file's frames show, and go once it has ended.
    const QString file = m_dir->filePath(QStringLiteral("played.DB"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        for (uint32_t serial = 21; serial <= 23; ++serial) {
            SonarFrames::Beams beams;
            beams.serial = serial;
            for (QByteArray p : SonarFrames::beamFrame(beams, [](int) { return uint8_t(200); })) {
                p.resize(qsizetype(KtForwardSDK::kPacketSlotSize), '\0');
                QCOMPARE(out.write(p), p.size());
            }
        }
    }
    emit hub->sigReadFile(QUrl::fromLocalFile(file).toString());
    QTRY_VERIFY(hub->hasFrame());
    QTRY_VERIFY(lineText("c_frameLine").startsWith(QStringLiteral("帧号：2")));
    const QImage played = item->picture().toImage();
    QVERIFY(played != startUp);
    emit hub->sigStopReadFile();
    QVERIFY(!hub->isReadingFile());
    QVERIFY(!hub->hasFrame());
    QCOMPARE(lineText("c_frameLine"), QStringLiteral("帧号：—"));
    QTRY_COMPARE(item->picture().toImage(), startUp);
}

void tst_MainWindow::chartWindowFollowsHubFlag()
{
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    QVERIFY(chartWindows().isEmpty());

    scene.hub->setIsDemodulatingChart(true);
    QCOMPARE(chartWindows().size(), 1);
    QVERIFY(chartWindows().first()->isVisible());
    chartWindows().first()->axis(0)->setRange(5, 6);

    scene.hub->setIsDemodulatingChart(false);
    QVERIFY(chartWindows().isEmpty());
    QCOMPARE(log.count(QStringLiteral("折线析构函数调用")), 1);

    // A fresh window starts from the initial ranges.
    scene.hub->setIsDemodulatingChart(true);
    QCOMPARE(chartWindows().size(), 1);
    QCOMPARE(chartWindows().first()->axis(0)->max(), 1500.0);
}

void tst_MainWindow::projectionRequests()
{
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    // A stop with nothing open logs nothing.
    emit scene.hub->sigStopScreenProjection();
    QCOMPARE(log.countStartingWith(QStringLiteral("关闭投屏")), 0);

    // The scene's switch turns itself off on sigNoScreen by asking for a stop.
    QObject::connect(scene.hub, &InformationCenter::sigNoScreen, scene.hub,
        [hub = scene.hub] { emit hub->sigStopScreenProjection(); });
    QSignalSpy noScreen(scene.hub, &InformationCenter::sigNoScreen);
    emit scene.hub->sigStartScreenProjection();
    emit scene.hub->sigStartScreenProjection();
    const QStringList lines = log.lines();
    const int firstOpen = int(lines.indexOf(QStringLiteral("打开投屏")));
    const int close1 = int(lines.indexOf(QStringLiteral("关闭投屏1")));
    QVERIFY(firstOpen >= 0);
    QVERIFY(close1 > firstOpen);
    QCOMPARE(int(lines.lastIndexOf(QStringLiteral("打开投屏"))) > close1, true);

    // Only the second projection reports (the replaced one stays silent); its stop ends it.
    QTRY_COMPARE(noScreen.count(), 1);
    QTRY_COMPARE(log.count(QStringLiteral("关闭投屏2")), 1);
    QVERIFY(!scene.hub->isScreenProjection());
}

// A chosen name that is taken sends the recording to a free series name; its
// live bookmarks go beside that file, not beside the one left untouched.
void tst_MainWindow::liveBookmarkGoesBesideTheFileRecorded()
{
    Scene scene;
    LogCapture log;
    auto mainWindow = std::make_unique<MainWindow>(&scene.root);
    InformationCenter *hub = scene.hub;
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);
    QDir dir(m_dir->filePath(QStringLiteral("taken")));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    const QString chosen = dir.filePath(QStringLiteral("dive.DB"));
    {
        QFile foreign(chosen);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("not ours");
    }
    emit hub->sigSaveFile(QUrl::fromLocalFile(chosen).toString());
    QVERIFY(hub->isSavingFile());
    std::vector<QByteArray> sent;
    SonarFrames::Beams beams;
    beams.serial = 21;
    for (const QByteArray &p : SonarFrames::beamFrame(beams, [](int) { return uint8_t(90); }))
        sent.push_back(p);
    QVERIFY(sendTo(5008, sent));
    QTRY_VERIFY(hub->frameSerialNum() >= 21);
    auto *marks
        = qobject_cast<PlaybackMarks *>(scene.readFileCtl->property("m_marks").value<QObject *>());
    QVERIFY(marks);
    QVERIFY(marks->addBookmark(QStringLiteral("wreck")));
    emit hub->sigStopSaveFile();
    QTRY_VERIFY(!hub->isSavingFile());
    mainWindow.reset();

    QVERIFY(!QFileInfo::exists(BookmarkFile::pathFor(chosen)));
    const QStringList records = dir.entryList({ QStringLiteral("*.DB") }, QDir::Files);
    QCOMPARE(records.size(), 2);
    const QString recorded = dir.filePath(
        records.first() == QStringLiteral("dive.DB") ? records.last() : records.first());
    const BookmarkFile::Loaded loaded = BookmarkFile::load(BookmarkFile::pathFor(recorded));
    QVERIFY(loaded.ok());
    QCOMPARE(int(loaded.marks.size()), 1);
    QCOMPARE(loaded.marks.front().text, QStringLiteral("wreck"));
}

// The recorder and playback answer the hub's requests: live frames go to a
// record file, the file plays back into the same ring, and a window closed
// while both run stops playback before the recorder, whose file then ends
// with the last frame played.
void tst_MainWindow::recordAndPlayBack()
{
    Scene scene;
    LogCapture log;
    auto mainWindow = std::make_unique<MainWindow>(&scene.root);
    InformationCenter *hub = scene.hub;
    // The hub starts at "5008": wait for the receiver's own report of its bind.
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);
    const QString live = m_dir->filePath(QStringLiteral("live.DB"));
    emit hub->sigSaveFile(QUrl::fromLocalFile(live).toString());
    QVERIFY(hub->isSavingFile());
    std::vector<QByteArray> sent;
    for (uint32_t serial = 11; serial <= 13; ++serial) {
        SonarFrames::Beams beams;
        beams.serial = serial;
        for (const QByteArray &p : SonarFrames::beamFrame(beams, [](int) { return uint8_t(90); }))
            sent.push_back(p);
    }
    QVERIFY(sendTo(5008, sent));
    QTRY_VERIFY(hub->frameSerialNum() >= 12);
    // A bookmark of the live picture, found again when the recording plays.
    auto *marks
        = qobject_cast<PlaybackMarks *>(scene.readFileCtl->property("m_marks").value<QObject *>());
    QVERIFY(marks);
    const int markedFrame = int(hub->frameSerialNum()) - 11;
    QVERIFY(marks->addBookmark(QStringLiteral("live")));
    QTest::qWait(100);
    emit hub->sigStopSaveFile();
    // The recorder finishes the file on its own thread and then reports.
    QTRY_VERIFY(!hub->isSavingFile());
    QFile recorded(live);
    QVERIFY(recorded.open(QIODevice::ReadOnly));
    QCOMPARE(recorded.size(), qint64(sent.size()) * qint64(KtForwardSDK::kPacketSlotSize));

    hub->setFrameSerialNum(0);
    emit hub->sigReadFileRate(4.0);
    emit hub->sigReadFile(QUrl::fromLocalFile(live).toString());
    QVERIFY(hub->isReadingFile());
    QTRY_COMPARE(marks->bookmarkFrames(), (QVariantList { markedFrame }));
    const QString again = m_dir->filePath(QStringLiteral("again.DB"));
    emit hub->sigSaveFile(QUrl::fromLocalFile(again).toString());
    // Played-back frames reach processing as live ones do.
    QTRY_VERIFY(hub->frameSerialNum() >= 11);
    QTest::qWait(300);
    // The window closes while a file plays and is recorded.
    mainWindow.reset();
    QVERIFY(!hub->isSavingFile());
    QVERIFY(!hub->isReadingFile());
    QFile replayed(again);
    QVERIFY(replayed.open(QIODevice::ReadOnly));
    const QByteArray bytes = replayed.readAll();
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.size() % qsizetype(KtForwardSDK::kPacketSlotSize), 0);
    // The last frame played is whole: playback stopped before the recorder,
    // which took what was in the ring and wrote the frame it was collecting.
    const qsizetype slot = qsizetype(KtForwardSDK::kPacketSlotSize);
    QVERIFY(bytes.size() >= 2 * slot);
    const auto serialAt = [&bytes](qsizetype at) {
        KtForwardSDK::packageInfo h;
        std::memcpy(&h, bytes.constData() + at, sizeof h);
        return std::pair<uint32_t, uint16_t>(h.frameSerialNum, h.packSerialNum);
    };
    QCOMPARE(serialAt(bytes.size() - slot).first, serialAt(bytes.size() - 2 * slot).first);
    QCOMPARE(serialAt(bytes.size() - slot).second, uint16_t(1));
}

void tst_MainWindow::navigationInputsGoBesideTheRecording()
{
    Scene scene;
    LogCapture log;
    auto mainWindow = std::make_unique<MainWindow>(&scene.root);
    NavControl nav;
    mainWindow->feedNavigation(nav);
    InformationCenter *hub = scene.hub;
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);
    const auto input = [](qint64 utcMs, NavSidecarLine::Kind kind, const QByteArray &payload) {
        NavInput in;
        in.line.utcMs = utcMs;
        in.line.source = kind == NavSidecarLine::Kind::Nmea ? QStringLiteral("nmea-udp:10110")
                                                            : QStringLiteral("mavlink-udp:14550");
        in.line.kind = kind;
        in.line.payload = payload;
        return in;
    };
    const QByteArray hdt("$HEHDT,87.3,T*13");
    const QByteArray mavlink = QByteArray::fromHex("fd0900000101000000");
    // Before the recording: not kept.
    emit nav.navInputs(
        QStringLiteral("nmea-udp:10110"), { input(1000, NavSidecarLine::Kind::Nmea, hdt) });

    const QString live = m_dir->filePath(QStringLiteral("nav.DB"));
    emit hub->sigSaveFile(QUrl::fromLocalFile(live).toString());
    QVERIFY(hub->isSavingFile());
    emit nav.navInputs(QStringLiteral("nmea-udp:10110"),
        { input(2000, NavSidecarLine::Kind::Nmea, hdt),
            input(2001, NavSidecarLine::Kind::Nmea, hdt) });
    emit nav.navInputs(QStringLiteral("mavlink-udp:14550"),
        { input(2002, NavSidecarLine::Kind::Mavlink, mavlink) });
    std::vector<QByteArray> sent;
    SonarFrames::Beams beams;
    beams.serial = 31;
    for (const QByteArray &p : SonarFrames::beamFrame(beams, [](int) { return uint8_t(90); }))
        sent.push_back(p);
    QVERIFY(sendTo(5008, sent));
    QTRY_VERIFY(hub->frameSerialNum() >= 31);
    emit hub->sigStopSaveFile();
    QTRY_VERIFY(!hub->isSavingFile());
    mainWindow.reset();

    NavSidecarReader reader;
    QString error;
    QVERIFY2(reader.open(NavSidecarWriter::pathFor(live), &error), qPrintable(error));
    QList<qint64> times;
    QList<NavSidecarLine::Kind> kinds;
    NavSidecarLine line;
    while (reader.next(line)) {
        times << line.utcMs;
        kinds << line.kind;
        QCOMPARE(line.payload, line.kind == NavSidecarLine::Kind::Nmea ? hdt : mavlink);
    }
    QCOMPARE(times, (QList<qint64> { 2000, 2001, 2002 }));
    QCOMPARE(kinds.last(), NavSidecarLine::Kind::Mavlink);
}

void tst_MainWindow::liveDataIgnoredWhilePlaying()
{
    Scene scene;
    LogCapture log;
    auto mainWindow = std::make_unique<MainWindow>(&scene.root);
    InformationCenter *hub = scene.hub;
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);
    const auto frame = [](uint32_t serial) {
        SonarFrames::Beams beams;
        beams.serial = serial;
        return SonarFrames::beamFrame(beams, [](int) { return uint8_t(120); });
    };
    // A record of frames 21 and 22, each datagram in its 5800-byte record.
    const QString path = m_dir->filePath(QStringLiteral("held.DB"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (uint32_t serial : { 21u, 22u })
            for (QByteArray p : frame(serial)) {
                p.resize(qsizetype(KtForwardSDK::kPacketSlotSize), '\0');
                QVERIFY(file.write(p) == p.size());
            }
    }
    QList<uint32_t> shown;
    connect(hub, &InformationCenter::frameSerialNumChanged, this,
        [&shown, hub] { shown << hub->frameSerialNum(); });

    emit hub->sigReadFileRate(4.0);
    emit hub->sigReadFile(QUrl::fromLocalFile(path).toString());
    QVERIFY(hub->isReadingFile());
    QTRY_VERIFY(shown.contains(21u) && shown.contains(22u));
    // A sonar that still sends while the file plays: none of its frames show.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(sendTo(5008, frame(500)));
        QTest::qWait(60);
    }
    QTest::qWait(300);
    QVERIFY(!shown.contains(500u));
    QVERIFY(shown.contains(21u));

    emit hub->sigStopReadFile();
    QVERIFY(!hub->isReadingFile());
    // Once the playback ends the live data shows again.
    QVERIFY(sendTo(5008, frame(501)));
    QVERIFY(sendTo(5008, frame(502)));
    QTRY_VERIFY(shown.contains(501u) || shown.contains(502u));
    QVERIFY(!shown.contains(500u));
}

// A record with a sidecar beside it plays: the window's navigation is the
// record's while it plays, and the live state (no fix) once it ends.
void tst_MainWindow::playbackShowsTheRecordedNavigation()
{
    Scene scene;
    auto mainWindow = std::make_unique<MainWindow>(&scene.root);
    NavControl nav;
    NavReplay replay(nav);
    mainWindow->feedNavigation(nav);
    mainWindow->replayNavigation(replay);
    InformationCenter *hub = scene.hub;
    constexpr uint64_t kFirstUtcMs = 1766000000000;
    const QString path = m_dir->filePath(QStringLiteral("placed.DB"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (uint32_t serial : { 41u, 42u }) {
            SonarFrames::Beams beams;
            beams.serial = serial;
            const uint64_t utcMs = kFirstUtcMs + (serial - 41) * 500;
            for (QByteArray p : SonarFrames::beamFrame(beams, [](int) { return uint8_t(60); })) {
                std::memcpy(
                    p.data() + offsetof(KtForwardSDK::packageInfo, utcTime), &utcMs, sizeof utcMs);
                p.resize(qsizetype(KtForwardSDK::kPacketSlotSize), '\0');
                QVERIFY(file.write(p) == p.size());
            }
        }
    }
    NavSidecarWriter writer;
    QVERIFY(writer.open(path));
    QVERIFY(writer.writeNmea(qint64(kFirstUtcMs), QStringLiteral("nmea-udp:10110"),
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47"));
    writer.close();

    QSignalSpy read(&replay, &NavReplay::tracksRead);
    emit hub->sigReadFileRate(4.0);
    emit hub->sigReadFile(QUrl::fromLocalFile(path).toString());
    QVERIFY(hub->isReadingFile());
    QVERIFY(nav.showsReplay());
    QVERIFY(read.count() == 1 || read.wait(5000));
    // Frames shown before the sidecar was read place nothing; the loop brings them again.
    QTRY_VERIFY(nav.state().position().has_value());
    QVERIFY(std::abs(nav.state().position()->latitude - 48.1173) < 1e-9);
    QCOMPARE(nav.state().state(NavSourceChoice::Quantity::Position).origin,
        NavSourceChoice::Origin::Nmea);

    emit hub->sigStopReadFile();
    QVERIFY(!nav.showsReplay());
    QVERIFY(!nav.state().position());
    QVERIFY(!nav.active());
}

void tst_MainWindow::unbindableHostAddressFallsBackWithTip()
{
    Scene scene;
    LogCapture log;
    QStringList tips;
    connect(scene.hub, &InformationCenter::sigTipsCMD, this,
        [&tips](const QString &tip) { tips << tip; });
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);

    // Connected to the head at 127.0.0.1, but no interface carries the host
    // address any more.
    scene.hub->setDstIp(QStringLiteral("127.0.0.1"));
    scene.hub->setHostIp(QStringLiteral("192.0.2.77"));
    scene.hub->f_setConnectStatusConnected();
    QTRY_VERIFY(
        tips.contains(QStringLiteral("无法在 192.0.2.77 接收声纳数据，已改为在所有地址接收")));
    QTRY_COMPARE(log.count(kPortLine.arg(5008).arg("0.0.0.0")), 2);

    // The sonar's data still reaches the hub.
    SonarFrames::Beams beams;
    beams.serial = 77;
    QVERIFY(sendTo(5008, SonarFrames::beamFrame(beams, [](int) { return uint8_t(50); })));
    QTRY_COMPARE(scene.hub->frameSerialNum(), uint32_t(77));
}

void tst_MainWindow::linkLossReachesHub()
{
    Scene scene;
    LogCapture log;
    MainWindow mainWindow(&scene.root);
    QTRY_COMPARE(log.countStartingWith(kPortLine.arg(5008).arg(QString())), 1);
    QCOMPARE(scene.hub->linkHealthLine(), QString());

    // Frame 1 loses its second packet; frame 2 arrives whole.
    SonarFrames::Beams beams;
    beams.serial = 1;
    auto first = SonarFrames::beamFrame(beams, [](int) { return uint8_t(50); });
    QCOMPARE(first.size(), std::size_t(2));
    first.pop_back();
    beams.serial = 2;
    QVERIFY(sendTo(5008, first));
    QVERIFY(sendTo(5008, SonarFrames::beamFrame(beams, [](int) { return uint8_t(50); })));
    QTRY_VERIFY2(scene.hub->linkHealthLine().startsWith(QStringLiteral("丢包 ")),
        qPrintable(scene.hub->linkHealthTable()));
    QTRY_VERIFY(scene.hub->linkHealthTable().contains(QStringLiteral("缺失包: 1 / 1")));
    QVERIFY(scene.hub->linkHealthTable().contains(QStringLiteral("不完整帧: 1 / 1")));
}

QTEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
