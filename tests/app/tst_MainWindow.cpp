#include "app/MainWindow.h"
#include "common/LogCapture.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    void init();
    void cleanup();
    void hubFollowsReceiverPort();
    void receiverReplacedWhenConnected();
    void otherStatusesKeepReceiver();
    void missingHubIsLogged();
    void reconnectionByUserLevel_data();
    void reconnectionByUserLevel();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

// The settings object writes into the working directory.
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

QTEST_GUILESS_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
