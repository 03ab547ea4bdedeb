#include "datapath/PacketRing.h"

#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr uint16_t kSlot = 64;

// A packet whose every 4-byte word carries its tag, so a torn slot is visible.
std::vector<uint8_t> tagged(uint32_t tag, std::size_t length = kSlot)
{
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i + 4 <= length; i += 4)
        std::memcpy(bytes.data() + i, &tag, 4);
    return bytes;
}

uint32_t tagOf(const uint8_t *slot)
{
    uint32_t tag;
    std::memcpy(&tag, slot, 4);
    for (std::size_t i = 4; i + 4 <= kSlot; i += 4) {
        uint32_t word;
        std::memcpy(&word, slot + i, 4);
        if (word != tag)
            return 0xFFFFFFFF; // torn
    }
    return tag;
}

} // namespace

class tst_PacketRing : public QObject
{
    Q_OBJECT
private slots:
    void cursorsAreIndependent();
    void shortPushIsZeroFilled();
    void lappedReaderLosesOldestPackets_data();
    void lappedReaderLosesOldestPackets();
    void resetRecorderCursorSkipsWrittenPackets();
    void concurrentWritersAndReaders();
    void runStartTravelsWithItsSlot();
};

void tst_PacketRing::cursorsAreIndependent()
{
    PacketRing ring(kSlot, 8);
    for (uint32_t t = 1; t <= 3; ++t)
        ring.push(tagged(t).data(), kSlot);
    QCOMPARE(ring.unreadCount(), 3);

    std::vector<uint8_t> out(kSlot);
    for (uint32_t t = 1; t <= 3; ++t) {
        QVERIFY(ring.takePacket(out.data()));
        QCOMPARE(tagOf(out.data()), t);
    }
    QVERIFY(!ring.hasPacket());
    QVERIFY(!ring.takePacket(out.data()));
    QCOMPARE(ring.unreadCount(), 0);

    QVERIFY(ring.hasRecorderPacket());
    QVERIFY(ring.takeRecorderPacket(out.data()));
    QCOMPARE(tagOf(out.data()), 1u);
}

void tst_PacketRing::shortPushIsZeroFilled()
{
    PacketRing ring(kSlot, 4);
    // Fill every slot with non-zero data first, so stale bytes would show.
    for (int i = 0; i < 4; ++i)
        ring.push(tagged(0xAAAAAAAA).data(), kSlot);
    std::vector<uint8_t> out(kSlot);
    while (ring.takePacket(out.data())) {
    }
    const std::vector<uint8_t> shortPacket(20, 0x5A);
    ring.push(shortPacket.data(), shortPacket.size());
    QVERIFY(ring.takePacket(out.data()));
    QCOMPARE(std::vector<uint8_t>(out.begin(), out.begin() + 20), shortPacket);
    QCOMPARE(std::vector<uint8_t>(out.begin() + 20, out.end()), std::vector<uint8_t>(kSlot - 20, 0));
}

void tst_PacketRing::lappedReaderLosesOldestPackets_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<int>("lost");
    // A ring of 8 slots holds at most 7 unread packets per reader.
    QTest::newRow("fills up to capacity") << 7 << 0;
    QTest::newRow("one past capacity") << 8 << 1;
    QTest::newRow("a full lap") << 8 + 8 << 9;
    QTest::newRow("many laps") << 8 * 50 + 3 << 8 * 50 + 3 - 7;
}

void tst_PacketRing::lappedReaderLosesOldestPackets()
{
    QFETCH(int, pushes);
    QFETCH(int, lost);
    PacketRing ring(kSlot, 8);
    ring.resetRecorderCursor();
    for (int t = 1; t <= pushes; ++t)
        ring.push(tagged(uint32_t(t)).data(), kSlot);

    QCOMPARE(ring.unreadCount(), pushes - lost);
    QCOMPARE(ring.processingLost(), uint64_t(lost));
    QCOMPARE(ring.recorderLost(), uint64_t(lost));
    std::vector<uint8_t> out(kSlot);
    // The newest packets survive, in order.
    for (int t = lost + 1; t <= pushes; ++t) {
        QVERIFY(ring.takePacket(out.data()));
        QCOMPARE(tagOf(out.data()), uint32_t(t));
        QVERIFY(ring.takeRecorderPacket(out.data()));
        QCOMPARE(tagOf(out.data()), uint32_t(t));
    }
    QVERIFY(!ring.hasPacket());
    QVERIFY(!ring.hasRecorderPacket());
}

void tst_PacketRing::resetRecorderCursorSkipsWrittenPackets()
{
    PacketRing ring(kSlot, 8);
    for (uint32_t t = 1; t <= 20; ++t)
        ring.push(tagged(t).data(), kSlot);
    QVERIFY(ring.recorderLost() > 0);
    ring.resetRecorderCursor();
    QVERIFY(!ring.hasRecorderPacket());
    QCOMPARE(ring.recorderLost(), uint64_t(0));
    QVERIFY(ring.hasPacket()); // processing is not affected

    ring.push(tagged(21).data(), kSlot);
    std::vector<uint8_t> out(kSlot);
    QVERIFY(ring.takeRecorderPacket(out.data()));
    QCOMPARE(tagOf(out.data()), 21u);
}

void tst_PacketRing::concurrentWritersAndReaders()
{
    // Two writers (live and playback) and two readers hammer a small ring.
    // Every packet taken must be whole, each writer's packets must arrive in
    // order, and taken + lost must account for every push.
    PacketRing ring(kSlot, 16);
    constexpr uint32_t kPerWriter = 100000;
    std::atomic<bool> writing{true};

    auto writer = [&](uint32_t base) {
        for (uint32_t i = 1; i <= kPerWriter; ++i)
            ring.push(tagged(base + i).data(), kSlot);
    };
    struct Tally
    {
        uint64_t taken = 0;
        uint32_t last[2] = {0, 0};
        bool ok = true;
    };
    auto reader = [&](bool recorder, Tally &tally) {
        std::vector<uint8_t> out(kSlot);
        for (;;) {
            // Read the flag before taking: once it is down, an empty ring stays empty.
            const bool done = !writing.load();
            const bool got = recorder ? ring.takeRecorderPacket(out.data()) : ring.takePacket(out.data());
            if (!got) {
                if (done)
                    break;
                std::this_thread::yield();
                continue;
            }
            const uint32_t tag = tagOf(out.data());
            const int w = tag >= 0x40000000 ? 1 : 0;
            const uint32_t seq = tag - (w ? 0x40000000 : 0);
            if (tag == 0xFFFFFFFF || seq <= tally.last[w])
                tally.ok = false;
            tally.last[w] = seq;
            ++tally.taken;
        }
    };

    Tally processing, recorder;
    std::thread r1(reader, false, std::ref(processing));
    std::thread r2(reader, true, std::ref(recorder));
    std::thread w1(writer, 0u);
    std::thread w2(writer, 0x40000000u);
    w1.join();
    w2.join();
    writing = false;
    r1.join();
    r2.join();

    QVERIFY(processing.ok);
    QVERIFY(recorder.ok);
    QCOMPARE(processing.taken + ring.processingLost(), uint64_t(2 * kPerWriter));
    QCOMPARE(recorder.taken + ring.recorderLost(), uint64_t(2 * kPerWriter));
}

// A slot reused after a lap keeps the flag of its own push, not the last one's.
void tst_PacketRing::runStartTravelsWithItsSlot()
{
    PacketRing ring(kSlot, 4);
    const std::vector<bool> starts { true, false, false, true, false };
    for (std::size_t t = 0; t < starts.size(); ++t) {
        const auto bytes = tagged(uint32_t(t + 1));
        ring.push(bytes.data(), bytes.size(), starts[t]);
    }
    // Four slots hold three packets: the two oldest were dropped for the reader.
    std::vector<uint8_t> out(kSlot);
    for (std::size_t t = 2; t < starts.size(); ++t) {
        bool runStart = !starts[t];
        QVERIFY(ring.takePacket(out.data(), nullptr, &runStart));
        QCOMPARE(tagOf(out.data()), uint32_t(t + 1));
        QCOMPARE(runStart, bool(starts[t]));
    }
    QVERIFY(!ring.takePacket(out.data()));
}

QTEST_APPLESS_MAIN(tst_PacketRing)
#include "tst_PacketRing.moc"
