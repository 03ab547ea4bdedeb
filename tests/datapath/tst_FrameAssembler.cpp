#include "datapath/FrameAssembler.h"

#include <QTest>

#include <cstring>
#include <vector>

using namespace KtForwardSDK;

namespace {

// 4 beams x 2 rows of 16-bit samples: 16 payload bytes per packet.
constexpr uint16_t kBeams = 4;
constexpr uint16_t kRows = 2;
constexpr std::size_t kPayload = kBeams * kRows * 2;

struct Packet
{
    uint32_t frame;
    uint16_t serial;
    uint16_t count;
    uint8_t sampleCode = 1;
    uint16_t rows = kRows;
};

// Every payload byte of a packet carries one value, so a frame shows which
// packet filled which part of it and which parts stayed zero.
uint8_t fillOf(const Packet &p)
{
    return uint8_t(p.frame * 16 + p.serial + 1);
}

std::vector<uint8_t> makePacket(const Packet &p)
{
    std::vector<uint8_t> slot(kPacketSlotSize, 0);
    packageInfo h{};
    h.packType = kBeamData;
    h.dataWidth = p.sampleCode;
    h.numPerRow = kBeams;
    h.rowNumPerPack = p.rows;
    h.packSerialNum = p.serial;
    h.packNumPerFrame = p.count;
    h.frameSerialNum = p.frame;
    std::memcpy(slot.data(), &h, sizeof h);
    std::memset(slot.data() + kPacketHeaderSize, fillOf(p), std::size_t(kBeams) * p.rows * 2);
    return slot;
}

// What a completed frame must hold: its number, the serial of the header it
// carries, and per packet position the fill value (0 for a lost packet).
struct Frame
{
    uint32_t frame;
    uint16_t lastSerial;
    std::vector<uint8_t> fills;
    std::size_t payload = kPayload; // bytes per packet of this frame
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Packet>)
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(std::vector<Frame>)

class tst_FrameAssembler : public QObject
{
    Q_OBJECT
private slots:
    void pushSequence_data();
    void pushSequence();
    void resetForgetsEarlierFrames_data();
    void resetForgetsEarlierFrames();
    void oversizedPayloadIsRejected();
    void payloadBeyondFrameBufferIsRejected();
    void frameClaimingMoreThanTheBufferIsRefused_data();
    void frameClaimingMoreThanTheBufferIsRefused();
    void failedAllocationRejectsEverything();
    void apertureFromHeader_data();
    void apertureFromHeader();
};

void tst_FrameAssembler::pushSequence_data()
{
    QTest::addColumn<std::vector<Packet>>("packets");
    QTest::addColumn<std::vector<int>>("results");
    QTest::addColumn<std::vector<Frame>>("frames");

    const uint8_t f1p0 = fillOf({1, 0, 3}), f1p1 = fillOf({1, 1, 3}), f1p2 = fillOf({1, 2, 3});
    const uint8_t f2p0 = fillOf({2, 0, 3}), f2p1 = fillOf({2, 1, 3}), f2p2 = fillOf({2, 2, 3});
    const uint8_t f3p0 = fillOf({3, 0, 3}), f3p2 = fillOf({3, 2, 3});
    const uint8_t f7p0 = fillOf({7, 0, 3}), f7p1 = fillOf({7, 1, 3});
    const uint8_t f8p0 = fillOf({8, 0, 3}), f8p1 = fillOf({8, 1, 3}), f8p2 = fillOf({8, 2, 3});

    QTest::newRow("single-packet frame")
        << std::vector<Packet>{{5, 0, 1}} << std::vector<int>{1}
        << std::vector<Frame>{{5, 0, {fillOf({5, 0, 1})}}};
    QTest::newRow("three packets in order")
        << std::vector<Packet>{{1, 0, 3}, {1, 1, 3}, {1, 2, 3}} << std::vector<int>{0, 0, 1}
        << std::vector<Frame>{{1, 2, {f1p0, f1p1, f1p2}}};
    QTest::newRow("lost last packet completes on next frame")
        << std::vector<Packet>{{7, 0, 3}, {7, 1, 3}, {8, 0, 3}, {8, 1, 3}, {8, 2, 3}}
        << std::vector<int>{0, 0, 1, 0, 1}
        << std::vector<Frame>{{7, 1, {f7p0, f7p1, 0}}, {8, 2, {f8p0, f8p1, f8p2}}};
    // Both frames are delivered: frame 7 by the push, frame 8 as the pending one.
    QTest::newRow("one-packet frame after a lost last packet")
        << std::vector<Packet>{{7, 0, 3}, {7, 1, 3}, {8, 0, 1}, {9, 0, 1}}
        << std::vector<int>{0, 0, 1, 1}
        << std::vector<Frame>{{7, 1, {f7p0, f7p1, 0}}, {8, 0, {fillOf({8, 0, 1})}},
                              {9, 0, {fillOf({9, 0, 1})}}};
    // Frame 7 lost its last packet and frame 8 everything before its last:
    // frame 8's last packet must not close frame 7 under frame 8's header.
    QTest::newRow("burst loss across two frames is not spliced")
        << std::vector<Packet>{{7, 0, 3}, {7, 1, 3}, {8, 2, 3}, {9, 0, 3}, {9, 1, 3}, {9, 2, 3}}
        << std::vector<int>{0, 0, 1, 0, 0, 1}
        << std::vector<Frame>{{7, 1, {f7p0, f7p1, 0}}, {8, 2, {0, 0, f8p2}},
                              {9, 2, {fillOf({9, 0, 3}), fillOf({9, 1, 3}), fillOf({9, 2, 3})}}};
    QTest::newRow("burst loss across two-packet frames")
        << std::vector<Packet>{{7, 0, 2}, {8, 1, 2}}
        << std::vector<int>{0, 1}
        << std::vector<Frame>{{7, 0, {fillOf({7, 0, 2}), 0}}, {8, 1, {0, fillOf({8, 1, 2})}}};
    // Rows per packet change from frame to frame: each frame is laid out with
    // its own payload size and nothing of the larger frame shows in the smaller.
    {
        const uint16_t r1 = 5, r2 = 1, r3 = 3;
        const std::size_t l1 = kBeams * r1 * 2, l2 = kBeams * r2 * 2, l3 = kBeams * r3 * 2;
        QTest::newRow("payload size changes between frames")
            << std::vector<Packet>{{1, 0, 3, 1, r1}, {1, 1, 3, 1, r1}, {1, 2, 3, 1, r1},
                                   {2, 0, 2, 1, r2}, {2, 1, 2, 1, r2},
                                   {3, 0, 4, 1, r3}, {3, 1, 4, 1, r3}, {3, 3, 4, 1, r3},
                                   {4, 0, 2, 1, r2}, {4, 1, 2, 1, r2}}
            << std::vector<int>{0, 0, 1, 0, 1, 0, 0, 1, 0, 1}
            << std::vector<Frame>{
                   {1, 2, {fillOf({1, 0, 3}), fillOf({1, 1, 3}), fillOf({1, 2, 3})}, l1},
                   {2, 1, {fillOf({2, 0, 2}), fillOf({2, 1, 2})}, l2},
                   {3, 3, {fillOf({3, 0, 4}), fillOf({3, 1, 4}), 0, fillOf({3, 3, 4})}, l3},
                   {4, 1, {fillOf({4, 0, 2}), fillOf({4, 1, 2})}, l2}};
    }
    QTest::newRow("lost middle packet reads zero")
        << std::vector<Packet>{{1, 0, 3}, {1, 2, 3}} << std::vector<int>{0, 1}
        << std::vector<Frame>{{1, 2, {f1p0, 0, f1p2}}};
    // Frame 3 reuses the buffer of frame 1: its lost packet must not show frame 1's data.
    QTest::newRow("lost packet after buffers were used")
        << std::vector<Packet>{{1, 0, 3}, {1, 1, 3}, {1, 2, 3}, {2, 0, 3}, {2, 1, 3}, {2, 2, 3},
                               {3, 0, 3}, {3, 2, 3}}
        << std::vector<int>{0, 0, 1, 0, 0, 1, 0, 1}
        << std::vector<Frame>{{1, 2, {f1p0, f1p1, f1p2}},
                              {2, 2, {f2p0, f2p1, f2p2}},
                              {3, 2, {f3p0, 0, f3p2}}};
    QTest::newRow("unknown sample code leaves frame in progress alone")
        << std::vector<Packet>{{1, 0, 3}, {1, 1, 3, 5}, {1, 1, 3}, {1, 2, 3}}
        << std::vector<int>{0, -1, 0, 1}
        << std::vector<Frame>{{1, 2, {f1p0, f1p1, f1p2}}};
    QTest::newRow("late packet starts a new frame of the same number")
        << std::vector<Packet>{{1, 0, 2}, {1, 1, 2}, {1, 0, 2}, {2, 0, 2}}
        << std::vector<int>{0, 1, 0, 1}
        << std::vector<Frame>{{1, 1, {fillOf({1, 0, 2}), fillOf({1, 1, 2})}},
                              {1, 0, {fillOf({1, 0, 2}), 0}}};
    const std::vector<uint8_t> sampleCodes{0, 2, 3, 16, 17, 18, 19, 48, 49, 50};
    for (uint8_t code : sampleCodes) {
        const Packet p{9, 0, 1, code};
        QTest::addRow("sample code %d accepted", code)
            << std::vector<Packet>{p} << std::vector<int>{1} << std::vector<Frame>{};
    }
    for (uint8_t code : {4, 5, 20, 51, 255}) {
        QTest::addRow("sample code %d rejected", code)
            << std::vector<Packet>{{9, 0, 1, code}} << std::vector<int>{-1} << std::vector<Frame>{};
    }
}

void tst_FrameAssembler::pushSequence()
{
    QFETCH(std::vector<Packet>, packets);
    QFETCH(std::vector<int>, results);
    QFETCH(std::vector<Frame>, frames);

    FrameAssembler assembler;
    std::vector<uint8_t> frameData(kFrameBufferSize, 0xEE);
    std::size_t nextFrame = 0;
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const auto slot = makePacket(packets[i]);
        QCOMPARE(assembler.pushPacket(slot.data()), results[i]);
        // A push can complete a second frame, taken after the first.
        for (bool complete = results[i] == 1; complete && nextFrame < frames.size();
             complete = assembler.completePendingFrame()) {
            const Frame &want = frames[nextFrame++];
            packageInfo header{};
            const std::size_t size = assembler.takeFrame(header, frameData.data());
            QCOMPARE(header.frameSerialNum, want.frame);
            QCOMPARE(header.packSerialNum, want.lastSerial);
            QCOMPARE(size, want.fills.size() * want.payload);
            for (std::size_t k = 0; k < want.fills.size(); ++k) {
                for (std::size_t b = 0; b < want.payload; ++b)
                    QCOMPARE(frameData[k * want.payload + b], want.fills[k]);
            }
        }
    }
    QCOMPARE(nextFrame, frames.size());
}

void tst_FrameAssembler::resetForgetsEarlierFrames_data()
{
    QTest::addColumn<std::vector<Packet>>("before");
    QTest::addColumn<std::vector<Packet>>("after");
    QTest::addColumn<std::vector<int>>("results");
    QTest::addColumn<uint>("completed");

    // Without the reset, frame 2's first packet would hand out frame 1 unfinished.
    QTest::newRow("unfinished frame dropped")
        << std::vector<Packet>{ { 1, 0, 3 }, { 1, 1, 3 } }
        << std::vector<Packet>{ { 2, 0, 2 }, { 2, 1, 2 } } << std::vector<int>{ 0, 1 } << 2u;
    // The same frame number in the new source starts afresh, not as a continuation.
    QTest::newRow("same number starts afresh")
        << std::vector<Packet>{ { 5, 0, 3 }, { 5, 1, 3 } }
        << std::vector<Packet>{ { 5, 2, 3 }, { 6, 0, 2 } } << std::vector<int>{ 0, 1 } << 5u;
    // A one-packet frame pending behind an unfinished one is not handed out later.
    QTest::newRow("pending frame dropped")
        << std::vector<Packet>{ { 1, 0, 3 }, { 2, 0, 1 } }
        << std::vector<Packet>{ { 3, 0, 1 } } << std::vector<int>{ 1 } << 3u;
}

void tst_FrameAssembler::resetForgetsEarlierFrames()
{
    QFETCH(std::vector<Packet>, before);
    QFETCH(std::vector<Packet>, after);
    QFETCH(std::vector<int>, results);
    QFETCH(uint, completed);

    FrameAssembler assembler;
    for (const Packet &p : before)
        assembler.pushPacket(makePacket(p).data());
    assembler.reset();
    QVERIFY(!assembler.completePendingFrame());

    std::vector<uint8_t> frameData(kFrameBufferSize, 0xEE);
    for (std::size_t i = 0; i < after.size(); ++i)
        QCOMPARE(assembler.pushPacket(makePacket(after[i]).data()), results[i]);
    QVERIFY(!assembler.completePendingFrame());
    packageInfo header{};
    const std::size_t size = assembler.takeFrame(header, frameData.data());
    // Only the new source's packets are in the frame: its own fill, zero
    // where none of them arrived, nothing of the old source.
    QCOMPARE(header.frameSerialNum, uint32_t(completed));
    QCOMPARE(size, std::size_t(header.packNumPerFrame) * kPayload);
    for (std::size_t k = 0; k < header.packNumPerFrame; ++k) {
        uint8_t want = 0;
        for (const Packet &p : after)
            if (p.frame == completed && p.serial == k)
                want = fillOf(p);
        for (std::size_t b = 0; b < kPayload; ++b)
            QCOMPARE(frameData[k * kPayload + b], want);
    }
}

void tst_FrameAssembler::oversizedPayloadIsRejected()
{
    // 700 beams x 4 rows x 2 bytes = 5600 bytes: more than a packet can carry.
    FrameAssembler assembler;
    std::vector<uint8_t> slot(kPacketSlotSize, 0x11);
    packageInfo h{};
    h.dataWidth = 1;
    h.numPerRow = 700;
    h.rowNumPerPack = 4;
    h.packNumPerFrame = 1;
    std::memcpy(slot.data(), &h, sizeof h);
    QCOMPARE(assembler.pushPacket(slot.data()), -1);

    h.rowNumPerPack = 3; // 4200 bytes fit
    std::memcpy(slot.data(), &h, sizeof h);
    QCOMPARE(assembler.pushPacket(slot.data()), 1);

    // A buffer shorter than header + payload is never read past its end.
    QCOMPARE(assembler.pushPacket(slot.data(), kPacketHeaderSize + 4199), -1);
}

void tst_FrameAssembler::payloadBeyondFrameBufferIsRejected()
{
    FrameAssembler assembler;
    packageInfo h{};
    h.dataWidth = 19; // 16 bytes per sample
    h.numPerRow = 346;
    h.rowNumPerPack = 1; // L = 5536
    h.packNumPerFrame = uint16_t(kFrameBufferSize / 5536); // the most packets that fit
    std::vector<uint8_t> slot(kPacketSlotSize, 0);

    h.packSerialNum = uint16_t(kFrameBufferSize / 5536 - 1); // last packet that still fits
    std::memcpy(slot.data(), &h, sizeof h);
    QCOMPARE(assembler.pushPacket(slot.data()), 0);

    h.packSerialNum = uint16_t(kFrameBufferSize / 5536);
    std::memcpy(slot.data(), &h, sizeof h);
    QCOMPARE(assembler.pushPacket(slot.data()), -1);
}

void tst_FrameAssembler::frameClaimingMoreThanTheBufferIsRefused_data()
{
    QTest::addColumn<int>("packets");
    QTest::addColumn<int>("rows"); // rows per packet of 4 beams x 16 bit: L = 8 x rows
    QTest::addColumn<bool>("refused");
    const int fullRows = int(kMaxPayloadSize / 8); // 693 rows: L = 5544
    const int mostPackets = int(kFrameBufferSize / (std::size_t(fullRows) * 8));
    // 65535 x 5544 bytes: one such datagram made a 69.6 MB frame of zeros.
    QTest::newRow("65535 full packets") << 65535 << fullRows << true;
    QTest::newRow("one packet more than fits") << mostPackets + 1 << fullRows << true;
    QTest::newRow("as many as fit") << mostPackets << fullRows << false;
    QTest::newRow("65535 small packets") << 65535 << 2 << false;
}

void tst_FrameAssembler::frameClaimingMoreThanTheBufferIsRefused()
{
    QFETCH(int, packets);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    FrameAssembler assembler;
    // Frame 1 is collecting when the claim arrives; it must come through whole.
    QCOMPARE(assembler.pushPacket(makePacket({1, 0, 2}).data()), 0);
    const auto claim = makePacket({2, 0, uint16_t(packets), 1, uint16_t(rows)});
    QCOMPARE(assembler.pushPacket(claim.data()), refused ? -1 : 1);
    if (refused) {
        QCOMPARE(assembler.pushPacket(makePacket({1, 1, 2}).data()), 1);
        std::vector<uint8_t> data(2 * kPayload, 0);
        packageInfo header{};
        QCOMPARE(assembler.takeFrame(header, data.data()), 2 * kPayload);
        QCOMPARE(header.frameSerialNum, 1u);
        QCOMPARE(data.front(), fillOf({1, 0, 2}));
        QCOMPARE(data.back(), fillOf({1, 1, 2}));
    } else {
        // Frame 1 completed (its last packet lost); frame 2 collects its full claim.
        QCOMPARE(assembler.completedFrameSize(), 2 * kPayload);
        QCOMPARE(assembler.pushPacket(makePacket({3, 0, 1}).data()), 1);
        QCOMPARE(assembler.completedFrameSize(), std::size_t(packets) * rows * 8);
    }
}

void tst_FrameAssembler::failedAllocationRejectsEverything()
{
    // No allocator hands out this much: the assembler must say so and never
    // copy into the missing buffer.
    FrameAssembler assembler(std::size_t(1) << 62);
    QVERIFY(!assembler.isValid());
    const auto slot = makePacket({1, 0, 1});
    QCOMPARE(assembler.pushPacket(slot.data()), -1);
    packageInfo header{};
    std::vector<uint8_t> data(64, 0xEE);
    QCOMPARE(assembler.takeFrame(header, data.data()), std::size_t(0));
    QCOMPARE(data, std::vector<uint8_t>(64, 0xEE));

    FrameAssembler small(4096);
    QVERIFY(small.isValid());
    QCOMPARE(small.pushPacket(slot.data()), 1);
}

void tst_FrameAssembler::apertureFromHeader_data()
{
    QTest::addColumn<float>("horAngleReso");
    QTest::addColumn<int>("beams");
    QTest::addColumn<float>("aperture");
    QTest::newRow("spacing 0.25 x 512 beams") << 0.25f << 512 << 128.0f;
    QTest::newRow("aperture 120") << 120.0f << 512 << 120.0f;
    QTest::newRow("aperture 360") << 360.0f << 256 << 360.0f;
    QTest::newRow("spacing just below 3") << 2.5f << 48 << 120.0f;
}

void tst_FrameAssembler::apertureFromHeader()
{
    QFETCH(float, horAngleReso);
    QFETCH(int, beams);
    QFETCH(float, aperture);
    packageInfo h{};
    h.horAngleReso = horAngleReso;
    h.numPerRow = uint16_t(beams);
    QCOMPARE(horizontalAperture(h), aperture);
}

QTEST_APPLESS_MAIN(tst_FrameAssembler)
#include "tst_FrameAssembler.moc"
