// Two simulated heads stream to one data receiver (a second sonar on the
// same network and port). Once a head is connected only its datagrams reach
// the ring and the others are counted as foreign; without a connection
// everything is taken. Runs inside scripts/netns-run (heads 10.77.0.2 and
// 10.77.0.3).

#include "SimClient.h"
#include "datapath/DataReceiverHost.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace KtForwardSDK;

namespace {

QString hostIp()
{
    return qEnvironmentVariable("VV_HOST_IP", QStringLiteral("10.77.0.1"));
}

uint64_t datagramsSent(const QString &output)
{
    static const QRegularExpression line(QStringLiteral("stream: stopped; .* datagrams (\\d+)"));
    const QRegularExpressionMatch m = line.match(output);
    return m.hasMatch() ? m.captured(1).toULongLong() : 0;
}

} // namespace

class tst_DataReceiverHostWithHeads : public QObject {
    Q_OBJECT
private slots:
    void takesOnlyTheConnectedHead_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("connected to the first") << true;
        QTest::newRow("not connected") << false;
    }
    void takesOnlyTheConnectedHead()
    {
        QFETCH(bool, connected);
        const QString heads[] = { qEnvironmentVariable("VV_PEER_IP", QStringLiteral("10.77.0.2")),
            qEnvironmentVariable("VV_PEER2_IP", QStringLiteral("10.77.0.3")) };
        PacketRing ring { uint16_t(kPacketSlotSize), uint16_t(kRingSlotCount) };
        LinkHealth health;
        DataReceiverHost host(ring, &health);
        QSignalSpy port(&host, &DataReceiverHost::sig_rSonarDataPort);
        host.startOn(hostIp());
        QVERIFY(port.wait(2000));
        host.setAcceptedSource(connected ? heads[0] : QString());
        const uint16_t dataPort = port.first().first().toString().toUShort();

        // 64 beams x 100 samples: two packets a frame, 20 frames a second each.
        SimProcess sims[2];
        CommandClient commands[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY(sims[i].start(QStringList { "--bind", heads[i], "--beams", "64", "--samples",
                "100", "--period", "0.05", "--seed", QString::number(i + 1) }));
            QVERIFY(commands[i].connectTo(heads[i]));
            QVERIFY(!commands[i].command(Frames::receiveAddress(hostIp(), dataPort)).isEmpty());
        }
        for (CommandClient &c : commands)
            QVERIFY(!c.command(Frames::u8(Start, 1)).isEmpty());
        QTest::qWait(1500);
        for (CommandClient &c : commands)
            QVERIFY(!c.command(Frames::u8(Start, 0)).isEmpty());
        uint64_t sent[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY(sims[i].waitForOutput(QStringLiteral("stream: stopped"), 3000));
            sent[i] = datagramsSent(sims[i].output());
            QVERIFY2(sent[i] >= 20, qPrintable(sims[i].output()));
        }
        const uint64_t taken = connected ? sent[0] : sent[0] + sent[1];
        QTRY_COMPARE_WITH_TIMEOUT(health.value(LinkHealth::Datagrams), taken, 2000);
        QCOMPARE(health.value(LinkHealth::RefusedForeign), connected ? sent[1] : 0);
        host.stop();

        // The ring holds exactly the datagrams taken; connected, all of them
        // are the first head's, whose frame numbers run on without a repeat.
        uint64_t inRing = 0;
        std::vector<uint8_t> slot(kPacketSlotSize);
        uint32_t lastFrame = 0;
        bool ordered = true;
        while (ring.takePacket(slot.data())) {
            ++inRing;
            packageInfo h;
            std::memcpy(&h, slot.data(), sizeof h);
            if (h.frameSerialNum < lastFrame)
                ordered = false;
            lastFrame = h.frameSerialNum;
        }
        QCOMPARE(inRing, taken);
        if (connected)
            QVERIFY(ordered);
    }
};

QTEST_GUILESS_MAIN(tst_DataReceiverHostWithHeads)
#include "tst_DataReceiverHostWithHeads.moc"
