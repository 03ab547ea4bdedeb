#include "app/MainWindow.h"
#include "app/SceneTypes.h"
#include "common/LogCapture.h"
#include "common/SonarFrames.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "datapath/ColorPalettes.h"
#include "device/CmdDialog.h"
#include "display/ShowImage.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <memory>

namespace {

const QString kPortLine = QStringLiteral("接收声纳udp 数据的端口： %1 ip: %2");

// Holds a UDP port on all addresses, as another station would.
class PortHolder
{
public:
    explicit PortHolder(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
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
    sockaddr_in a{};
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
struct Scene
{
    Scene()
    {
        auto *content = new QObject(&root);
        hub = new InformationCenter(content);
        hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
        ini = new IniInfo(content);
        ini->setObjectName(QStringLiteral("c_cppIniInfo"));
        cmd = new CmdDialog(content);
        cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
    }
    QObject root;
    InformationCenter *hub;
    IniInfo *ini;
    CmdDialog *cmd;
};

} // namespace

class tst_MainWindow : public QObject
{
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
    void liveFrameReachesImageItem();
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
    QTest::addColumn<QStringList>("reaction");
    QTest::newRow("standard user searches anew")
        << InformationCenter::UserStatus::Lite
        << QStringList{"create false", "create true", "search true"};
    // The last sonar is retried; with none stored the attempt fails at once.
    QTest::newRow("special user retries the last sonar")
        << InformationCenter::UserStatus::Pro << QStringList{"connect failed"};
    QTest::newRow("developer does nothing") << InformationCenter::UserStatus::Plus << QStringList{};
}

void tst_MainWindow::reconnectionByUserLevel()
{
    QFETCH(InformationCenter::UserStatus, level);
    QFETCH(QStringList, reaction);
    Scene scene;
    scene.hub->setUserStatus(level);
    MainWindow mainWindow(&scene.root);
    QStringList seen;
    connect(scene.hub, &InformationCenter::sigCreateSearchThread, this,
            [&seen](bool on) { seen << QStringLiteral("create ") + (on ? "true" : "false"); });
    connect(scene.hub, &InformationCenter::sigSearching, this,
            [&seen](bool on) { seen << QStringLiteral("search ") + (on ? "true" : "false"); });
    connect(scene.cmd, &CmdDialog::sigFailed, this, [&seen] { seen << QStringLiteral("connect failed"); });

    emit scene.cmd->sig_disconnect();
    QCOMPARE(seen, reaction);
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

    // Averaged with the empty buffer: 100 on the orange palette, 6 m out and
    // 15 degrees left of the centre line (clear of rings and bearing lines).
    const QImage picture = item->picture().toImage();
    const double r = 6 * hub->screenActualRatio();
    const double a = -15 * M_PI / 180;
    const QPoint at(int(hub->sonarInScreenOriginX() + r * std::sin(a)),
                    int(hub->sonarInScreenOriginY() - r * std::cos(a)));
    QCOMPARE(picture.pixel(at), ColorTable::palette(ColorTable::Orange).at(100));

    // A new window pixel ratio reaches the hub (the next paint sets the
    // window's own ratio again).
    item->setPixelRatio(1.5);
    QCOMPARE(hub->showImagePixelRatio(), 1.5);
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

    // Connected, but no interface carries the host address any more.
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
