#include "SimClient.h"
#include "common/EventLoopLatency.h"
#include "common/ScriptedPeer.h"
#include "app/MainWindow.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"
#include "sdk/CommandProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A standard-user station against the simulated head, in a private network
// namespace: it finds and connects the head by itself, notices when the head
// goes away, and connects again by itself when it comes back.
class tst_Reconnect : public QObject
{
    Q_OBJECT
private slots:
    void standardUserReconnectsWhenHeadReturns();
    void specialUserRetriesWithoutBlocking();
    void restartedHeadStreamsAsTheOperatorSetIt();
};

namespace {
// Changes the namespace's own links (the test runs in a private one).
bool ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments) == 0;
}
} // namespace

void tst_Reconnect::standardUserReconnectsWhenHeadReturns()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));

    QObject root;
    auto *hub = new InformationCenter(&root);
    hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
    auto *ini = new IniInfo(&root);
    ini->setObjectName(QStringLiteral("c_cppIniInfo"));
    auto *cmd = new CmdDialog(&root);
    cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
    MainWindow mainWindow(&root);
    QSignalSpy statuses(hub, &InformationCenter::connectStatusChanged);
    QSignalSpy searches(hub, &InformationCenter::sigSearching);
    QSignalSpy tips(hub, &InformationCenter::sigTipsCMD);

    auto sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start({QStringLiteral("--bind"), head, QStringLiteral("--name"), QStringLiteral("SIM-R")}));
    // The connect button: create the search and search.
    emit hub->sigCreateSearchThread(true);
    emit hub->sigSearching(true);
    QTRY_VERIFY_WITH_TIMEOUT(hub->f_connnectStatusIsConnected(hub->connectStatus()), 8000);
    QCOMPARE(hub->dstIp(), head);
    QCOMPARE(hub->deviceName(), QStringLiteral("SIM-R"));
    const int connectsBefore = int(statuses.count());
    searches.clear();

    // The head goes away: the next heartbeat fails, the user is told and
    // the station searches again; "connected" is no longer shown.
    tips.clear();
    // The search's own report of an empty network may come in between.
    const auto lossTips = [&tips] {
        QStringList out;
        for (const QList<QVariant> &tip : tips)
            if (!tip.at(0).toString().contains(QStringLiteral("没有声纳应答")))
                out << tip.at(0).toString();
        return out;
    };
    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(searches.count() >= 1, 8000);
    QVERIFY(searches.last().at(0).toBool());
    QVERIFY(hub->f_connectStatusIsTryConnect(hub->connectStatus()));
    QCOMPARE(lossTips(), QStringList { QStringLiteral("与声纳的连接已断开，正在重新搜索") });

    // The head comes back: the station connects to it without being asked.
    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start({QStringLiteral("--bind"), head, QStringLiteral("--name"), QStringLiteral("SIM-R")}));
    QTRY_VERIFY_WITH_TIMEOUT(hub->f_connnectStatusIsConnected(hub->connectStatus()), 10000);
    // Connected, then searching, then connected again.
    QVERIFY(statuses.count() >= connectsBefore + 2);
    QVERIFY(cmd->connectOrNot());
    QCOMPARE(lossTips().count(), 1);
    QDir::setCurrent(previous);
}

// A special user's station whose head became unreachable (its address gone
// from the link, so connects wait out their time-out) retries the stored
// pair in the background: the GUI thread's event loop is never held for
// long, and the head, once back, is connected from the stored host address.
void tst_Reconnect::specialUserRetriesWithoutBlocking()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // The head on the far end's second address (removing it keeps the first).
    const QString head = QString::fromLatin1(qgetenv("VV_PEER2_IP"));
    const QString host = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    ScriptedPeer peer(KtForwardSDK::kCommandPort, head.toStdString());
    QVERIFY(peer.listening());

    QObject root;
    auto *hub = new InformationCenter(&root);
    hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
    hub->setUserStatus(InformationCenter::UserStatus::Pro);
    auto *ini = new IniInfo(&root);
    ini->setObjectName(QStringLiteral("c_cppIniInfo"));
    auto *cmd = new CmdDialog(&root);
    cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
    MainWindow mainWindow(&root);
    QVERIFY(cmd->tryConnect(head, host));
    QTRY_COMPARE(peer.connections(), 1);
    QCOMPARE(QString::fromStdString(peer.clientAddress()), host);

    QSignalSpy lost(cmd, &CmdDialog::sig_disconnect);
    QSignalSpy failed(cmd, &CmdDialog::sigFailed);
    QVERIFY(ip({"addr", "del", head + "/24", "dev", "d1"}));
    // Slow address resolution on both ends of the pair: no attempt is
    // refused at once ("no route to host"), every one waits its time-out.
    for (const char *link : {"d0", "d1"}) {
        QFile retrans(QStringLiteral("/proc/sys/net/ipv4/neigh/%1/retrans_time_ms").arg(link));
        QVERIFY(retrans.open(QIODevice::WriteOnly));
        QVERIFY(retrans.write("10000\n") > 0);
    }
    // The heartbeat that finds the loss may wait for its acknowledgement;
    // from there on nothing holds the GUI thread.
    QVERIFY(lost.wait(5000));
    EventLoopLatency latency;
    latency.start();
    QTRY_VERIFY_WITH_TIMEOUT(failed.count() >= 2, 10000);
    QTest::qWait(200); // a hold shows at the tick after it
    latency.stop();
    qInfo().noquote() << failed.count() << "failed attempts; event loop held at most"
                      << latency.worstMs() << "ms";
    QVERIFY2(latency.worstMs() < 100,
             qPrintable(QStringLiteral("event loop held %1 ms").arg(latency.worstMs())));
    QVERIFY(latency.ticks() > 100);
    QCOMPARE(peer.connections(), 1);

    QVERIFY(ip({"addr", "add", head + "/24", "brd", "+", "dev", "d1"}));
    QTRY_COMPARE_WITH_TIMEOUT(peer.connections(), 2, 8000);
    QCOMPARE(QString::fromStdString(peer.clientAddress()), host);
    QTRY_VERIFY(cmd->connectOrNot() && !cmd->isReconnecting());
    QCOMPARE(cmd->lastSonarIp(), head);
    QCOMPARE(cmd->lastHostIp(), host);
    QDir::setCurrent(previous);
}

// A special user's head restarts (its process ends, a new one starts on the
// same address): the station connects again in the background and tells the
// new head the receive address and everything the operator had set, range
// and brightness as set in this run (not as the settings file kept them),
// started and transmitting; its frames come back within 10 s of its return.
void tst_Reconnect::restartedHeadStreamsAsTheOperatorSetIt()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QStringList simArguments { QStringLiteral("--bind"), head, QStringLiteral("--name"),
        QStringLiteral("SIM-RS") };

    QObject root;
    auto *hub = new InformationCenter(&root);
    hub->setObjectName(QStringLiteral("c_cppInformationCenter"));
    hub->setUserStatus(InformationCenter::UserStatus::Pro);
    auto *ini = new IniInfo(&root);
    ini->setObjectName(QStringLiteral("c_cppIniInfo"));
    ini->setCurDist(60);
    ini->setBrightness(30);
    auto *cmd = new CmdDialog(&root);
    cmd->setObjectName(QStringLiteral("c_cppCmdDialog"));
    MainWindow mainWindow(&root);

    auto sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start(simArguments));
    emit hub->sigCreateSearchThread(true);
    emit hub->sigSearching(true);
    emit hub->sigConnecting(true, head);
    QTRY_VERIFY_WITH_TIMEOUT(hub->f_connnectStatusIsConnected(hub->connectStatus()), 8000);
    // The operator's settings of this run, then start and transmitter on.
    QTRY_VERIFY_WITH_TIMEOUT(sim->output().contains(QStringLiteral("transmit power 0")), 5000);
    cmd->maxSetting(QStringLiteral("25"));
    cmd->luminSetting(QStringLiteral("18"));
    cmd->startSetting(1);
    cmd->txSetting(QStringLiteral("255"));
    QTRY_VERIFY_WITH_TIMEOUT(sim->output().contains(QStringLiteral("range 25 m")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(sim->output().contains(QStringLiteral("stream: sending to")), 5000);
    const auto frame = [hub] { return hub->frameSerialNum(); };
    const auto before = frame();
    QTRY_VERIFY_WITH_TIMEOUT(frame() != before, 5000);

    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(hub->headLost(), 8000);
    QVERIFY(!cmd->isHeadStarted());
    QCOMPARE(cmd->transmitPower(), 0);

    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start(simArguments));
    QElapsedTimer back;
    back.start();
    const auto said
        = [&sim](const char *text) { return sim->output().contains(QLatin1String(text)); };
    QTRY_VERIFY_WITH_TIMEOUT(said("stream: sending to"), 10000);
    const auto restarted = frame();
    QTRY_VERIFY_WITH_TIMEOUT(frame() != restarted, 10000 - int(back.elapsed()));
    qInfo().noquote() << "frames again" << back.elapsed() << "ms after the head's return";
    QVERIFY(said("range 25 m"));
    QVERIFY(said("brightness 18"));
    QVERIFY(said("started"));
    QVERIFY(said("transmit power 255"));
    QVERIFY(!hub->headLost());
    QVERIFY(hub->f_connnectStatusIsConnected(hub->connectStatus()));
    QTRY_VERIFY(cmd->isHeadStarted() && cmd->transmitPower() == 255);
    QDir::setCurrent(previous);
}

QTEST_GUILESS_MAIN(tst_Reconnect)
#include "tst_Reconnect.moc"
