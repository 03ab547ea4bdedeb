#include "SimClient.h"
#include "app/MainWindow.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A station at each user level against the simulated head, in a private
// network namespace: frames that stop arriving while the head is started
// show "no data" until they come back, and a head whose command connection
// closes shows as lost at every level, the developer's included.
class tst_HeadLoss : public QObject {
    Q_OBJECT
private slots:
    void lossAtEveryLevel_data();
    void lossAtEveryLevel();
    void standardUserNamesTheNewHead();
};

namespace {

using Level = InformationCenter::UserStatus;

// The scene's four objects and the composition root, in a working
// directory of their own (the settings files land there).
struct Station {
    explicit Station(Level level)
    {
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        hub = new InformationCenter(&root);
        hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
        hub->setUserStatus(level);
        auto *ini = new IniInfo(&root);
        ini->setObjectName(QStringLiteral("c_cppIniInfo"));
        cmd = new CmdDialog(&root);
        cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
        mainWindow = std::make_unique<MainWindow>(&root);
    }
    ~Station()
    {
        mainWindow.reset();
        QDir::setCurrent(previous);
    }
    bool connected() const { return hub->f_connnectStatusIsConnected(hub->connectStatus()); }
    // The connect button, and at the levels with a connection dialog the
    // head picked there and the start button.
    bool connectTo(const QString &head)
    {
        emit hub->sigCreateSearchThread(true);
        emit hub->sigSearching(true);
        hub->f_setConnectStatusTryConnect();
        if (!hub->f_userStatusIsLite(hub->userStatus()))
            emit hub->sigConnecting(true, head);
        if (!QTest::qWaitFor([this] { return connected(); }, 10000))
            return false;
        if (!hub->f_userStatusIsLite(hub->userStatus()))
            cmd->startSetting(1);
        // Frames flow once the restore has told the head where to send them;
        // the restore ends 1.4 s after the connect.
        if (!QTest::qWaitFor([this] { return hub->hasFrame() && !hub->noData(); }, 10000))
            return false;
        QTest::qWait(600);
        return true;
    }

    QTemporaryDir dir;
    QString previous;
    QObject root;
    InformationCenter *hub = nullptr;
    CmdDialog *cmd = nullptr;
    std::unique_ptr<MainWindow> mainWindow;
};

// The tips of a loss; the search's own report of an empty network (which
// may come while the station searches again) is not one of them.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &arguments : spy) {
        const QString tip = arguments.at(0).toString();
        if (!tip.contains(QStringLiteral("没有声纳应答")))
            out << tip;
    }
    return out;
}

} // namespace

void tst_HeadLoss::lossAtEveryLevel_data()
{
    QTest::addColumn<Level>("level");
    QTest::addColumn<QString>("lossTip");
    QTest::addColumn<bool>("staysConnected");
    // Once the head is back, a standard user's station (by searching) and a
    // special user's (by retrying) connect it, restore it and start it as
    // the operator had it: its frames come back.
    QTest::addColumn<bool>("recovers");
    QTest::newRow("standard user")
        << Level::Lite << "与声纳的连接已断开，正在重新搜索" << false << true;
    QTest::newRow("special user") << Level::Pro << "与声纳的连接已断开，正在重新连接" << true
                                  << true;
    // The developer level sends no heartbeat and reconnects by hand.
    QTest::newRow("developer") << Level::Plus << "与声纳的连接已断开" << true << false;
}

void tst_HeadLoss::lossAtEveryLevel()
{
    QFETCH(Level, level);
    QFETCH(QString, lossTip);
    QFETCH(bool, staysConnected);
    QFETCH(bool, recovers);
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QStringList simArguments { QStringLiteral("--bind"), head, QStringLiteral("--name"),
        QStringLiteral("VTSIM-C") };
    auto sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start(simArguments));
    Station s(level);
    QVERIFY(s.connectTo(head));
    QVERIFY(s.hub->lossText().isEmpty());

    // The head streams elsewhere (as after a wrong receive port): the
    // picture stops, and so says the station, until the frames come back.
    const QString port = s.hub->hostUdpPort();
    s.cmd->ipAndPortSetting(s.hub->hostIp(), QStringLiteral("9"));
    QTRY_VERIFY_WITH_TIMEOUT(s.hub->noData(), 4000);
    QCOMPARE(s.hub->lossText(), QStringLiteral("无数据"));
    QCOMPARE(s.hub->sonarStatusText(), QStringLiteral("无数据"));
    QVERIFY(!s.hub->headLost());
    QVERIFY(s.connected());
    s.cmd->ipAndPortSetting(s.hub->hostIp(), port);
    QTRY_VERIFY_WITH_TIMEOUT(!s.hub->noData(), 4000);
    QVERIFY(s.hub->lossText().isEmpty());

    // The head goes away: its command connection closes (CLOSE-WAIT here
    // until the station notices).
    QSignalSpy tips(s.hub, &InformationCenter::sigTipsCMD);
    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(s.hub->headLost(), 4500);
    QCOMPARE(s.hub->lossText(), QStringLiteral("声纳已断开"));
    QCOMPARE(s.hub->sonarStatusText(), QStringLiteral("声纳已断开"));
    QCOMPARE(s.connected(), staysConnected);
    QCOMPARE(texts(tips), QStringList { lossTip });
    // Told once, however often the loss is found again.
    QTest::qWait(3500);
    QCOMPARE(texts(tips), QStringList { lossTip });
    QVERIFY(s.hub->headLost());

    // The same head comes back.
    const auto lastFrame = s.hub->frameSerialNum();
    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start(simArguments));
    if (recovers) {
        QTRY_VERIFY_WITH_TIMEOUT(!s.hub->headLost() && s.connected(), 12000);
        QTRY_VERIFY_WITH_TIMEOUT(s.hub->frameSerialNum() != lastFrame && s.cmd->isHeadStarted()
                && s.hub->lossText().isEmpty(),
            10000);
        // The same head: nothing more to tell.
        QCOMPARE(texts(tips), QStringList { lossTip });
    } else {
        QTest::qWait(4000);
        QVERIFY(s.hub->headLost());
        // Reconnecting by hand: disconnect, then connect again.
        s.cmd->disconnected();
        s.hub->f_setConnectStatusNone();
        QVERIFY(!s.hub->headLost());
        QVERIFY(s.connectTo(head));
        QVERIFY(s.hub->lossText().isEmpty());
    }
}

// A standard user's station that lost its head and found another one
// names both in a tip, instead of a dialog that names neither.
void tst_HeadLoss::standardUserNamesTheNewHead()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    const QString first = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QString second = QString::fromLatin1(qgetenv("VV_PEER2_IP"));
    auto lost = std::make_unique<SimProcess>();
    QVERIFY(lost->start(
        { QStringLiteral("--bind"), first, QStringLiteral("--name"), QStringLiteral("VTSIM-C") }));
    Station s(Level::Lite);
    QVERIFY(s.connectTo(first));
    QCOMPARE(s.hub->deviceName(), QStringLiteral("VTSIM-C"));

    SimProcess other;
    QVERIFY(other.start({ QStringLiteral("--bind"), second, QStringLiteral("--name"),
        QStringLiteral("VTSIM-720") }));
    QSignalSpy tips(s.hub, &InformationCenter::sigTipsCMD);
    QSignalSpy dialogs(s.hub, &InformationCenter::sigTipsDialog);
    lost.reset();
    QTRY_VERIFY_WITH_TIMEOUT(s.connected() && s.hub->dstIp() == second, 15000);
    QCOMPARE(s.hub->deviceName(), QStringLiteral("VTSIM-720"));
    const QString named = QStringLiteral("已失去 VTSIM-C；已连接 VTSIM-720，地址 %1").arg(second);
    QTRY_VERIFY(texts(tips).contains(named));
    QCOMPARE(texts(tips).count(named), 1);
    QVERIFY(!s.hub->headLost());
    QCOMPARE(dialogs.count(), 0);
}

QTEST_GUILESS_MAIN(tst_HeadLoss)
#include "tst_HeadLoss.moc"
