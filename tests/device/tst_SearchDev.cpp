#include "common/ScriptedPeer.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"
#include "device/SearchDev.h"
#include "sdk/CommandProtocol.h"
#include "sdk/DeviceInfoRecord.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <memory>

Q_DECLARE_METATYPE(std::vector<int>)

// Runs in a private network namespace (10.77.0.1 here; two simulated sonars
// on 10.77.0.2 and 10.77.0.3, each with a discovery answer and a scripted
// command service on TCP 5007).
namespace {

QByteArray deviceRecord(const QByteArray &name)
{
    using namespace KtForwardSDK::DeviceInfoRecord;
    QByteArray record(int(kSize), '\0');
    auto *r = reinterpret_cast<uint8_t *>(record.data());
    r[0] = kMarker;
    std::memcpy(r + kNameOffset, name.constData(), size_t(std::min<qsizetype>(name.size(), kNameSize)));
    r[kModeCountOffset] = 2;
    r[kSelectableModeOffset] = 1;
    r[kSelectableModeOffset + 1] = 1;
    write<float>(r, frequencyOffset(0), 720000.0f);
    write<float>(r, maxRangeOffset(0), 120.0f);
    write<float>(r, frequencyOffset(1), 1200000.0f);
    write<float>(r, maxRangeOffset(1), 40.0f);
    return record;
}

// A sonar's discovery service: answers the requests broadcast to every
// sonar and those sent to its own address, from its own address.
class DiscoveryAnswer : public QObject
{
public:
    DiscoveryAnswer(const QString &address, const QByteArray &name)
        : m_record(deviceRecord(name))
    {
        // The more specific bind takes the requests sent to this sonar alone.
        m_own.bind(QHostAddress(address), 9001, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        m_broadcast.bind(QHostAddress::AnyIPv4, 9001, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        for (QUdpSocket *socket : {&m_own, &m_broadcast}) {
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] {
                while (socket->hasPendingDatagrams()) {
                    const QNetworkDatagram request = socket->receiveDatagram();
                    const bool forUs = socket == &m_own
                        || request.destinationAddress() == QHostAddress(QHostAddress::Broadcast);
                    if (request.data() == QByteArray("VTSearching", 12) && forUs && answering) {
                        ++requests;
                        m_own.writeDatagram(m_record, request.senderAddress(), quint16(request.senderPort()));
                    }
                }
            });
        }
    }
    bool answering = true;
    int requests = 0;

private:
    QByteArray m_record;
    QUdpSocket m_own;
    QUdpSocket m_broadcast;
};

std::vector<int> codesOf(const std::vector<Bytes> &frames)
{
    std::vector<int> codes;
    for (const Bytes &f : frames) {
        if (f.size() > 3 && f[3] != KtForwardSDK::Heartbeat)
            codes.push_back(f[3]);
    }
    return codes;
}

struct Station
{
    Station()
    {
        ini.setGamma(0);
        ini.setBrightness(0);
        ini.setCurDist(0);
    }
    InformationCenter hub;
    IniInfo ini;
    CmdDialog cmd;
    SearchDev search{hub, cmd, ini};

    void searchAndConnect()
    {
        emit hub.sigCreateSearchThread(true);
        emit hub.sigSearching(true);
    }
};

} // namespace

class tst_SearchDev : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void standardUserConnectsAndRestores_data();
    void standardUserConnectsAndRestores();
    void secondSonarIsIgnored();
    void failedSonarIsRetriedNextCycle();
    void listIsPublishedForChoosing();
    void targetedConnectWithoutAnswerTimesOut();
    void targetedConnectFollowsTheAnswer();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void tst_SearchDev::init()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void tst_SearchDev::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void tst_SearchDev::standardUserConnectsAndRestores_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<std::vector<int>>("codes");
    QTest::addColumn<std::vector<int>>("offsetsMs");
    // Nothing remembered: the time, start, the receive address, power 0, start.
    QTest::newRow("nothing remembered") << false << std::vector<int>{28, 6, 0, 16, 6}
                                        << std::vector<int>{0, 800, 1000, 1200, 1400};
    // Gamma, brightness and range remembered: sent 200 ms apart after the time;
    // the range goes with the automatic cycle first (the range itself follows).
    QTest::newRow("gamma, brightness, range") << true << std::vector<int>{28, 38, 24, 2, 6, 0, 16, 6}
                                              << std::vector<int>{0, 200, 400, 600, 800, 1000, 1200, 1400};
}

void tst_SearchDev::standardUserConnectsAndRestores()
{
    QFETCH(bool, remembered);
    QFETCH(std::vector<int>, codes);
    QFETCH(std::vector<int>, offsetsMs);
    ScriptedPeer sonar(KtForwardSDK::kCommandPort, "10.77.0.2");
    QVERIFY(sonar.listening());
    DiscoveryAnswer discovery(QStringLiteral("10.77.0.2"), "SIM-01");
    Station station;
    if (remembered) {
        station.ini.setGamma(1.5);
        station.ini.setBrightness(20);
        station.ini.setCurDist(30);
    }
    QSignalSpy delayed(&station.hub, &InformationCenter::sigDelayConnect);
    station.searchAndConnect();

    QTRY_VERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QCOMPARE(station.hub.dstIp(), QStringLiteral("10.77.0.2"));
    QVERIFY(station.hub.hostIp() == QStringLiteral("10.77.0.1") || station.hub.hostIp() == QStringLiteral("127.0.0.1"));
    QCOMPARE(station.hub.deviceName(), QStringLiteral("SIM-01"));

    // The restore: 1.4 s, one step every 200 ms.
    QTest::qWait(1800);
    const auto frames = sonar.frames();
    const auto times = sonar.frameTimes();
    std::vector<int> seen;
    std::vector<int> seenOffsets;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int code = frames[i][3];
        if (code == KtForwardSDK::Heartbeat || code == KtForwardSDK::Range)
            continue;
        seen.push_back(code);
        seenOffsets.push_back(int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      times[i] - times.front()).count()));
    }
    QCOMPARE(seen, codes);
    for (std::size_t i = 0; i < seen.size(); ++i)
        QVERIFY2(std::abs(seenOffsets[i] - offsetsMs[i]) < 150,
                 qPrintable(QStringLiteral("frame %1 at %2 ms").arg(i).arg(seenOffsets[i])));
    // The address frame names this station's receiver and the hub's port.
    QTRY_COMPARE(delayed.count(), 1);
}

void tst_SearchDev::secondSonarIsIgnored()
{
    ScriptedPeer first(KtForwardSDK::kCommandPort, "10.77.0.2");
    ScriptedPeer second(KtForwardSDK::kCommandPort, "10.77.0.3");
    DiscoveryAnswer a(QStringLiteral("10.77.0.2"), "SIM-01");
    DiscoveryAnswer b(QStringLiteral("10.77.0.3"), "SIM-02");
    Station station;
    station.searchAndConnect();
    QTRY_VERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QTest::qWait(3500); // a further search cycle would connect again
    QCOMPARE(first.connections() + second.connections(), 1);
}

void tst_SearchDev::failedSonarIsRetriedNextCycle()
{
    DiscoveryAnswer discovery(QStringLiteral("10.77.0.2"), "SIM-01");
    Station station;
    QSignalSpy failed(&station.hub, &InformationCenter::sigTryConnectFailed);
    station.searchAndConnect();
    // No command service yet: the connect fails and the sonar is skipped for this cycle.
    QTRY_VERIFY(failed.count() >= 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("10.77.0.2"));
    QTest::qWait(500);
    const int failuresInFirstCycle = int(failed.count());
    QVERIFY(failuresInFirstCycle <= 2); // once per interface that heard it
    ScriptedPeer sonar(KtForwardSDK::kCommandPort, "10.77.0.2");
    QTRY_VERIFY_WITH_TIMEOUT(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()), 5000);
    QCOMPARE(sonar.connections(), 1);
}

void tst_SearchDev::listIsPublishedForChoosing()
{
    DiscoveryAnswer a(QStringLiteral("10.77.0.3"), "sim-10");
    DiscoveryAnswer b(QStringLiteral("10.77.0.2"), "SIM-9");
    Station station;
    station.hub.setUserStatus(InformationCenter::UserStatus::Pro);
    station.searchAndConnect();
    // Published after one cycle, sorted by name with numbers as numbers.
    QTRY_COMPARE_WITH_TIMEOUT(station.hub.searchedNameAndIp(),
                              (QStringList{"SIM-9\n10.77.0.2", "sim-10\n10.77.0.3"}), 5000);
    QVERIFY(!station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));

    // Choosing one connects to it.
    ScriptedPeer sonar(KtForwardSDK::kCommandPort, "10.77.0.3");
    emit station.hub.sigConnecting(true, QStringLiteral("10.77.0.3"));
    QTRY_VERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QCOMPARE(station.hub.dstIp(), QStringLiteral("10.77.0.3"));
    QCOMPARE(station.hub.deviceName(), QStringLiteral("sim-10"));
}

void tst_SearchDev::targetedConnectWithoutAnswerTimesOut()
{
    Station station;
    station.hub.setUserStatus(InformationCenter::UserStatus::Pro);
    QSignalSpy failed(&station.hub, &InformationCenter::sigTryConnectFailed);
    QSignalSpy tips(&station.hub, &InformationCenter::sigTipsCMD);
    QSignalSpy dialogs(&station.hub, &InformationCenter::sigTipsDialog);
    emit station.hub.sigCreateSearchThread(true);
    emit station.hub.sigConnecting(true, QStringLiteral("10.77.0.9"));
    QTest::qWait(1700);
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("10.77.0.9"));
    QCOMPARE(tips.at(0).at(0).toString(), QStringLiteral("连接超时：10.77.0.9"));
    QCOMPARE(dialogs.last().at(1).toString(), QStringLiteral("连接失败"));
}

void tst_SearchDev::targetedConnectFollowsTheAnswer()
{
    ScriptedPeer sonar(KtForwardSDK::kCommandPort, "10.77.0.2");
    DiscoveryAnswer discovery(QStringLiteral("10.77.0.2"), "SIM-01");
    Station station;
    station.hub.setUserStatus(InformationCenter::UserStatus::Plus);
    emit station.hub.sigCreateSearchThread(true);
    // Not searched for: the address is asked directly and its answer connects.
    emit station.hub.sigConnecting(true, QStringLiteral("10.77.0.2"));
    QTRY_VERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QCOMPARE(station.hub.dstIp(), QStringLiteral("10.77.0.2"));
    QVERIFY(discovery.requests >= 1);
}

QTEST_MAIN(tst_SearchDev)
#include "tst_SearchDev.moc"
