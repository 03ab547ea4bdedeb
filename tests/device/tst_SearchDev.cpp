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

// The station's address on the sonars' network (the near end of the pair);
// the other local addresses stand for the sonars' side.
QString stationAddress()
{
    return QString::fromLatin1(qgetenv("VV_HOST_IP"));
}

// A sonar's discovery service: answers the requests broadcast to every
// sonar and those sent to its own address, from its own address, and only
// those that come from the station's address on its network, as a head on
// a network of its own would.
class DiscoveryAnswer : public QObject
{
public:
    DiscoveryAnswer(const QString &address, const QByteArray &name)
        : m_record(deviceRecord(name))
        , m_station(stationAddress())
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
                    if (request.data() == QByteArray("VTSearching", 12) && forUs && answering
                        && request.senderAddress() == m_station) {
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
    QHostAddress m_station;
    QUdpSocket m_own;
    QUdpSocket m_broadcast;
};

float floatAt(const Bytes &frame, std::size_t offset)
{
    float x = 0;
    if (frame.size() >= offset + 4)
        std::memcpy(&x, frame.data() + offset, 4);
    return x;
}

const Bytes *firstWithCode(const std::vector<Bytes> &frames, int code)
{
    for (const Bytes &f : frames) {
        if (f.size() > 3 && f[3] == code)
            return &f;
    }
    return nullptr;
}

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
    void connectWhileConnected_data();
    void connectWhileConnected();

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
    // the range goes with the automatic cycle first (the range itself follows
    // once the head has taken the cycle).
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
        station.ini.setGamma(2.25);
        station.ini.setBrightness(37);
        station.ini.setCurDist(42.5);
    }
    QSignalSpy delayed(&station.hub, &InformationCenter::sigDelayConnect);
    station.searchAndConnect();

    QTRY_VERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QCOMPARE(station.hub.dstIp(), QStringLiteral("10.77.0.2"));
    // The local address that heard the answer, not the hub's default.
    QCOMPARE(station.hub.hostIp(), stationAddress());
    QVERIFY(station.hub.hostIp() != QStringLiteral("127.0.0.1"));
    QCOMPARE(QString::fromStdString(sonar.clientAddress()), stationAddress());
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
    // The remembered values themselves, not only their commands.
    if (remembered) {
        const Bytes *gamma = firstWithCode(frames, KtForwardSDK::Gamma);
        const Bytes *brightness = firstWithCode(frames, KtForwardSDK::Brightness);
        QVERIFY(gamma && brightness);
        QCOMPARE(floatAt(*gamma, 4), 2.25f);
        QCOMPARE(int(brightness->at(4)), 37);
        const Bytes *range = firstWithCode(frames, KtForwardSDK::Range);
        QVERIFY(range);
        QCOMPARE(floatAt(*range, 4), 42.5f);
    } else {
        QVERIFY(!firstWithCode(frames, KtForwardSDK::Range));
    }
    // The address frame names this station's receiver and the hub's port
    // (octets reversed, then the port little-endian).
    const Bytes *address = firstWithCode(frames, KtForwardSDK::SetRecvAddress);
    QVERIFY(address && address->size() >= 10);
    const QString named = QStringLiteral("%1.%2.%3.%4")
                              .arg((*address)[7])
                              .arg((*address)[6])
                              .arg((*address)[5])
                              .arg((*address)[4]);
    QCOMPARE(named, stationAddress());
    QCOMPARE(QString::number((*address)[8] | ((*address)[9] << 8)), station.hub.hostUdpPort());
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

void tst_SearchDev::connectWhileConnected_data()
{
    QTest::addColumn<bool>("upgrading");
    QTest::newRow("connected: disconnects first") << false;
    // A head that is taking a firmware image is not told to stop first.
    QTest::newRow("during a firmware upgrade") << true;
}

// The connect routine with a connection open: the old one is ended (the
// head switched off and told, with the dialog) before the new one, except
// while a firmware upgrade runs.
void tst_SearchDev::connectWhileConnected()
{
    QFETCH(bool, upgrading);
    ScriptedPeer sonar(KtForwardSDK::kCommandPort, "10.77.0.2");
    Station station;
    QVERIFY(station.cmd.tryConnect(QStringLiteral("10.77.0.2"), stationAddress()));
    QTRY_COMPARE(sonar.connections(), 1);
    station.cmd.setIsUpdateApp(upgrading);
    QSignalSpy dialogs(&station.hub, &InformationCenter::sigTipsDialog);
    QSignalSpy reports(&station.cmd, &CmdDialog::sig_cmdMsg);

    QVERIFY(station.search.f_connectToDev(deviceRecord("SIM-01"), QStringLiteral("10.77.0.2"),
                                          stationAddress()));
    QVERIFY(station.hub.f_connnectStatusIsConnected(station.hub.connectStatus()));
    QTRY_COMPARE(sonar.connections(), 2);
    const std::vector<int> expected = upgrading
        ? std::vector<int>{KtForwardSDK::TimeService}
        : std::vector<int>{KtForwardSDK::TxPower, KtForwardSDK::Start, KtForwardSDK::TimeService};
    QVERIFY(sonar.waitForFrames(expected.size(), 2000));
    const std::vector<Bytes> frames = sonar.frames();
    std::vector<int> first;
    for (std::size_t i = 0; i < expected.size(); ++i)
        first.push_back(frames[i][3]);
    QCOMPARE(first, expected);
    if (!upgrading) {
        QCOMPARE(int(frames[0][4]), 0); // transmitter off
        QCOMPARE(int(frames[1][4]), 0); // stopped
    }
    QCOMPARE(dialogs.count(), upgrading ? 0 : 1);
    if (!upgrading) {
        QCOMPARE(dialogs.at(0).at(0).toString(), QStringLiteral("提示"));
        QCOMPARE(dialogs.at(0).at(1).toString(), QStringLiteral("断开并重新建立连接"));
        QCOMPARE(reports.at(0).at(0).toString(), QStringLiteral("断开连接"));
    }
}

QTEST_MAIN(tst_SearchDev)
#include "tst_SearchDev.moc"
