#include "SimClient.h"
#include "datapath/FrameAssembler.h"
#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "device/CmdDialog.h"
#include "sdk/packageInfo.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace KtForwardSDK;

// The command layer against the simulated head in a private network
// namespace: settings sent through it come back in the headers of the
// frames the head streams to this station's data receiver.
class tst_CmdDialogWithHead : public QObject
{
    Q_OBJECT
private slots:
    void settingsComeBackInFrameHeaders();
    void invalidSettingsNeverReachTheHead();
    void refusedOrUnconfirmedSettingsAreFailures();

private:
    // Waits for a frame whose header satisfies `wanted`; the header read last.
    bool waitForHeader(const std::function<bool(const packageInfo &)> &wanted, int timeoutMs);

    std::unique_ptr<PacketRing> m_ring;
    std::unique_ptr<FrameAssembler> m_assembler;
    std::vector<uint8_t> m_slot;
    std::vector<uint8_t> m_frame;
    packageInfo m_header{};
};

bool tst_CmdDialogWithHead::waitForHeader(const std::function<bool(const packageInfo &)> &wanted,
                                          int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            while (m_ring->takePacket(m_slot.data())) {
                if (m_assembler->pushPacket(m_slot.data()) != FrameAssembler::FrameCompleted)
                    continue;
                m_assembler->takeFrame(m_header, m_frame.data());
                if (wanted(m_header))
                    return true;
            }
            return false;
        },
        timeoutMs);
}

void tst_CmdDialogWithHead::settingsComeBackInFrameHeaders()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QString host = QString::fromLatin1(qgetenv("VV_HOST_IP"));
    SimProcess sim;
    QVERIFY(sim.start({QStringLiteral("--bind"), head}));

    m_ring = std::make_unique<PacketRing>(uint16_t(kPacketSlotSize), uint16_t(2000));
    m_assembler = std::make_unique<FrameAssembler>();
    m_slot.resize(kPacketSlotSize);
    m_frame.resize(kFrameBufferSize);
    UdpReceiver receiver(*m_ring, host);
    QString port;
    connect(&receiver, &UdpReceiver::sig_rSonarDataPort, this, [&port](const QString &p) { port = p; },
            Qt::QueuedConnection);
    receiver.start();
    QTRY_VERIFY(!port.isEmpty());

    CmdDialog cmd;
    QVERIFY(cmd.tryConnect(head, host));
    cmd.ipAndPortSetting(host, port);
    cmd.startSetting(1);
    QVERIFY2(waitForHeader([](const packageInfo &) { return true; }, 5000), "no frame arrived");
    cmd.getCurInfo(m_header);

    cmd.luminSetting(QStringLiteral("37"));
    cmd.gammaSetting(QStringLiteral("0.6"));
    cmd.speedSetting(QStringLiteral("1480"));
    cmd.txSetting(QStringLiteral("55"));
    QVERIFY2(waitForHeader(
                 [](const packageInfo &h) {
                     return h.brightness == 37 && qAbs(h.gamma - 0.6f) < 1e-4f
                         && qAbs(h.acousticVelocity - 1480.0f) < 1e-3f && h.power == 55;
                 },
                 5000),
             qPrintable(QStringLiteral("last header: brightness %1 gamma %2 speed %3 power %4")
                            .arg(m_header.brightness)
                            .arg(m_header.gamma)
                            .arg(m_header.acousticVelocity)
                            .arg(m_header.power)));

    // Stopped, the head sends nothing more.
    cmd.startSetting(0);
    QTest::qWait(500);
    while (m_ring->takePacket(m_slot.data())) {
    }
    QTest::qWait(500);
    QVERIFY(!m_ring->hasPacket());
    receiver.stop();
}

// Texts that break a setting's rule, sent straight to the command layer as
// code might: the head hears none of them, only the valid marker after them.
void tst_CmdDialogWithHead::invalidSettingsNeverReachTheHead()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QString host = QString::fromLatin1(qgetenv("VV_HOST_IP"));
    SimProcess sim;
    // Work mode 0 of this head reaches 40 m.
    QVERIFY(sim.start(
        { QStringLiteral("--bind"), head, QStringLiteral("--modes"), QStringLiteral("720:40") }));
    CmdDialog cmd;
    cmd.setMaxRange(40);
    QVERIFY(cmd.tryConnect(head, host));
    QSignalSpy reports(&cmd, &CmdDialog::sig_cmdMsg);

    cmd.maxSetting(QStringLiteral("-5"));
    cmd.maxSetting(QStringLiteral("1e8"));
    cmd.maxSetting(QStringLiteral("abc"));
    cmd.maxSetting(QStringLiteral("41"));
    cmd.txSetting(QStringLiteral("300"));
    cmd.txSetting(QStringLiteral("abc"));
    cmd.speedSetting(QStringLiteral("-1500"));
    cmd.speedSetting(QStringLiteral("1e9"));
    cmd.delaySetting(QStringLiteral("-3"));
    cmd.verAngle(QStringLiteral("99999"));
    cmd.trx25DDirectionAngle(QStringLiteral("400"));
    cmd.trx25DDirectionAngle(QStringLiteral("abc"));
    cmd.ipAndPortSetting(host, QStringLiteral("0"));
    cmd.setDevDefaultIp(QStringLiteral("192.168.1.300"));
    QCOMPARE(reports.count(), 14);
    for (const QList<QVariant> &report : reports)
        QVERIFY2(report.at(0).toString().contains(QStringLiteral("失败：")),
            qPrintable(report.at(0).toString()));

    // Boundaries go through, with their exact values.
    cmd.maxSetting(QStringLiteral("40"));
    cmd.trx25DDirectionAngle(QStringLiteral("-90"));
    cmd.syncSetting(1); // the marker
    // The range follows the automatic cycle after the range delay.
    QTRY_VERIFY_WITH_TIMEOUT(sim.output().contains(QStringLiteral("range 40 m")), 5000);
    QVERIFY2(sim.output().contains(QStringLiteral("sync mode 1")), qPrintable(sim.output()));
    const QString out = sim.output();
    for (const int code : { SetRecvAddress, Range, TxPower, SoundSpeed, SyncDelay, VerticalAngle,
             DirectionAngle25D, DefaultIp }) {
        const int expected = code == Range || code == DirectionAngle25D ? 1 : 0;
        QCOMPARE(out.count(QStringLiteral("command %1 :").arg(code)), expected);
    }
    QVERIFY2(out.contains(QStringLiteral("command 42 : ")), qPrintable(out));
}

// A head that answers a setting with something else than its
// acknowledgement, or not at all, has not taken it: the station says so.
void tst_CmdDialogWithHead::refusedOrUnconfirmedSettingsAreFailures()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    const QString head = QString::fromLatin1(qgetenv("VV_PEER_IP"));
    const QString host = QString::fromLatin1(qgetenv("VV_HOST_IP"));
    SimProcess sim;
    QVERIFY(sim.start({ QStringLiteral("--bind"), head, QStringLiteral("--fault-bad-reply"),
        QStringLiteral("0,20"), QStringLiteral("--fault-withhold-ack"), QStringLiteral("41") }));
    CmdDialog cmd;
    QVERIFY(cmd.tryConnect(head, host));
    QSignalSpy reports(&cmd, &CmdDialog::sig_cmdMsg);
    QSignalSpy ports(&cmd, &CmdDialog::sig_recvSonarPort);

    cmd.ipAndPortSetting(host, QStringLiteral("5008"));
    cmd.speedSetting(QStringLiteral("1480"));
    cmd.verAngle(QStringLiteral("12"));
    cmd.syncSetting(1); // acknowledged as usual
    QStringList texts;
    for (const QList<QVariant> &report : reports)
        texts << report.at(0).toString();
    QCOMPARE(texts,
        QStringList({ QStringLiteral("设置接收ip和端口失败"), QStringLiteral("设置声速失败"),
            QStringLiteral("设置垂直开角失败"), QStringLiteral("设置同步模式：External-Sync") }));
    // The station does not take a port the head did not confirm.
    QCOMPARE(ports.count(), 0);
}

QTEST_GUILESS_MAIN(tst_CmdDialogWithHead)
#include "tst_CmdDialogWithHead.moc"
