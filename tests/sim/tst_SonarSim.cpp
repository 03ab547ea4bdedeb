// The simulated head seen from a host on the private network: discovery,
// commands and their replies, frames of every kind, settings coming back in
// the headers, and every fault option. Runs inside scripts/netns-run.

#include "SimClient.h"
#include "datapath/FrameAssembler.h"
#include "sdk/DeviceInfoRecord.h"
#include "sdk/DiscoveryProtocol.h"
#include "sdk/ObstacleTargetRecord.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace KtForwardSDK;

namespace {

QString hostIp()
{
    return qEnvironmentVariable("VV_HOST_IP", QStringLiteral("10.77.0.1"));
}
QString headIp()
{
    return qEnvironmentVariable("VV_PEER_IP", QStringLiteral("10.77.0.2"));
}

// Small, quick frames: 128 beams x 200 samples at 10 m (a work cycle of about 23 ms).
QStringList quickHead(const QStringList &more = {})
{
    // Options in `more` stand after the defaults, so a test can repeat one of them with its own
    // value, as the PNG row does with `--range 60`.
    return QStringList{"--bind", headIp(), "--beams", "128", "--samples", "200", "--range", "10"}
    + more;
}

// The length is given outright because the bytes are binary: without it the array would end at the
// first zero byte.
QByteArray acknowledgement()
{
    return QByteArray(reinterpret_cast<const char *>(kAcknowledgement.data()), 4);
}

// A head, its command connection and a data socket it streams to.
struct Session
{
    // Members are destroyed in reverse order, so both sockets close before the head they talk to
    // goes away.
    SimProcess sim;
    CommandClient command;
    // Opened with the session, so its port is already known when open() has to tell the head where
    // to stream.
    UdpEndpoint data{hostIp()};

    // Stops at the first step that fails and returns false. With `startStream` false the head is
    // connected and knows its receive address but has not been told to start, so a test can change
    // settings before the first frame goes out.
    bool open(const QStringList &arguments, bool startStream = true)
    {
        if (!sim.start(arguments) || !data.ok() || !command.connectTo(headIp()))
            return false;
        // The receive address goes out before Start, so the stream has somewhere to go from its
        // first frame.
        if (command.command(Frames::receiveAddress(hostIp(), data.port())) != acknowledgement())
            return false;
        return !startStream || command.command(Frames::u8(Start, 1)) == acknowledgement();
    }
};

using Frame = std::vector<Datagram>;

// Groups datagrams into frames by frame number, in arrival order; only frames
// whose packets all came, in serial order, count as whole.
std::vector<Frame> wholeFrames(const std::vector<Datagram> &datagrams)
{
    // A frame of 5 packets counts when its serial numbers arrive as 0 1 2 3 4. The arrivals 0 1 3
    // 4 fail on the count and 0 2 1 3 4 on the order; either way the frame is dropped without an
    // error, and callers notice by counting what is left.
    std::vector<Frame> frames;
    Frame current;
    // Judges the group collected so far and empties it for the next one. The early return matters
    // for the last call below, which also happens when no datagram was usable and there is no
    // front packet to read.
    auto close = [&] {
        if (current.empty())
            return;
        // The expected count comes from the first packet that arrived. The size is compared first,
        // so the loop over serial numbers is skipped for a group that is already too short or too
        // long.
        const uint16_t count = headerOf(current.front().bytes).packNumPerFrame;
        bool whole = current.size() == count;
        for (std::size_t k = 0; whole && k < current.size(); ++k)
            whole = headerOf(current[k].bytes).packSerialNum == k;
        if (whole)
            frames.push_back(current);
        current.clear();
    };
    for (const Datagram &d : datagrams) {
        // A datagram shorter than a header has no frame number to be grouped by, so it is passed
        // over and doesn't end the current group.
        if (d.bytes.size() < int(kPacketHeaderSize))
            continue;
        // Each change of frame number ends a group. Numbers arriving as 7 7 8 7 therefore make
        // three groups: a late packet is not put back into its frame, and that frame does not
        // count as whole.
        if (!current.empty()
            && headerOf(d.bytes).frameSerialNum != headerOf(current.front().bytes).frameSerialNum)
            close();
        current.push_back(d);
    }
    // No later frame number follows the last group, so it has to be closed here or it would be
    // lost.
    close();
    return frames;
}

// Receives until `count` whole frames arrived (after `skip` whole ones) or time runs out.
std::vector<Frame> receiveWholeFrames(UdpEndpoint &data, std::size_t count, int timeoutMs,
                                      std::size_t skip = 0)
{
    // Every datagram is kept and the lot is regrouped after each batch, because a frame can begin
    // in one batch and end in the next. On time-out the result is shorter than `count`, which is
    // why callers compare its size first.
    std::vector<Datagram> all;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        auto more = data.receive(64, 50);
        all.insert(all.end(), more.begin(), more.end());
        if (wholeFrames(all).size() >= count + skip)
            break;
    }
    std::vector<Frame> frames = wholeFrames(all);
    // With too few frames to cover `skip`, the answer is empty: the frames the caller wanted
    // passed over are not handed back in place of later ones.
    if (frames.size() > skip)
        frames.erase(frames.begin(), frames.begin() + long(skip));
    else
        frames.clear();
    // One batch may bring more than was asked for: 64 datagrams hold up to 12 whole frames of 5
    // packets. Cutting the list lets callers test for an exact size.
    if (frames.size() > count)
        frames.resize(count);
    return frames;
}

// The frame data of a whole frame: the payloads in order.
QByteArray frameData(const Frame &frame)
{
    // Rows or bytes that merely fill up the last packet are included, so the result can be longer
    // than the image it carries.
    QByteArray data;
    for (const Datagram &d : frame)
        data += d.bytes.mid(int(kPacketHeaderSize));
    return data;
}

// Waits for a frame whose header satisfies `check`; returns it (zero header on time-out).
packageInfo waitForHeader(UdpEndpoint &data, const std::function<bool(const packageInfo &)> &check,
                          int timeoutMs = 3000)
{
    // Looks at single packets, not whole frames, so the header returned may belong to any packet
    // of its frame. Because a time-out yields zeros, callers must test a field that zero would
    // fail, such as the frame number.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        for (const Datagram &d : data.receive(64, 50)) {
            const packageInfo h = headerOf(d.bytes);
            // The size is tested before `check`, so a datagram too short for a header never
            // reaches the predicate. Returning here throws away the rest of the batch, and a
            // caller that goes on reading the socket continues after it.
            if (d.bytes.size() >= int(kPacketHeaderSize) && check(h))
                return h;
        }
    }
    return packageInfo{};
}

// The header of a frame the head began after the commands sent so far were
// acknowledged: two frame numbers past the newest one already received.
packageInfo headerAfterCommands(UdpEndpoint &data, int timeoutMs = 3000)
{
    // Kept between calls because waitForHeader also takes packets off the socket, so the newest
    // number may no longer be queued by the next call. It only grows during the process, which
    // suits the one head that settingsComeBackInTheHeaders shares among its rows; a head numbering
    // from the start again would first have to pass the old value.
    static uint32_t newest = 0;
    // Empties the socket, repeating until one receive comes back with nothing, so that headers
    // from before the commands cannot be taken for answers to them.
    for (auto got = data.receive(100000, 20); !got.empty(); got = data.receive(100000, 20)) {
        for (const Datagram &d : got)
            newest = std::max(newest, uint32_t(headerOf(d.bytes).frameSerialNum));
    }
    // A fixed copy is needed because the predicate below raises `newest` with each header;
    // measured against that, no frame could ever be two ahead. If the newest was 41, frame 42 may
    // have been under way when the acknowledgement came, so 43 is the first one accepted.
    const uint32_t after = newest;
    return waitForHeader(
        data,
        [&](const packageInfo &h) {
            newest = std::max(newest, uint32_t(h.frameSerialNum));
            return h.frameSerialNum >= after + 2;
        },
        timeoutMs);
}

} // namespace

// Qt Test runs the slots in the order declared, calls init() before each row, and takes the rows
// of a test from the slot of the same name ending in `_data`. Most tests start a head of their
// own; everyCommandIsAcknowledged and settingsComeBackInTheHeaders share one across their rows to
// save starting a process for each.
class tst_SonarSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void discoverConnectAndStream();
    void discoveryAnswersWithTheRecord();
    void discoveryIgnoresOtherDatagrams();
    void everyCommandIsAcknowledged_data();
    void everyCommandIsAcknowledged();
    void commandsSplitAcrossWritesAreAcknowledged();
    void framesOfEveryKind_data();
    void framesOfEveryKind();
    void settingsComeBackInTheHeaders_data();
    void settingsComeBackInTheHeaders();
    void startStopAndUploadFlag();
    void timeServiceAndPressureZero();
    void versionAndParameterQueries();
    void calibrationAndZeroingResults_data();
    void calibrationAndZeroingResults();
    void firmwareImagesAreConsumed();
    void newConnectionReplacesTheOld();
    void receiveAddressOffTheLinkIsRefused();
    void streamToFromStartUp();
    void streamFaults_data();
    void streamFaults();
    void commandFaults_data();
    void commandFaults();
    void discoveryCanBeSilenced();

private:
    // One head for all rows of a data-driven test; null when it could not be opened.
    Session *sharedSession(const QStringList &arguments, bool startStream);

    // Owned here and lent to the rows as a plain pointer; init() ends it when another test
    // function begins.
    std::unique_ptr<Session> m_shared;
    // The test function that opened m_shared, without the row name, so it stays the same for all
    // rows of that test.
    QByteArray m_sharedBy;
};

void tst_SonarSim::init()
{
    // A head shared by the rows of one test never outlives that test.
    if (m_sharedBy != QTest::currentTestFunction())
        m_shared.reset();
}

void tst_SonarSim::cleanupTestCase()
{
    // init() runs ahead of a test, not after the last one, so a head shared by the final test
    // would still be running at this point.
    m_shared.reset();
}

// The first row of a test opens the head and later rows get that same one. The arguments therefore
// count only when nothing is open yet, and a row finds whatever settings the earlier rows left
// behind.
Session *tst_SonarSim::sharedSession(const QStringList &arguments, bool startStream)
{
    if (!m_shared) {
        m_shared = std::make_unique<Session>();
        m_sharedBy = QTest::currentTestFunction();
        // A session that failed to open is discarded, so the next row tries afresh and does not
        // work with a half-connected one.
        if (!m_shared->open(arguments, startStream)) {
            m_shared.reset();
            return nullptr;
        }
    }
    return m_shared.get();
}

void tst_SonarSim::initTestCase()
{
    // The tests bind fixed addresses and broadcast search requests, which must stay inside the
    // private network. A skip in initTestCase skips every test of the class.
    if (qEnvironmentVariable("VV_NETNS") != QLatin1String("1"))
        QSKIP("needs the private network namespace (run through scripts/netns-run)");
}

// What a host does: search, connect to the address that answered, give it a
// receive address, start it, take its frames.
void tst_SonarSim::discoverConnectAndStream()
{
    SimProcess sim;
    QVERIFY(sim.start(quickHead()));
    UdpEndpoint host(hostIp());
    // The request is 12 bytes long, its closing zero included, so the length is passed and not
    // left to a string conversion.
    const QByteArray request(reinterpret_cast<const char *>(Discovery::kSearchRequest.data()), 12);
    QVERIFY(host.sendTo(QStringLiteral("255.255.255.255"), Discovery::kSearchPort, request));
    const auto answers = host.receive(1, 1000);
    QCOMPARE(answers.size(), std::size_t(1));
    // From here on the test uses the address the answer came from, not headIp(), as a host that
    // knows nothing of the head beforehand would.
    const QString head = answers[0].from;

    CommandClient command;
    QVERIFY(command.connectTo(head));
    UdpEndpoint data(hostIp());
    QCOMPARE(command.command(Frames::receiveAddress(hostIp(), data.port())), acknowledgement());
    QCOMPARE(command.command(Frames::u8(Start, 1)), acknowledgement());
    const auto frames = receiveWholeFrames(data, 2, 3000);
    QCOMPARE(frames.size(), std::size_t(2));
    QCOMPARE(frames[0].front().from, head);
    // Consecutive numbers show that no frame went missing between the two whole ones.
    QCOMPARE(headerOf(frames[1].front().bytes).frameSerialNum,
             headerOf(frames[0].front().bytes).frameSerialNum + 1);
}

void tst_SonarSim::discoveryAnswersWithTheRecord()
{
    SimProcess sim;
    // The record does not use the units of the options: `700:150` comes back as a frequency of
    // 700000 and a range of 150, and the capability text 40403 is taken as hexadecimal.
    QVERIFY(sim.start({"--bind", headIp(), "--name", "HEAD-7", "--capability", "40403", "--modes",
                       "700:150,1100:60", "--doa", "--base-brightness", "20", "--25d",
                       "--transmit-modes"}));
    UdpEndpoint host(hostIp());
    QVERIFY(host.ok());
    const QByteArray request(reinterpret_cast<const char *>(Discovery::kSearchRequest.data()), 12);
    QVERIFY(host.sendTo(QStringLiteral("255.255.255.255"), Discovery::kSearchPort, request));
    // Two answers are asked for although one is expected, so that a second one would be seen.
    const auto answers = host.receive(2, 1000);
    // One request, one answer, from the head's own address.
    QCOMPARE(answers.size(), std::size_t(1));
    QCOMPARE(answers[0].from, headIp());
    const QByteArray &a = answers[0].bytes;
    QCOMPARE(a.size(), int(DeviceInfoRecord::kSize));
    const auto *r = reinterpret_cast<const uint8_t *>(a.constData());
    QVERIFY(Discovery::isSearchAnswer(r, std::size_t(a.size())));
    QCOMPARE(r[0], uint8_t(0xA0));
    // The name field is 15 bytes behind the first byte: six letters of HEAD-7 and nine zeros.
    // Comparing all 15 also proves the padding.
    QCOMPARE(QByteArray(a.constData() + 1, 15), QByteArray("HEAD-7\0\0\0\0\0\0\0\0\0", 15));
    namespace R = DeviceInfoRecord;
    QCOMPARE(R::read<uint32_t>(r, R::kCapabilityOffset), 0x40403u);
    QCOMPARE(int(r[R::kModeCountOffset]), 4); // two modes, a filler, the DOA mode
    QCOMPARE(int(r[R::kBaseBrightnessOffset]), 20);
    // The two modes given by option can be selected; the filler at index 2, which keeps the DOA
    // mode at index 3, cannot.
    QCOMPARE(int(r[R::kSelectableModeOffset + 0]), 1);
    QCOMPARE(int(r[R::kSelectableModeOffset + 1]), 1);
    QCOMPARE(int(r[R::kSelectableModeOffset + 2]), 0);
    QCOMPARE(int(r[R::kDoaModeFlagOffset]), 1);
    QCOMPARE(int(r[R::k25DModeFlagOffset]), 1);
    QCOMPARE(int(r[R::kTransmitModeFlagOffset]), 1);
    QCOMPARE(R::read<float>(r, R::frequencyOffset(0)), 700000.0f);
    QCOMPARE(R::read<float>(r, R::maxRangeOffset(0)), 150.0f);
    QCOMPARE(R::read<float>(r, R::frequencyOffset(1)), 1100000.0f);
    QCOMPARE(R::read<float>(r, R::maxRangeOffset(1)), 60.0f);
    // With four modes counted, index 3 is the last one in use and has a range, while index 4 lies
    // past the end and must read as zero.
    QVERIFY(R::read<float>(r, R::maxRangeOffset(3)) > 0);
    QCOMPARE(R::read<float>(r, R::maxRangeOffset(4)), 0.0f);

    // Each request is answered, also when sent to the head directly.
    QVERIFY(host.sendTo(headIp(), Discovery::kSearchPort, request));
    QCOMPARE(host.receive(2, 500).size(), std::size_t(1));
}

void tst_SonarSim::discoveryIgnoresOtherDatagrams()
{
    SimProcess sim;
    QVERIFY(sim.start({"--bind", headIp()}));
    UdpEndpoint host(hostIp());
    const QByteArray request(reinterpret_cast<const char *>(Discovery::kSearchRequest.data()), 12);
    // Three near misses: one byte too long, one byte too short, and the right 12 bytes long with
    // one letter changed. A head that compared just a prefix or just the length would answer at
    // least one of them.
    QVERIFY(host.sendTo(headIp(), Discovery::kSearchPort, request + 'x'));
    QVERIFY(host.sendTo(headIp(), Discovery::kSearchPort, request.left(11)));
    QVERIFY(host.sendTo(headIp(), Discovery::kSearchPort, QByteArray("VTSearchinX\0", 12)));
    QCOMPARE(host.receive(1, 400).size(), std::size_t(0));
}

void tst_SonarSim::everyCommandIsAcknowledged_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("length");
    // Every code a client may send with its frame length; the queries (64, 78)
    // and the firmware frames have replies of their own and are tested below.
    const std::vector<std::pair<int, int>> codes{
        {0, 10}, {1, 5}, {2, 8}, {5, 5}, {6, 5}, {9, 8}, {11, 5}, {12, 8}, {16, 5}, {17, 5},
        {18, 5}, {19, 8}, {20, 8}, {21, 5}, {22, 5}, {23, 16}, {24, 5}, {25, 4}, {26, 8},
        {27, 8}, {28, 12}, {29, 5}, {30, 4}, {31, 5}, {32, 4}, {33, 4}, {35, 6}, {36, 8},
        {37, 4}, {38, 8}, {39, 5}, {40, 5}, {41, 8}, {42, 8}, {48, 5}, {49, 5}, {77, 4},
        {81, 11}, {82, 11}, {83, 11}, {85, 11}, {86, 8}, {112, 6}, {138, 8}};
    // The code is part of the row name, so a failing command can be run again by itself, for
    // example as `code 25`.
    for (const auto &[code, length] : codes)
        QTest::addRow("code %d", code) << code << length;
}

void tst_SonarSim::everyCommandIsAcknowledged()
{
    QFETCH(int, code);
    QFETCH(int, length);
    // The table is checked against the protocol's own length function here and the built frame
    // against it below, so a wrong length shows up as such and not as a missing acknowledgement.
    QCOMPARE(int(commandFrameLength(uint8_t(code))), length);
    // The later results of codes 25 and 30 must not arrive during the other rows.
    Session *session = sharedSession(
        quickHead({"--compass-delay", "600000", "--pressure-delay", "600000"}), false);
    QVERIFY(session);
    const QByteArray frame = Frames::anyOf(uint8_t(code));
    QCOMPARE(std::size_t(frame.size()), commandFrameLength(uint8_t(code)));
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(session->command.command(frame), acknowledgement());
    // The head must answer within 500 ms, the same wait after which the client in the delay case
    // of commandFaults gives up.
    QVERIFY(timer.elapsed() < 500);
}

void tst_SonarSim::commandsSplitAcrossWritesAreAcknowledged()
{
    Session s;
    QVERIFY(s.open(quickHead(), false));
    // Two frames in one write, then one frame in three writes with garbage before it.
    QVERIFY(s.command.send(Frames::u8(TxPower, 40) + Frames::f32(Range, 8)));
    // TCP keeps no message borders, so the two acknowledgements may arrive joined or apart;
    // reading exactly 8 bytes accepts both.
    QCOMPARE(s.command.receiveExactly(8, 500), acknowledgement() + acknowledgement());
    // The 16-byte frame is cut into 3, 7 and 6 bytes: the marker, then the code with one and a
    // half floats, then the rest. The garbage ends in `CM`, so the head sees `xyCMCMD` and must
    // drop the false start without losing the real marker right behind it.
    const QByteArray tvg = Frames::f32x3(AdvancedTvg, 1, 0.2f, 25);
    QVERIFY(s.command.send(QByteArray("xyCM") + tvg.left(3)));
    // The pauses let the head read each piece before the next one is sent; without them TCP could
    // deliver all three together and nothing would be split.
    QTest::qWait(30);
    QVERIFY(s.command.send(tvg.mid(3, 7)));
    QTest::qWait(30);
    QVERIFY(s.command.send(tvg.mid(10)));
    QCOMPARE(s.command.receive(500), acknowledgement());
    QVERIFY(s.command.command(Frames::u8(Start, 1)) == acknowledgement());
    // TVGC is set by the last of the three commands, so a header showing 25 must also carry the
    // power and the range sent before it.
    const packageInfo h
        = waitForHeader(s.data, [](const packageInfo &h) { return h.TVGC == 25.0f; });
    QCOMPARE(h.power, uint8_t(40));
    QCOMPARE(float(h.maxDist), 8.0f);
    QCOMPARE(float(h.TVGA), 1.0f);
    QCOMPARE(float(h.TVGB), 0.2f);
}

void tst_SonarSim::framesOfEveryKind_data()
{
    QTest::addColumn<QStringList>("options");
    // Sent in one go and answered by one acknowledgement, so a row holds a single frame or none.
    // The rows of settingsComeBackInTheHeaders may join several.
    QTest::addColumn<QByteArray>("commands");
    // The expected packType; framesOfEveryKind also picks its checks by it.
    QTest::addColumn<int>("kind");
    // The expected dataWidth in every packet header of the frame.
    QTest::addColumn<int>("sampleCode");

    QTest::newRow("beam data, 8-bit") << QStringList{} << QByteArray() << 0 << 0;
    QTest::newRow("beam data, 16-bit")
        << QStringList{"--beam-bits", "16"} << QByteArray() << 0 << 1;
    QTest::newRow("beam data, 360 degrees")
        << QStringList{"--aperture", "360"} << QByteArray() << 0 << 0;
    QTest::newRow("channel data, 8-bit")
        << QStringList{"--channel-code", "0"} << Frames::u8(DataSource, 1) << 1 << 0;
    QTest::newRow("channel data, 16-bit")
        << QStringList{"--channel-code", "1"} << Frames::u8(DataSource, 1) << 1 << 1;
    QTest::newRow("channel data, I/Q")
        << QStringList{"--channel-code", "17", "--samples", "199"} << Frames::u8(DataSource, 1) << 1
        << 17;
    QTest::newRow("fan image") << QStringList{} << Frames::u8(DataSource, 2) << 2 << 0;
    QTest::newRow("fan image, 360 degrees")
        << QStringList{"--aperture", "360"} << Frames::u8(DataSource, 2) << 2 << 0;
    QTest::newRow("PNG") << QStringList{"--range", "60"} << Frames::u8(DataSource, 3) << 3 << 0;
    QTest::newRow("JPEG") << QStringList{"--range", "60"} << Frames::u8(DataSource, 4) << 4 << 0;
    // DOA frames are reached through the work mode and not through a data source, and the head is
    // started with `--doa` for it.
    QTest::newRow("DOA") << QStringList{"--doa"} << Frames::u8(WorkMode, 3) << 5 << 2;
}

void tst_SonarSim::framesOfEveryKind()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, commands);
    QFETCH(int, kind);
    QFETCH(int, sampleCode);

    Session s;
    // The stream is held back until the row's command is acknowledged. Started earlier, the head
    // could send beam data first and the check of packType would fail.
    QVERIFY(s.open(quickHead(options), false));
    if (!commands.isEmpty())
        QCOMPARE(s.command.command(commands), acknowledgement());
    QCOMPARE(s.command.command(Frames::u8(Start, 1)), acknowledgement());

    const std::vector<Frame> frames = receiveWholeFrames(s.data, 3, 5000);
    QCOMPARE(frames.size(), std::size_t(3));
    // One assembler serves all three frames in turn, so the test also covers its change from a
    // finished frame to the next.
    FrameAssembler assembler;
    std::vector<uint8_t> slot(kPacketSlotSize);
    std::vector<uint8_t> assembled(kFrameBufferSize);
    // Zero stands for no frame seen yet, so the first frame is not compared with a predecessor.
    uint32_t previous = 0;
    for (const Frame &frame : frames) {
        const packageInfo first = headerOf(frame.front().bytes);
        QCOMPARE(int(first.packType), kind);
        QCOMPARE(int(first.dataWidth), sampleCode);
        const std::size_t payload = packetPayloadSize(first);
        QVERIFY(payload > 0 && payload <= kMaxPayloadSize);
        QCOMPARE(std::size_t(first.packNumPerFrame), frame.size());
        if (previous != 0)
            QCOMPARE(uint32_t(first.frameSerialNum), previous + 1);
        previous = first.frameSerialNum;
        QCOMPARE(QByteArray(first.deviceName), QByteArray("VTSIM-720"));

        for (std::size_t k = 0; k < frame.size(); ++k) {
            const packageInfo h = headerOf(frame[k].bytes);
            // All packets of a frame have the same size, the last one included, since it is filled
            // up.
            QCOMPARE(frame[k].bytes.size(), int(kPacketHeaderSize + payload));
            QCOMPARE(std::size_t(h.packSerialNum), k);
            // A packet names the first row it carries: with 43 rows to a packet the values run 0,
            // 43, 86, 129, 172.
            QCOMPARE(std::size_t(h.rowSerialNum), k * uint16_t(h.rowNumPerPack));
            QCOMPARE(uint32_t(h.frameSerialNum), uint32_t(first.frameSerialNum));
            QCOMPARE(uint16_t(h.packNumPerFrame), uint16_t(first.packNumPerFrame));
            QCOMPARE(uint16_t(h.numPerRow), uint16_t(first.numPerRow));
            QCOMPARE(uint16_t(h.rowNumPerPack), uint16_t(first.rowNumPerPack));
            QCOMPARE(uint32_t(h.dataHeight), uint32_t(first.dataHeight));
            // The assembler of the viewer takes the same packets as one frame.
            std::fill(slot.begin(), slot.end(), 0);
            std::memcpy(
                slot.data(), frame[k].bytes.constData(), std::size_t(frame[k].bytes.size()));
            // The assembler returns 0 while packets are still due and 1 when the frame is
            // complete, which may happen at the last packet and no sooner.
            QCOMPARE(assembler.pushPacket(slot.data()), k + 1 == frame.size() ? 1 : 0);
        }
        packageInfo assembledHeader{};
        // The size handed out counts full payloads. For 8-bit beam data of 128 beams that is 5
        // packets of 128 x 43 bytes, 27520 in all, although the image itself takes 25600.
        QCOMPARE(assembler.takeFrame(assembledHeader, assembled.data()), frame.size() * payload);
        // The header given out with a frame is that of its last packet, so the comparison is with
        // the back of the frame and not the front.
        QCOMPARE(
            std::memcmp(&assembledHeader, frame.back().bytes.constData(), kPacketHeaderSize), 0);
        const QByteArray data = frameData(frame);
        QCOMPARE(std::memcmp(assembled.data(), data.constData(), std::size_t(data.size())), 0);

        // Filler rows are counted too: beam data gives 5 x 43 = 215 here for an image of 200.
        // Channel data has no filler, and case 1 is where this sum is used.
        const std::size_t rows = std::size_t(frame.size()) * first.rowNumPerPack;
        switch (kind) {
        case 0:
        case 2:
            // Rows of the image, the last packet filled up with zero rows.
            QCOMPARE(std::size_t(first.packNumPerFrame),
                     (first.dataHeight + first.rowNumPerPack - 1) / first.rowNumPerPack);
            // The beam image has the size set by `--beams` and `--samples`. The fan image goes
            // without this check and is held to the packet count alone.
            if (kind == 0) {
                QCOMPARE(uint16_t(first.numPerRow), uint16_t(128));
                QCOMPARE(uint32_t(first.dataHeight), 200u);
            }
            break;
        case 1:
            // Every row a packet carries is a row of the frame.
            QCOMPARE(rows, std::size_t(first.dataHeight));
            // A row of channel data has 64 entries whatever the number of beams, which is 128
            // here.
            QCOMPARE(uint16_t(first.numPerRow), uint16_t(64));
            break;
        case 3:
        case 4: {
            // For encoded images dataHeight is a length in bytes, not a number of rows. It must be
            // smaller than the data, since the target record has to fit behind the image.
            QVERIFY(first.dataHeight > 0 && first.dataHeight < std::size_t(data.size()));
            // The data is cut to the encoded length and the format is named, so a JPEG sent as a
            // PNG frame would fail to load.
            const QImage image = QImage::fromData(data.left(int(first.dataHeight)),
                                                  kind == 3 ? "PNG" : "JPEG");
            QVERIFY(!image.isNull());
            QCOMPARE(image.width(), int(first.numPerRow));
            // The target record follows the image and fits in the frame.
            const auto *record
                = reinterpret_cast<const uint8_t *>(data.constData()) + first.dataHeight;
            const std::size_t available = std::size_t(data.size()) - first.dataHeight;
            uint16_t claimed;
            // The count sits at offset 1 of the record and may not be aligned for a uint16_t, so
            // it is copied out and not read through a pointer.
            std::memcpy(&claimed, record + 1, 2);
            // Given the bytes really left in the frame, the reader must accept as many targets as
            // the record claims; a smaller number would mean the list runs past the end.
            QCOMPARE(ObstacleTargetRecord::readableCount(record, available), claimed);
            // The packet count is rounded up over bytes: image length plus record size, divided by
            // the payload of one packet.
            QCOMPARE(std::size_t(first.packNumPerFrame),
                     (first.dataHeight + ObstacleTargetRecord::recordSize(claimed) + payload - 1)
                         / payload);
            for (uint16_t t = 0; t < claimed; ++t) {
                const auto target = ObstacleTargetRecord::readTarget(record, t);
                // The distance from the origin may exceed the range by 1 cm, to allow for rounding
                // in the stored coordinates.
                QVERIFY(std::hypot(target.x, target.y) <= first.maxDist + 0.01f);
            }
            break;
        }
        case 5: {
            const uint16_t bins = first.numPerRow;
            QCOMPARE(bins, uint16_t(256));
            QVERIFY(std::size_t(data.size()) >= std::size_t(bins) * 16);
            // The data starts with four runs of `bins` floats, 256 x 16 = 4096 bytes. Frequencies
            // are the first run, at index 0 to 255, and angles the third, from 512 to 767.
            std::vector<float> values(std::size_t(bins) * 4);
            std::memcpy(values.data(), data.constData(), values.size() * 4);
            for (uint16_t i = 1; i < bins; ++i) {
                QVERIFY(values[i] > values[i - 1]);                 // frequencies ascend
                QVERIFY(values[2u * bins + i] > values[2u * bins + i - 1]); // so do angles
            }
            // The ascending order checked above makes the first and last entries the bounds, so
            // this places the reported frequency strictly inside the spectrum.
            QVERIFY(first.doaFreq > values[0] && first.doaFreq < values[bins - 1]);
            QVERIFY(first.doaFregValue > 1.5f);
            QCOMPARE(first.workMode, uint8_t(3));
            break;
        }
        }
    }
}

namespace {
// A header field, read as a float for comparison.
enum class Field {
    // Rows carry these values as int, because the test data column is declared that way, and
    // fieldOf turns them back. A new entry needs its own case there.
    MaxDist, WorkCycle, WorkMode, Power, SigModel, TvgSet, TvgC, WindowFunc, SyncModel, SyncDelay,
    SoundSpeed, Brightness, DynImprove, Gamma, DistReso, DataHeight, HorAngle, VerAngle, Dir25D,
    AesaMode
};
// Reducing every field to a float lets one column of expected values serve all rows. The whole
// numbers compared here, such as 1500 and 400, are exact as floats.
float fieldOf(const packageInfo &h, int field)
{
    switch (Field(field)) {
    case Field::MaxDist: return h.maxDist;
    case Field::WorkCycle: return h.workCycle;
    case Field::WorkMode: return h.workMode;
    case Field::Power: return h.power;
    case Field::SigModel: return h.sigModel;
    case Field::TvgSet: return h.TVGSet;
    case Field::TvgC: return h.TVGC;
    case Field::WindowFunc: return h.windowFunc;
    case Field::SyncModel: return h.syncModel;
    case Field::SyncDelay: return float(h.syncDelay);
    case Field::SoundSpeed: return h.acousticVelocity;
    case Field::Brightness: return h.brightness;
    case Field::DynImprove: return h.dynImprove;
    case Field::Gamma: return h.gamma;
    case Field::DistReso: return h.distReso;
    case Field::DataHeight: return float(h.dataHeight);
    case Field::HorAngle: return h.horAngleReso;
    case Field::VerAngle: return h.verAngleReso;
    case Field::Dir25D: return h.trx25DDirectionAngle;
    case Field::AesaMode: return h.aesaMode;
    }
    // Reached for a number that matches no entry. NAN makes any comparison false, so such a row
    // fails and cannot pass by chance.
    return NAN;
}
} // namespace

void tst_SonarSim::settingsComeBackInTheHeaders_data()
{
    // Several frames may be joined in one array; settingsComeBackInTheHeaders separates them and
    // sends them one by one.
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<int>("field");
    QTest::addColumn<float>("expected");

    QTest::newRow("range") << Frames::f32(Range, 7.5f) << int(Field::MaxDist) << 7.5f;
    // A range that is too large is acknowledged like any other and cut to the limit: 500 comes
    // back as 120.
    QTest::newRow("range beyond the mode's maximum")
        << Frames::f32(Range, 500) << int(Field::MaxDist) << 120.0f;
    // The order counts: 100 is within the 120 allowed at first, and the change to mode 1 must then
    // bring the range already set down to 40.
    QTest::newRow("work mode limits the range")
        << Frames::f32(Range, 100) + Frames::u8(WorkMode, 1) << int(Field::MaxDist) << 40.0f;
    QTest::newRow("work mode") << Frames::u8(WorkMode, 1) << int(Field::WorkMode) << 1.0f;
    // The automatic period at 10 m is about 0.023 s, so a head that ignored this command would not
    // show 0.05 by accident.
    QTest::newRow("fixed period") << Frames::f32(Period, 0.05f) << int(Field::WorkCycle) << 0.05f;
    // Automatic: the echo travel time of the range plus processing time.
    QTest::newRow("automatic period")
        << Frames::f32(Period, 0.2f) + Frames::f32(Period, 0) << int(Field::WorkCycle)
        << 2 * 10 / 1500.0f + 0.01f;
    QTest::newRow("power") << Frames::u8(TxPower, 55) << int(Field::Power) << 55.0f;
    QTest::newRow("signal mode") << Frames::u8(SignalMode, 3) << int(Field::SigModel) << 3.0f;
    QTest::newRow("TVG preset") << Frames::u8(TvgPreset, 5) << int(Field::TvgSet) << 5.0f;
    QTest::newRow("TVG preset sets C") << Frames::u8(TvgPreset, 6) << int(Field::TvgC) << 15.0f;
    QTest::newRow("window function")
        << Frames::u8(WindowFunction, 4) << int(Field::WindowFunc) << 4.0f;
    QTest::newRow("sync mode") << Frames::u8(SyncMode, 2) << int(Field::SyncModel) << 2.0f;
    // The command takes seconds and the header reports microseconds, so 0.0015 comes back as 1500.
    QTest::newRow("sync delay in microseconds")
        << Frames::f32(SyncDelay, 0.0015f) << int(Field::SyncDelay) << 1500.0f;
    QTest::newRow("sound speed") << Frames::f32(SoundSpeed, 1480) << int(Field::SoundSpeed)
                                 << 1480.0f;
    QTest::newRow("brightness") << Frames::u8(Brightness, 21) << int(Field::Brightness) << 21.0f;
    QTest::newRow("dynamic improvement")
        << Frames::u8(DynamicImprove, 1) << int(Field::DynImprove) << 1.0f;
    QTest::newRow("gamma") << Frames::f32(Gamma, 0.6f) << int(Field::Gamma) << 0.6f;
    QTest::newRow("range resolution")
        << Frames::f32(RangeResolution, 0.025f) << int(Field::DistReso) << 0.025f;
    // The 10 m set before each row divided by 0.025 m gives 400 rows.
    QTest::newRow("range resolution sets the rows")
        << Frames::f32(RangeResolution, 0.025f) << int(Field::DataHeight) << 400.0f;
    // One command serves two purposes, and both values come back in the same header field: 90 in
    // this row as an aperture, 0.5 in the next as a beam spacing.
    QTest::newRow("aperture") << Frames::f32(AngleResolution, 90) << int(Field::HorAngle) << 90.0f;
    QTest::newRow("beam spacing") << Frames::f32(AngleResolution, 0.5f) << int(Field::HorAngle)
                                  << 0.5f;
    QTest::newRow("vertical angle")
        << Frames::f32(VerticalAngle, 12) << int(Field::VerAngle) << 12.0f;
    QTest::newRow("2.5D direction")
        << Frames::f32(DirectionAngle25D, -33) << int(Field::Dir25D) << -33.0f;
    QTest::newRow("transmit mode") << Frames::u8(TransmitMode, 2) << int(Field::AesaMode) << 2.0f;
    // Power is first moved away from its factory value of 80; otherwise a reset that did nothing
    // would pass.
    QTest::newRow("factory reset")
        << Frames::u8(TxPower, 20) + Frames::bare(FactoryReset) << int(Field::Power) << 80.0f;
}

void tst_SonarSim::settingsComeBackInTheHeaders()
{
    QFETCH(QByteArray, commands);
    QFETCH(int, field);
    QFETCH(float, expected);

    Session *session = sharedSession(quickHead(), true);
    QVERIFY(session);
    // Each row starts from the factory settings at 10 m.
    QCOMPARE(session->command.command(Frames::bare(FactoryReset)), acknowledgement());
    // The range is set after the reset, which would otherwise decide it. The automatic period and
    // the 400 rows are both worked out from 10 m.
    QCOMPARE(session->command.command(Frames::f32(Range, 10)), acknowledgement());
    for (int at = 0; at < commands.size();) {
        // Byte 3 of a frame is its code, and the code gives the length. A range command followed
        // by a work mode is 8 + 5 bytes, so `at` goes 0, 8, 13 and the loop ends.
        const int length = int(commandFrameLength(uint8_t(commands[at + 3])));
        QCOMPARE(session->command.command(commands.mid(at, length)), acknowledgement());
        at += length;
    }
    const packageInfo h = headerAfterCommands(session->data);
    // A zero header means the wait ran out; without this test it would be reported as a wrong
    // setting.
    QVERIFY(h.frameSerialNum != 0);
    // The tolerance is relative for large values and fixed for small ones: 0.0148 at a sound speed
    // of 1480, and 0.00001 for anything up to 1.
    QVERIFY2(std::abs(fieldOf(h, field) - expected) <= 1e-5f * std::max(1.0f, std::abs(expected)),
             qPrintable(QString::number(fieldOf(h, field))));
}

void tst_SonarSim::startStopAndUploadFlag()
{
    Session s;
    QVERIFY(s.open(quickHead()));
    QVERIFY(!s.data.receive(5, 1000).empty());
    // Start and the upload flag each have to silence the stream alone. Every pass switches its own
    // flag back on at the end, so the second one begins with a running stream.
    for (const QByteArray &off : {Frames::u8(Start, 0), Frames::u8(UdpUpload, 0)}) {
        QCOMPARE(s.command.command(off), acknowledgement());
        QTest::qWait(100); // what was in flight
        s.data.receive(100000, 50);
        // At a work cycle of about 23 ms, 300 ms would hold a dozen frames, so silence this long
        // is no mere gap between two of them.
        QCOMPARE(s.data.receive(1, 300).size(), std::size_t(0));
        // Byte 3 of the frame just sent tells which switch it was, and the same one is turned on
        // again.
        QCOMPARE(s.command.command(Frames::u8(off.at(3) == char(Start) ? Start : UdpUpload, 1)),
                 acknowledgement());
        QVERIFY(!s.data.receive(1, 1000).empty());
    }
}

void tst_SonarSim::timeServiceAndPressureZero()
{
    Session s;
    QVERIFY(s.open(quickHead({"--pressure-delay", "50"})));
    const uint64_t set = 1600000000000ull; // 2020-09-13
    QCOMPARE(s.command.command(Frames::u64(TimeService, set)), acknowledgement());
    // Headers from before the command carry the present time, far later than 2020, so the
    // predicate lets through just those stamped with the new clock. The lower bound is left to the
    // next check, which also catches the zero header of a time-out.
    packageInfo h
        = waitForHeader(s.data, [&](const packageInfo &h) { return h.utcTime < set + 60000; });
    QVERIFY(h.utcTime >= set && h.utcTime < set + 5000);
    // utcTime counts milliseconds and packTime1 whole seconds of the same moment.
    QCOMPARE(uint64_t(h.packTime1), uint64_t(h.utcTime) / 1000);

    h = waitForHeader(s.data, [](const packageInfo &h) { return h.press != 0; });
    QVERIFY(h.press > 500); // some metres of water, in hundredths
    // Exactly four bytes are read because the result of the zeroing follows after 50 ms and might
    // otherwise be taken in together with the acknowledgement.
    QVERIFY(s.command.send(Frames::bare(PressureZero)));
    QCOMPARE(s.command.receiveExactly(4, 500), acknowledgement());
    h = waitForHeader(s.data, [](const packageInfo &h) { return std::abs(h.press) < 50; });
    QVERIFY(std::abs(h.press) < 50);
}

void tst_SonarSim::versionAndParameterQueries()
{
    Session s;
    QVERIFY(s.open(quickHead({"--version-text", "V9.8.7"}), false));
    // The version reply replaces the acknowledgement: `N`, which is 78 and one of the two query
    // codes, a zero, the text, and a closing zero. With the six characters of V9.8.7 that makes 9
    // bytes.
    QCOMPARE(s.command.command(Frames::bare(VersionQuery)), QByteArray("N\0V9.8.7\0", 9));

    QCOMPARE(s.command.command(Frames::f32(Range, 9.5f)), acknowledgement());
    QVERIFY(s.command.send(Frames::bare(ParamQuery)));
    // The block may come in several pieces, so reading goes on until its full size is there or the
    // second is over.
    const QByteArray block = s.command.receiveExactly(kParamBlockSize, 1000);
    QCOMPARE(block.size(), int(kParamBlockSize));
    float range;
    // The range is the float at offset 12. The value 9.5 was set just before, so the block must
    // show current settings and not those from start-up.
    std::memcpy(&range, block.constData() + 12, 4);
    QCOMPARE(range, 9.5f);
    // Nothing more follows: the next command gets its own acknowledgement.
    QCOMPARE(s.command.command(Frames::bare(Heartbeat)), acknowledgement());
}

void tst_SonarSim::calibrationAndZeroingResults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("result");
    // Keep this well above 300: the acknowledgement must come before delayMs - 300, which leaves
    // it 300 ms in the 600 ms rows.
    QTest::addColumn<int>("delayMs");
    // A result begins with the code of its command, 0x19 for 25 and 0x1e for 30, then a zero and
    // three characters. `OK` carries a line feed to reach the length of `ERR`.
    QTest::newRow("compass ok") << QStringList{"--compass-delay", "700"} << int(CompassCalibration)
                                << QByteArray("\x19\0OK\n", 5) << 700;
    QTest::newRow("compass error")
        << QStringList{"--compass-delay", "600", "--compass-result", "err"}
        << int(CompassCalibration) << QByteArray("\x19\0ERR", 5) << 600;
    QTest::newRow("pressure zero") << QStringList{"--pressure-delay", "600"} << int(PressureZero)
                                   << QByteArray("\x1e\0OK\n", 5) << 600;
}

void tst_SonarSim::calibrationAndZeroingResults()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QByteArray, result);
    QFETCH(int, delayMs);
    Session s;
    QVERIFY(s.open(quickHead(options), false));
    QElapsedTimer timer;
    timer.start();
    // Acknowledged at once, the result only after the delay, on its own.
    QCOMPARE(s.command.command(Frames::bare(uint8_t(code))), acknowledgement());
    QVERIFY(timer.elapsed() < delayMs - 300);
    // Receiving precisely the five result bytes also shows that no second acknowledgement came
    // with them.
    QCOMPARE(s.command.receive(delayMs + 1000), result);
    // The result must not come early; 20 ms are allowed for the inaccuracy of timers in two
    // processes.
    QVERIFY(timer.elapsed() >= delayMs - 20);
}

void tst_SonarSim::firmwareImagesAreConsumed()
{
    Session s;
    QVERIFY(s.open(quickHead()));
    QVERIFY(!s.data.receive(1, 1000).empty());
    // A receiver image that happens to contain "CMD" and code bytes must not confuse the head.
    QByteArray file(100000, '\0');
    for (int i = 0; i < file.size(); ++i)
        file[i] = char((i * 7) ^ (i >> 8));
    // A complete stop command of 5 bytes overwrites 5 bytes of the image, so the size stays
    // 100000. A head that searched the image for commands would stop streaming.
    file.replace(5000, 5, Frames::u8(Start, 0));
    const QByteArray frame = Frames::image(ReceiverUpgrade, file);
    // The image goes out in four writes, so the head has to count its bytes across several reads.
    for (int at = 0; at < frame.size(); at += 30000)
        QVERIFY(s.command.send(frame.mid(at, 30000)));
    // An image gets no reply, so the head's own output is the sign that it was taken in
    // completely.
    QVERIFY(s.sim.waitForOutput(
        QStringLiteral("firmware image received: code 80, 100000 bytes"), 3000));
    QCOMPARE(s.command.receive(200), QByteArray()); // no reply to an image
    QCOMPARE(s.command.command(Frames::bare(Heartbeat)), acknowledgement());
    QVERIFY(!s.data.receive(1, 1000).empty()); // the "stop" inside the image was not obeyed

    // The application image stops the head until it is power-cycled.
    QVERIFY(s.command.send(Frames::image(AppUpgrade, file.left(1234))));
    QVERIFY(s.sim.waitForOutput(QStringLiteral("code 165, 1234 bytes"), 3000));
    QTest::qWait(100);
    s.data.receive(100000, 50);
    // The stream was running until the application image arrived, so silence here is the effect of
    // that image.
    QCOMPARE(s.data.receive(1, 300).size(), std::size_t(0));

    // A length no image can have is dropped and the frames behind it still count.
    QVERIFY(s.command.send(QByteArray("CMD\xA5\x02\0\0\0", 8) + Frames::bare(Heartbeat)));
    // Exactly one acknowledgement is expected, for the heartbeat. It also shows that the head
    // still takes commands after the application image has stopped its stream.
    QCOMPARE(s.command.receive(500), acknowledgement());
}

void tst_SonarSim::newConnectionReplacesTheOld()
{
    SimProcess sim;
    QVERIFY(sim.start(quickHead()));
    CommandClient first, second;
    QVERIFY(first.connectTo(headIp()));
    QCOMPARE(first.command(Frames::bare(Heartbeat)), acknowledgement());
    QVERIFY(second.connectTo(headIp()));
    // This reply proves that the head has taken up the second connection; looking at the first one
    // earlier could find it still open.
    QCOMPARE(second.command(Frames::bare(Heartbeat)), acknowledgement());
    bool closed = false;
    // The result of this send is ignored on purpose: the connection may already be closed, and
    // whether the write succeeds depends on timing.
    first.send(Frames::bare(Heartbeat));
    QCOMPARE(first.receive(500, &closed), QByteArray());
    QVERIFY(closed);
    // Traffic on the old connection must not have disturbed the new one.
    QCOMPARE(second.command(Frames::bare(Heartbeat)), acknowledgement());
}

void tst_SonarSim::receiveAddressOffTheLinkIsRefused()
{
    Session s;
    QVERIFY(s.open(quickHead(), false));
    // A documentation address: nothing could answer, and the head must not even try.
    QCOMPARE(s.command.command(Frames::receiveAddress(QStringLiteral("192.0.2.1"), 5008)),
             acknowledgement());
    // An acknowledgement says that the command arrived, not that the address is used. The refusal
    // shows in the head's output alone.
    QCOMPARE(s.command.command(Frames::u8(Start, 1)), acknowledgement());
    QVERIFY(s.sim.waitForOutput(QStringLiteral("192.0.2.1:5008 refused"), 2000));
    // The subnet's broadcast address is refused too; a host on the link is not.
    QCOMPARE(s.command.command(Frames::receiveAddress(QStringLiteral("10.77.0.255"), 5008)),
             acknowledgement());
    QVERIFY(s.sim.waitForOutput(QStringLiteral("10.77.0.255:5008 refused"), 2000));
    QCOMPARE(s.command.command(Frames::receiveAddress(hostIp(), s.data.port())), acknowledgement());
    // Start is not sent again: the earlier one still holds, and frames flow as soon as an
    // acceptable address is given.
    QVERIFY(!s.data.receive(1, 1000).empty());
}

void tst_SonarSim::streamToFromStartUp()
{
    // The socket comes before the head, because its port number is part of the head's command
    // line. No command connection is opened in this test.
    UdpEndpoint data(hostIp());
    SimProcess sim;
    QVERIFY(sim.start(quickHead({"--stream-to", hostIp() + ":" + QString::number(data.port()),
                                 "--autostart"})));
    const auto frames = receiveWholeFrames(data, 2, 3000);
    QCOMPARE(frames.size(), std::size_t(2));
    QCOMPARE(frames.front().front().from, headIp());
}

void tst_SonarSim::streamFaults_data()
{
    QTest::addColumn<QStringList>("options");
    // Selects the checks in streamFaults, so its text must match the comparisons there. The number
    // in the options is how often the fault strikes, 1 being each time.
    QTest::addColumn<QString>("fault");
    QTest::newRow("drop") << QStringList{"--fault-drop", "0.3"} << "drop";
    QTest::newRow("duplicate") << QStringList{"--fault-duplicate", "1"} << "duplicate";
    QTest::newRow("reorder") << QStringList{"--fault-reorder", "1"} << "reorder";
    QTest::newRow("lose last") << QStringList{"--fault-lose-last", "1"} << "lose last";
    QTest::newRow("truncate") << QStringList{"--fault-truncate", "1"} << "truncate";
    QTest::newRow("oversize") << QStringList{"--fault-oversize", "1"} << "oversize";
    QTest::newRow("malformed") << QStringList{"--fault-malformed", "1"} << "malformed";
}

void tst_SonarSim::streamFaults()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fault);
    Session s;
    QVERIFY(s.open(quickHead(options)));
    s.data.receive(100000, 100); // begin at a frame boundary, roughly
    const std::vector<Datagram> got = s.data.receive(150, 3000);
    // The limits below are worked out from the number of datagrams, and with too few of them they
    // would prove little.
    QVERIFY(got.size() > 60);

    // Frames of 200 rows of 128 beams go out as 5 packets of 43 rows.
    const std::size_t whole = kPacketHeaderSize + 128 * 43;
    FrameAssembler assembler;
    // Zeroed before each packet is copied in, so nothing of the packet before it can be mistaken
    // for data.
    std::vector<uint8_t> slot(kPacketSlotSize);
    int rejected = 0, completed = 0, lastSerialSeen = 0, outOfOrder = 0, repeated = 0;

    std::map<uint32_t, std::set<uint16_t>> serials;
    uint32_t lastFrame = 0;
    int lastSerial = -1;
    for (const Datagram &d : got) {
        const packageInfo h = headerOf(d.bytes);
        // Truncated and oversized datagrams are judged by their size alone and do not go to the
        // assembler. The remaining faults leave the size untouched, malformed packets included.
        if (fault == "truncate") {
            QVERIFY(std::size_t(d.bytes.size()) < whole);
            continue;
        }
        if (fault == "oversize") {
            QCOMPARE(d.bytes.size(), 6000);
            continue;
        }
        QCOMPARE(std::size_t(d.bytes.size()), whole);
        std::fill(slot.begin(), slot.end(), 0);
        std::memcpy(slot.data(), d.bytes.constData(), std::size_t(d.bytes.size()));
        // Negative means rejected, 1 means a frame was completed, and 0 that more packets are due.
        const int pushed = assembler.pushPacket(slot.data());
        rejected += pushed < 0;
        completed += pushed == 1;
        if (h.packSerialNum + 1 == h.packNumPerFrame)
            ++lastSerialSeen;
        // Each packet is compared with the one directly before it, and only within the same frame.
        // For arrivals 1 0 3 2 4 this counts two, the 0 and the 2; a step back to serial 0 in a
        // new frame is not counted.
        if (h.frameSerialNum == lastFrame && int(h.packSerialNum) < lastSerial)
            ++outOfOrder;
        if (h.frameSerialNum == lastFrame && int(h.packSerialNum) == lastSerial)
            ++repeated;
        // A set keeps a repeated packet from counting twice, so its size is the number of
        // different packets that came.
        serials[h.frameSerialNum].insert(h.packSerialNum);
        lastFrame = h.frameSerialNum;
        lastSerial = h.packSerialNum;
    }
    if (fault == "drop") {
        int incomplete = 0;
        for (const auto &frame : serials)
            incomplete += frame.second.size() < 5;
        // With 3 in 10 packets lost independently, all five arrive in about 0.7^5 = 17 % of
        // frames. Over four fifths should be incomplete, so asking for half leaves room for
        // chance.
        QVERIFY(incomplete > int(serials.size()) / 2);
    } else if (fault == "duplicate") {
        // Serials arrive as 0 0 1 1 2 2, so every second datagram is a repeat: 75 of 150. One is
        // forgiven because the recording may begin or end inside a pair.
        QVERIFY(repeated >= int(got.size()) / 2 - 1);
    } else if (fault == "reorder") {
        // Pairs swap places: two of every five packets come after a later one.
        QVERIFY(outOfOrder >= int(got.size()) / 3 - 2);
    } else if (fault == "lose last") {
        // With five packets to a frame, serial 4 must not be seen at all.
        QCOMPARE(lastSerialSeen, 0);
        // Frames still complete, each when the next one begins.
        QVERIFY(completed >= int(serials.size()) - 2);
    } else if (fault == "malformed") {
        // The size was correct, so it is the content that the assembler has to refuse, in every
        // single packet.
        QCOMPARE(rejected, int(got.size()));
    }
}

void tst_SonarSim::commandFaults_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fault");
    QTest::newRow("ack delay") << QStringList{"--fault-ack-delay", "700"} << "delay";
    // The number is the code whose acknowledgement is held back, here that of the heartbeat.
    QTest::newRow("withhold ack") << QStringList{"--fault-withhold-ack", "77"} << "withhold";
    QTest::newRow("bad reply") << QStringList{"--fault-bad-reply", "all"} << "bad";
    QTest::newRow("close after") << QStringList{"--fault-close-after", "3"} << "close";
}

void tst_SonarSim::commandFaults()
{
    QFETCH(QStringList, options);
    QFETCH(QString, fault);
    // A Session is no use here: its open() insists on a proper acknowledgement, which some of
    // these faults deny, and its commands would count towards the three of the close case.
    SimProcess sim;
    QVERIFY(sim.start(quickHead(options)));
    CommandClient c;
    QVERIFY(c.connectTo(headIp()));
    QElapsedTimer timer;
    if (fault == "delay") {
        timer.start();
        QVERIFY(c.send(Frames::bare(Heartbeat)));
        QCOMPARE(c.receive(500), QByteArray()); // too late for a client that waits 500 ms
        QCOMPARE(c.receive(1000), acknowledgement());
        // Both waits together must cover the 700 ms delay. The lower limit stays 50 ms under it to
        // allow for timers.
        QVERIFY(timer.elapsed() >= 650);
    } else if (fault == "withhold") {
        QVERIFY(c.send(Frames::bare(Heartbeat)));
        QCOMPARE(c.receive(800), QByteArray());
        // Only the chosen code goes unanswered; another command on the same connection is
        // acknowledged as usual.
        QCOMPARE(c.command(Frames::u8(TxPower, 10)), acknowledgement());
    } else if (fault == "bad") {
        const QByteArray reply = c.command(Frames::u8(TxPower, 10));
        // The reply has the right length and the wrong content, so a client that just counted
        // bytes would accept it.
        QCOMPARE(reply.size(), 4);
        QVERIFY(reply != acknowledgement());
    } else if (fault == "close") {
        QCOMPARE(c.command(Frames::bare(Heartbeat)), acknowledgement());
        QCOMPARE(c.command(Frames::bare(Heartbeat)), acknowledgement());
        bool closed = false;
        // The third command reaches the limit: the head closes the connection in place of
        // acknowledging it.
        QVERIFY(c.send(Frames::bare(Heartbeat)));
        QCOMPARE(c.receive(500, &closed), QByteArray());
        QVERIFY(closed);
        // A new connection counts afresh.
        QVERIFY(c.connectTo(headIp()));
        // Had the count carried over, this command would already be past the limit and go
        // unacknowledged.
        QCOMPARE(c.command(Frames::bare(Heartbeat)), acknowledgement());
    }
}

void tst_SonarSim::discoveryCanBeSilenced()
{
    SimProcess sim;
    QVERIFY(sim.start({"--bind", headIp(), "--fault-no-discovery"}));
    UdpEndpoint host(hostIp());
    const QByteArray request(reinterpret_cast<const char *>(Discovery::kSearchRequest.data()), 12);
    QVERIFY(host.sendTo(QStringLiteral("255.255.255.255"), Discovery::kSearchPort, request));
    // The wait is well over the time an answer would need on the private link, so an empty result
    // means silence and not lateness.
    QCOMPARE(host.receive(1, 800).size(), std::size_t(0));
    // The rest of the head still works.
    CommandClient c;
    // With no answer to learn the address from, the client uses the configured one.
    QVERIFY(c.connectTo(headIp()));
    QCOMPARE(c.command(Frames::bare(Heartbeat)), acknowledgement());
}

// No display is needed: the images are decoded with QImage, which works without a GUI application.
// The moc file is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_SonarSim)
#include "tst_SonarSim.moc"
