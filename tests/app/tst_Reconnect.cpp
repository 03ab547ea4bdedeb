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

// A standard-user station against the simulated head, in a private network
// namespace: it finds and connects the head by itself, notices when the head
// goes away, and connects again by itself when it comes back.
class tst_Reconnect : public QObject
{
    Q_OBJECT
private slots:
    void standardUserReconnectsWhenHeadReturns();
};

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

    // The head goes away: the next heartbeat fails and the station searches again.
    sim.reset();
    QTRY_VERIFY_WITH_TIMEOUT(searches.count() >= 1, 8000);
    QVERIFY(searches.last().at(0).toBool());

    // The head comes back: the station connects to it without being asked.
    sim = std::make_unique<SimProcess>();
    QVERIFY(sim->start({QStringLiteral("--bind"), head, QStringLiteral("--name"), QStringLiteral("SIM-R")}));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.count() > connectsBefore, 10000);
    QVERIFY(hub->f_connnectStatusIsConnected(hub->connectStatus()));
    QVERIFY(cmd->connectOrNot());
    QDir::setCurrent(previous);
}

QTEST_GUILESS_MAIN(tst_Reconnect)
#include "tst_Reconnect.moc"
