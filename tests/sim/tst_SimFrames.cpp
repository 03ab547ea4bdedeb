// Frames as the head builds and cuts them, without a network: the viewer's
// assembler takes them whole, the scene is reproducible, and the settings a
// person changes show in the data.

#include "FrameBuilder.h"
#include "HeadState.h"
#include "Packetiser.h"
#include "SceneModel.h"
#include "datapath/FrameAssembler.h"

#include <QTest>

#include <cstring>
#include <functional>
#include <numeric>

using namespace KtForwardSDK;

// Lets the test framework store the function in a QVariant, which its data columns need.
Q_DECLARE_METATYPE(std::function<void(HeadSettings &)>)

namespace {

using Change = std::function<void(HeadSettings &)>;

// Mean sample value over a band of rows (fractions of the frame), 8-bit beam data.
double meanLevel(const BuiltFrame &f, double fromRow, double toRow)
{
    const std::size_t rows = f.header.dataHeight, beams = f.header.numPerRow;
    // Fractions are cut to whole rows: 0.2 to 0.6 of 500 rows covers rows 100 to 299. The band
    // must contain at least one row, or the division below is by zero.
    const std::size_t r0 = std::size_t(fromRow * rows), r1 = std::size_t(toRow * rows);
    double sum = 0;
    for (std::size_t i = r0 * beams; i < r1 * beams; ++i)
        sum += f.data[i];
    return sum / double((r1 - r0) * beams);
}

// Makes a deep copy. A BuiltFrame only points to its data, so the bytes have to be copied while
// their owner still exists.
QByteArray bytesOf(const BuiltFrame &f)
{
    return QByteArray(reinterpret_cast<const char *>(f.data), int(f.size));
}

} // namespace

class tst_SimFrames : public QObject
{
    Q_OBJECT
private slots:
    void packetsMakeWholeFrames_data();
    void packetsMakeWholeFrames();
    void lastPacketIsFilledWithZeros();
    void sceneIsReproducible();
    void settingsShowInTheData_data();
    void settingsShowInTheData();
    void headerCarriesTheSettings();
};

void tst_SimFrames::packetsMakeWholeFrames_data()
{
    // Source numbers: 0 beam data, 1 channel data, 2 fan image, 3 PNG, 4 JPEG. The sample code
    // that does not belong to the row's source stays 0.
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("beamCode");
    QTest::addColumn<int>("channelCode");
    QTest::addColumn<float>("aperture");
    QTest::newRow("beam data 8-bit") << 0 << 0 << 0 << 120.0f;
    QTest::newRow("beam data 16-bit") << 0 << 1 << 0 << 120.0f;
    QTest::newRow("beam data, full circle") << 0 << 1 << 0 << 360.0f;
    QTest::newRow("channel data I/Q") << 1 << 0 << 17 << 120.0f;
    QTest::newRow("channel data 16-bit") << 1 << 0 << 1 << 120.0f;
    QTest::newRow("fan image") << 2 << 0 << 0 << 120.0f;
    QTest::newRow("fan image, narrow") << 2 << 0 << 0 << 30.0f;
    QTest::newRow("PNG") << 3 << 0 << 0 << 120.0f;
    QTest::newRow("JPEG") << 4 << 0 << 0 << 120.0f;
}

void tst_SimFrames::packetsMakeWholeFrames()
{
    QFETCH(int, source);
    QFETCH(int, beamCode);
    QFETCH(int, channelCode);
    QFETCH(float, aperture);
    SimConfig config;
    config.format.beamSampleCode = uint8_t(beamCode);
    config.format.channelSampleCode = uint8_t(channelCode);
    config.format.aperture = aperture;
    config.initial.dataSource = uint8_t(source);
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    const HeadSettings s = HeadState::defaults(config);

    // One assembler and one packetiser handle both frames, so the second also shows that nothing
    // of the first is left over.
    FrameAssembler assembler;
    std::vector<uint8_t> packet(kPacketSlotSize), assembled(kFrameBufferSize);
    Packetiser packetiser;
    for (uint32_t number = 1; number <= 2; ++number) {
        const BuiltFrame frame = builder.build(s, number, number * 0.1, 1700000000000ull);
        QVERIFY(frame.size > 0);
        QVERIFY(packetiser.begin(frame));
        const std::size_t payload = packetiser.payloadLength();
        QVERIFY(payload <= kMaxPayloadSize);
        // Division rounded up: a last packet that is only partly filled still counts.
        QCOMPARE(std::size_t(packetiser.packetCount()), (frame.size + payload - 1) / payload);
        for (uint16_t k = 0; k < packetiser.packetCount(); ++k) {
            // Overwrites the previous packet, so bytes that write() left out cannot pass as
            // correct because they were there before.
            std::fill(packet.begin(), packet.end(), 0xEE);
            QCOMPARE(packetiser.write(k, packet.data()), kPacketHeaderSize + payload);
            // The assembler reports a frame with the last packet and returns 0 for those before
            // it.
            QCOMPARE(assembler.pushPacket(packet.data(), kPacketHeaderSize + payload),
                     k + 1 == packetiser.packetCount() ? 1 : 0);
        }
        packageInfo header{};
        const std::size_t size = assembler.takeFrame(header, assembled.data());
        QCOMPARE(uint32_t(header.frameSerialNum), number);
        QCOMPARE(int(header.packType), source);
        // The assembled size may be larger because it includes the padding of the last packet; the
        // comparison below therefore stops at the frame's own size.
        QVERIFY(size >= frame.size);
        QCOMPARE(std::memcmp(assembled.data(), frame.data, frame.size), 0);
        if (source == 1) // every row carried is a row of the frame
            QCOMPARE(std::size_t(header.packNumPerFrame) * uint16_t(header.rowNumPerPack),
                std::size_t(header.dataHeight));
        if (source == 2) // within a receiver's 1,280,000-byte image buffer
            QVERIFY(std::size_t(header.numPerRow) * header.dataHeight <= 1280000);
    }
}

void tst_SimFrames::lastPacketIsFilledWithZeros()
{
    // Seven bytes in packets of three (3 samples, 1 row, 1 byte each) travel as 1 2 3, 4 5 6 and 7
    // 0 0.
    BuiltFrame frame;
    const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
    frame.header.dataWidth = 0;
    frame.header.numPerRow = 3;
    frame.header.rowNumPerPack = 1;
    frame.data = data;
    frame.size = sizeof data;
    Packetiser p;
    QVERIFY(p.begin(frame));
    QCOMPARE(p.packetCount(), uint16_t(3));
    uint8_t out[kPacketHeaderSize + 3];
    // A non-zero fill, so that the zeros checked below must come from write().
    std::memset(out, 0xEE, sizeof out);
    QCOMPARE(p.write(2, out), kPacketHeaderSize + 3);
    QCOMPARE(out[kPacketHeaderSize], uint8_t(7));
    QCOMPARE(out[kPacketHeaderSize + 1], uint8_t(0));
    QCOMPARE(out[kPacketHeaderSize + 2], uint8_t(0));
    packageInfo h;
    std::memcpy(&h, out, sizeof h);
    QCOMPARE(uint16_t(h.packSerialNum), uint16_t(2));
    // Packets and rows count from 0; with one row per packet, packet 2 starts at row 2.
    QCOMPARE(uint16_t(h.rowSerialNum), uint16_t(2));
    QCOMPARE(uint16_t(h.packNumPerFrame), uint16_t(3));

    // A row longer than a packet holds cannot be sent.
    frame.header.numPerRow = 6000;
    QVERIFY(!p.begin(frame));
}

void tst_SimFrames::sceneIsReproducible()
{
    SimConfig config;
    config.format.beams = 128;
    config.format.samples = 300;
    config.initial.range = 40;
    const HeadSettings s = HeadState::defaults(config);
    // Builds scene and builder anew on each call, so equal results cannot come from state kept
    // between calls. The seed goes into both the configuration and the scene.
    auto render = [&](uint64_t seed, uint32_t frame, double t) {
        SimConfig c = config;
        c.seed = seed;
        const SceneModel scene(seed);
        FrameBuilder builder(c, scene);
        // Copies before the builder goes out of scope, and takes the data alone: the frame number
        // in the header would otherwise make two frames differ by itself.
        return bytesOf(builder.build(s, frame, t, 0));
    };
    const QByteArray a = render(7, 3, 12.0);
    QCOMPARE(render(7, 3, 12.0), a);
    QVERIFY(render(8, 3, 12.0) != a);  // another scene
    QVERIFY(render(7, 4, 12.0) != a);  // other speckle
    QVERIFY(render(7, 3, 14.0) != a);  // the targets moved
}

// Each row changes one setting and names the band of rows, as fractions of the frame, in which the
// mean level must rise or fall.
void tst_SimFrames::settingsShowInTheData_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<double>("fromRow");
    QTest::addColumn<double>("toRow");
    QTest::addColumn<bool>("brighter");
    QTest::newRow("more brightness")
        << Change([](HeadSettings &s) { s.brightness += 6; }) << 0.2 << 1.0 << true;
    QTest::newRow("less brightness")
        << Change([](HeadSettings &s) { s.brightness -= 6; }) << 0.2 << 1.0 << false;
    QTest::newRow("less power") << Change([](HeadSettings &s) { s.power = 10; }) << 0.2 << 0.6
                                << false;
    QTest::newRow("no transmission")
        << Change([](HeadSettings &s) { s.power = 0; }) << 0.2 << 0.6 << false;
    QTest::newRow("gamma below 1")
        << Change([](HeadSettings &s) { s.gamma = 0.5f; }) << 0.2 << 1.0 << true;
    QTest::newRow("gamma above 1")
        << Change([](HeadSettings &s) { s.gamma = 2.0f; }) << 0.2 << 1.0 << false;
    // A TVG curve with less gain per decade loses the far range.
    QTest::newRow("TVG 20 log") << Change([](HeadSettings &s) { s.tvgC = 20; }) << 0.7 << 1.0
                                << false;
    QTest::newRow("TVG 40 log") << Change([](HeadSettings &s) { s.tvgC = 40; }) << 0.7 << 1.0
                                << true;
    // The test sets signal mode 1 before the first frame, which gives this change a known starting
    // point.
    QTest::newRow("longer pulse") << Change([](HeadSettings &s) { s.signalMode = 4; }) << 0.2 << 0.6
                                  << true;
}

void tst_SimFrames::settingsShowInTheData()
{
    QFETCH(Change, change);
    QFETCH(double, fromRow);
    QFETCH(double, toRow);
    QFETCH(bool, brighter);
    // The beam sample code stays at its default, which must be the 8-bit one: meanLevel() reads
    // one byte per sample.
    SimConfig config;
    config.format.beams = 256;
    config.format.samples = 500;
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    HeadSettings s = HeadState::defaults(config);
    s.signalMode = 1;
    // Both frames use the same number and time, hence the same speckle and target positions; the
    // changed setting is the only difference between the means.
    const double before = meanLevel(builder.build(s, 5, 20.0, 0), fromRow, toRow);
    change(s);
    // The margin is a factor of 1.15 either way: from a mean of 40 the new one must exceed 46 or
    // fall below about 34.8.
    const double after = meanLevel(builder.build(s, 5, 20.0, 0), fromRow, toRow);
    // A clear step, not rounding noise.
    QVERIFY2(brighter ? after > before * 1.15 : after < before / 1.15,
             qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
}

void tst_SimFrames::headerCarriesTheSettings()
{
    SimConfig config;
    // Exactly 15 characters, and the comparison below reads 15 bytes by length, so it needs no
    // terminator after the name.
    config.device.name = QStringLiteral("FIFTEEN-CHARS-X");
    const SceneModel scene(config.seed);
    FrameBuilder builder(config, scene);
    HeadSettings s = HeadState::defaults(config);
    s.range = 33;
    s.syncDelay = 0.002f;
    s.depthOffset = 1.0f;
    const BuiltFrame f = builder.build(s, 9, 1.0, 1700000000123ull);
    const packageInfo &h = f.header;
    QCOMPARE(QByteArray(h.deviceName, 15), QByteArray("FIFTEEN-CHARS-X"));
    QCOMPARE(float(h.maxDist), 33.0f);
    // Range divided by the default 1000 rows.
    QCOMPARE(float(h.distReso), 33.0f / 1000);
    // The setting is in seconds, the header field in microseconds.
    QCOMPARE(uint32_t(h.syncDelay), 2000u);
    QCOMPARE(uint64_t(h.utcTime), 1700000000123ull);
    // The millisecond time appears a second time, split into whole seconds and the remaining 123
    // ms.
    QCOMPARE(uint32_t(h.packTime1), 1700000000u);
    QCOMPARE(uint16_t(h.packTime2), uint16_t(123));
    QCOMPARE(uint32_t(h.frameSerialNum), 9u);
    QCOMPARE(uint16_t(h.numPerCol), uint16_t(1000));
    // The automatic period: 66 m at 1500 m/s is 0.044 s, plus the processing time.
    QCOMPARE(float(h.workCycle), 2 * 33 / 1500.0f + HeadState::kProcessingSeconds);
    // Simulated sensor values are checked for plausibility rather than for exact numbers; yaw lies
    // in the half-open range from 0 to 360.
    QVERIFY(h.press > 0 && h.temp1 > 0 && h.temp2 > 0);
    QVERIFY(h.yaw >= 0 && h.yaw < 360);
}

QTEST_GUILESS_MAIN(tst_SimFrames)
#include "tst_SimFrames.moc"
