/*
 * Checks how a simulated stream is damaged and where it may be sent. FaultInjector works in two
 * steps: plan() lists which packets of a frame go out, in what order and with what damage, and
 * damage() then alters one datagram in place and returns the length to send. The tests use
 * probabilities of 0 and 1 for exact plans, and fixed seeds for those in between.
 * DestinationPolicy is tested on its own, by bind address and destination.
 */
#include "DestinationPolicy.h"
#include "FaultInjector.h"
#include "sdk/packageInfo.h"

#include <QTest>

#include <cstring>
#include <map>

using namespace KtForwardSDK;

class tst_FaultInjector : public QObject
{
    Q_OBJECT
private slots:
    void noFaultsSendEverythingInOrder();
    void certainFaults();
    void probableFaultsAreReproducible();
    void damage_data();
    void damage();
    void destinations_data();
    void destinations();
};

void tst_FaultInjector::noFaultsSendEverythingInOrder()
{
    StreamFaults none;
    FaultInjector faults(none, 1);
    std::vector<PlannedPacket> plan;
    faults.plan(5, plan);
    QCOMPARE(plan.size(), std::size_t(5));
    for (uint16_t k = 0; k < 5; ++k) {
        QCOMPARE(plan[k].index, k);
        QCOMPARE(plan[k].damage, PlannedPacket::Intact);
    }
}

void tst_FaultInjector::certainFaults()
{
    // The same vector serves all the plans below. The exact sizes hold because plan() replaces its
    // content instead of appending.
    std::vector<PlannedPacket> plan;
    auto planWith = [&plan](void (*set)(StreamFaults &), uint16_t count) {
        StreamFaults f;
        set(f);
        FaultInjector faults(f, 1);
        faults.plan(count, plan);
    };
    planWith([](StreamFaults &f) { f.drop = 1; }, 6);
    QVERIFY(plan.empty());
    planWith([](StreamFaults &f) { f.loseLast = 1; }, 6);
    QCOMPARE(plan.size(), std::size_t(5));
    QCOMPARE(plan.back().index, uint16_t(4));
    // Each copy follows its original: 0, 0, 1, 1, 2, 2.
    planWith([](StreamFaults &f) { f.duplicate = 1; }, 3);
    QCOMPARE(plan.size(), std::size_t(6));
    QCOMPARE(plan[4].index, uint16_t(2));
    QCOMPARE(plan[5].index, uint16_t(2));
    // Neighbours swap in pairs; with five packets the last has no partner and keeps its place.
    planWith([](StreamFaults &f) { f.reorder = 1; }, 5);
    const std::vector<uint16_t> order{1, 0, 3, 2, 4};
    for (std::size_t i = 0; i < order.size(); ++i)
        QCOMPARE(plan[i].index, order[i]);
    planWith([](StreamFaults &f) { f.oversize = 1; }, 2);
    QCOMPARE(plan[0].damage, PlannedPacket::Oversized);
}

void tst_FaultInjector::probableFaultsAreReproducible()
{
    StreamFaults f;
    f.drop = 0.3;
    f.truncate = 0.2;
    // One injector plans all 20 frames, so its random sequence runs on from frame to frame. The
    // result depends on the seed alone, as the faults are the same for each run.
    auto run = [&f](uint64_t seed) {
        FaultInjector faults(f, seed);
        std::vector<PlannedPacket> plan;
        QList<int> all;
        for (int frame = 0; frame < 20; ++frame) {
            faults.plan(50, plan);
            // Packs index and damage into one number, such as 122 for packet 12 with damage 2. The
            // two stay distinguishable while damage values are below 10.
            for (const PlannedPacket &p : plan)
                all << p.index * 10 + p.damage;
        }
        return all;
    };
    const QList<int> a = run(3);
    QCOMPARE(run(3), a);
    QVERIFY(run(4) != a);
    // Roughly the share asked for: 1000 packets, 30 % dropped.
    QVERIFY(a.size() > 600 && a.size() < 800);
}

void tst_FaultInjector::damage_data()
{
    QTest::addColumn<int>("damage");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("sampleCode");
    QTest::addColumn<bool>("fits");
    // Sizes follow from a 256-byte header and 1000 bytes of payload: the payload cut leaves 256 +
    // 500 = 756 bytes, the header cut 128.
    QTest::newRow("intact") << int(PlannedPacket::Intact) << 1256 << 0 << true;
    QTest::newRow("cut in payload") << int(PlannedPacket::CutInPayload) << 756 << 0 << true;
    QTest::newRow("cut in header") << int(PlannedPacket::CutInHeader) << 128 << 0 << true;
    QTest::newRow("oversized") << int(PlannedPacket::Oversized)
                               << int(FaultInjector::kOversizedLength) << 0 << true;
    QTest::newRow("bad sample code") << int(PlannedPacket::BadSampleCode) << 1256 << 5 << true;
    // The datagram keeps its 1256 bytes; it is the payload size computed from the altered header
    // that exceeds the limit.
    QTest::newRow("payload too long") << int(PlannedPacket::PayloadTooLong) << 1256 << 1 << false;
}

void tst_FaultInjector::damage()
{
    QFETCH(int, damage);
    QFETCH(int, size);
    QFETCH(int, sampleCode);
    QFETCH(bool, fits);
    // The 0xAB fill stands for old buffer content, so that padding left unwritten would show in
    // the last check. The buffer must have room for the oversized length.
    std::vector<uint8_t> datagram(6144, 0xAB);
    packageInfo h{};
    // 100 samples by 10 rows at one byte each (sample code 0) agree with the 1000 payload bytes
    // passed below.
    h.numPerRow = 100;
    h.rowNumPerPack = 10;
    std::memcpy(datagram.data(), &h, sizeof h);
    const std::size_t sent = FaultInjector::damage(PlannedPacket::Damage(damage), datagram.data(),
                                                   kPacketHeaderSize + 1000, datagram.size());
    QCOMPARE(int(sent), size);
    // The buffer still holds a full header even when the returned length ends inside it, so the
    // fields can be read in all rows.
    std::memcpy(&h, datagram.data(), sizeof h);
    QCOMPARE(int(h.dataWidth), sampleCode);
    QCOMPARE(packetPayloadSize(h) <= kMaxPayloadSize, fits);
    if (damage == PlannedPacket::Oversized)
        QCOMPARE(datagram[sent - 1], uint8_t(0)); // the padding is zeros, not stale bytes
}

void tst_FaultInjector::destinations_data()
{
    // Every row binds to loopback, so the table covers the policy of a head bound there and no
    // other.
    QTest::addColumn<QString>("bind");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("loopback") << "127.0.0.1" << "127.0.0.1" << true;
    QTest::newRow("another loopback address") << "127.0.0.1" << "127.0.0.9" << true;
    QTest::newRow("a public host") << "127.0.0.1" << "192.0.2.1" << false;
    QTest::newRow("limited broadcast") << "127.0.0.1" << "255.255.255.255" << false;
    QTest::newRow("multicast") << "127.0.0.1" << "239.1.2.3" << false;
    QTest::newRow("the any-address") << "127.0.0.1" << "0.0.0.0" << false;
}

void tst_FaultInjector::destinations()
{
    QFETCH(QString, bind);
    QFETCH(QString, destination);
    QFETCH(bool, allowed);
    QCOMPARE(DestinationPolicy(QHostAddress(bind)).allows(QHostAddress(destination)), allowed);
}

QTEST_GUILESS_MAIN(tst_FaultInjector)
#include "tst_FaultInjector.moc"
