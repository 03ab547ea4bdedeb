// The link-health counts against a simulated head that damages its stream on
// purpose: what the receiver and processing count must be what the head did.
// Runs inside scripts/netns-run.

#include "SimClient.h"
#include "common/QueuedSignalSpy.h"
#include "core/InformationCenter.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"
#include "datapath/Processing.h"
#include "datapath/UdpReceiver.h"

#include <QRegularExpression>
#include <QTest>

using namespace KtForwardSDK;

namespace {

// The environment can replace the address; the fallback must exist in the network namespace the
// test runs in.
QString hostIp()
{
    return qEnvironmentVariable("VV_HOST_IP", QStringLiteral("10.77.0.1"));
}
QString headIp()
{
    return qEnvironmentVariable("VV_PEER_IP", QStringLiteral("10.77.0.2"));
}

QByteArray acknowledgement()
{
    // The length is given because the acknowledgement is raw bytes, not a zero-terminated string.
    return QByteArray(reinterpret_cast<const char *>(kAcknowledgement.data()), 4);
}

// What the head reports when its stream stops.
struct HeadCounts {
    uint64_t frames = 0, packets = 0, datagrams = 0, dropped = 0, duplicated = 0, cutInHeader = 0,
             cutInPayload = 0, lost = 0;
};

// Returns false and leaves `c` untouched while the stop line is not in the output.
bool parseHeadCounts(const QString &output, HeadCounts &c)
{
    // Must match the head's message word for word, single spaces included; a changed wording makes
    // the parse fail.
    static const QRegularExpression line(QStringLiteral(
        "stream: stopped; frames (\\d+) packets (\\d+) datagrams (\\d+) dropped (\\d+) "
        "duplicated (\\d+) cut-in-header (\\d+) cut-in-payload (\\d+) lost (\\d+)"));
    const QRegularExpressionMatch m = line.match(output);
    if (!m.hasMatch())
        return false;
    // The order here is that of the capture groups. Group 0 is the whole match, so field i takes
    // group i + 1.
    uint64_t *fields[] = { &c.frames, &c.packets, &c.datagrams, &c.dropped, &c.duplicated,
        &c.cutInHeader, &c.cutInPayload, &c.lost };
    for (int i = 0; i < 8; ++i)
        *fields[i] = m.captured(i + 1).toULongLong();
    return true;
}

} // namespace

class tst_LinkHealthWithHead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void countsMatchTheHeadsFaults_data();
    void countsMatchTheHeadsFaults();
};

void tst_LinkHealthWithHead::initTestCase()
{
    // Qt has to know the type by name before a queued signal can carry it between threads, so this
    // comes before the first row runs.
    qRegisterMetaType<packageInfo>("packageInfo");
}

void tst_LinkHealthWithHead::countsMatchTheHeadsFaults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("clean") << QStringList {};
    QTest::newRow("drop") << QStringList { "--fault-drop", "0.03" };
    QTest::newRow("duplicate") << QStringList { "--fault-duplicate", "0.05" };
    QTest::newRow("reorder") << QStringList { "--fault-reorder", "0.1" };
    QTest::newRow("cut") << QStringList { "--fault-truncate", "0.05" };
    QTest::newRow("lose last") << QStringList { "--fault-lose-last", "0.2" };
    QTest::newRow("all at once") << QStringList { "--fault-drop", "0.02", "--fault-duplicate",
        "0.03", "--fault-reorder", "0.05", "--fault-truncate", "0.03", "--fault-lose-last",
        "0.05" };
}

void tst_LinkHealthWithHead::countsMatchTheHeadsFaults()
{
    QFETCH(QStringList, faults);
    PacketRing ring { uint16_t(kPacketSlotSize), uint16_t(kRingSlotCount) };
    LinkHealth health;
    InformationCenter hub;
    hub.setShowImageWidth(320);
    hub.setShowImageHeight(240);
    Processing processing(ring, hub);
    processing.setLinkHealth(&health);
    // The reader of the ring runs before the receiver starts to fill it; the check for unread
    // losses at the end depends on packets being taken out in time.
    processing.start();
    UdpReceiver receiver(ring, hostIp());
    receiver.setLinkHealth(&health);
    // Emitted by the receiver's thread: taken in the test's own.
    QueuedSignalSpy port(&receiver, &UdpReceiver::sig_rSonarDataPort);
    // The spy is connected before this start, otherwise the port signal could be missed. The
    // system picks the port, so the head can be told where to send only after the signal.
    receiver.start();
    QTRY_COMPARE_WITH_TIMEOUT(port.count(), 1, 2000);

    // 512 beams x 400 samples: 40 packets a frame, 20 frames a second.
    SimProcess sim;
    QVERIFY(sim.start(QStringList { "--bind", headIp(), "--beams", "512", "--samples", "400",
                          "--range", "10", "--period", "0.05", "--seed", "7" }
        + faults));
    CommandClient command;
    QVERIFY(command.connectTo(headIp()));
    QCOMPARE(command.command(
                 Frames::receiveAddress(hostIp(), port.at(0).at(0).toString().toUShort())),
        acknowledgement());
    // Starting comes after the address, so the head already knows its destination when the first
    // frame is due.
    QCOMPARE(command.command(Frames::u8(Start, 1)), acknowledgement());
    // About 60 frames at 20 a second; the check for at least 20 below leaves room for a slow
    // machine.
    QTest::qWait(3000);
    QCOMPARE(command.command(Frames::u8(Start, 0)), acknowledgement());
    QVERIFY(sim.waitForOutput(QStringLiteral("stream: stopped"), 3000));
    HeadCounts head;
    QVERIFY2(parseHeadCounts(sim.output(), head), qPrintable(sim.output()));
    qInfo().noquote() << "head: frames" << head.frames << "datagrams" << head.datagrams << "dropped"
                      << head.dropped << "duplicated" << head.duplicated << "cut in header"
                      << head.cutInHeader << "lost" << head.lost;
    // Guards against an empty run, in which the comparisons would hold with all counts at zero.
    QVERIFY(head.frames >= 20);

    // The last frame is counted once its packets have stopped coming.
    QTRY_COMPARE_WITH_TIMEOUT(health.value(LinkHealth::PacketsExpected), head.packets, 5000);
    // A datagram dropped by the kernel would be missing from the receiver's counts but not from
    // the head's, so the equalities below need this to be zero.
    QCOMPARE(health.value(LinkHealth::KernelDrops), uint64_t(0));
    QCOMPARE(health.value(LinkHealth::Datagrams), head.datagrams);
    // Only datagrams cut inside the header are refused as short; those cut in the payload are not
    // part of this count.
    QCOMPARE(health.value(LinkHealth::RefusedShort), head.cutInHeader);
    QCOMPARE(health.value(LinkHealth::RefusedOversize), uint64_t(0));
    QCOMPARE(health.value(LinkHealth::RefusedBadHeader), uint64_t(0));
    QCOMPARE(health.value(LinkHealth::PacketsMissing), head.lost);
    QCOMPARE(health.value(LinkHealth::FramesCompleted) + health.value(LinkHealth::FramesIncomplete),
        head.frames);
    // Duplicates and changes of order must not cost a frame. The lists repeat the rows of the data
    // function literally: a rate changed there has to be changed here, or the row falls into the
    // other branch.
    if (faults.isEmpty() || faults == QStringList { "--fault-duplicate", "0.05" }
        || faults == QStringList { "--fault-reorder", "0.1" })
        QCOMPARE(health.value(LinkHealth::FramesIncomplete), uint64_t(0));
    else
        QVERIFY(health.value(LinkHealth::PacketsMissing) > 0);
    // Every datagram went into the ring; nothing was overwritten unread.
    QCOMPARE(ring.processingLost(), uint64_t(0));
    // The writer stops before the reader, so nothing enters the ring while processing shuts down.
    receiver.stop();
    processing.stop();
}

QTEST_MAIN(tst_LinkHealthWithHead)
#include "tst_LinkHealthWithHead.moc"
