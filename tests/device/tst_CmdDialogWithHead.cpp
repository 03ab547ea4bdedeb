#include "SimClient.h"
#include "datapath/FrameAssembler.h"
#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "device/CmdDialog.h"
#include "sdk/packageInfo.h"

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

QTEST_GUILESS_MAIN(tst_CmdDialogWithHead)
#include "tst_CmdDialogWithHead.moc"
