/*
 * Runs the command client against a scripted TCP peer on the loopback interface and checks both
 * directions: the exact bytes that go out, and the result code that each kind of reply, silence or
 * connection failure leads to. The table in forms() drives the frame and no-socket tests; invoke()
 * turns a row's form name into a call of the matching overload. The peer records the frames it
 * receives and sends prepared answers, so answers must be set before the command they belong to.
 * Other tests cover time limits, leftover replies and the life of the socket.
 */
#include "ScriptedPeer.h"
#include "sdk/KtForwardCMD.h"

#include <QElapsedTimer>
#include <QTest>

#include <type_traits>

using namespace KtForwardSDK;

// Lets the result code be used as a column type in the test tables.
Q_DECLARE_METATYPE(KfCMDRet)

static_assert(
    !std::is_copy_constructible_v<KtForwardCMD> && !std::is_copy_assignable_v<KtForwardCMD>,
    "one instance owns one socket");

namespace {

// QCOMPARE prints a QByteArray readably when two frames differ, hence the conversion.
QByteArray toQByteArray(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), int(b.size()));
}

// Takes ints so that bytes above 127 can be written down without a cast at each place.
QByteArray frame(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(uint8_t(b)));
    return out;
}

// Calls the parameter form named by `form` with the arguments of a table row.
KfCMDRet invoke(KtForwardCMD &cmd, const QString &form, int code, const QVariantList &a)
{
    // The number is cast without a check, since refusing unsuitable codes is what the tests ask of
    // the client.
    const auto c = KfCMDInfo(code);
    if (form == "bare")
        return cmd.sendCMD(c);
    // The casts in these branches choose the sendCMD overload. Dropping one could send a parameter
    // of another width or make the call ambiguous.
    if (form == "u8")
        return cmd.sendCMD(c, uint8_t(a[0].toUInt()));
    if (form == "u8 f32")
        return cmd.sendCMD(c, uint8_t(a[0].toUInt()), a[1].toFloat());
    if (form == "u16")
        return cmd.sendCMD(c, uint16_t(a[0].toUInt()));
    if (form == "u32")
        return cmd.sendCMD(c, uint32_t(a[0].toUInt()));
    if (form == "f32")
        return cmd.sendCMD(c, a[0].toFloat());
    if (form == "3 f32")
        return cmd.sendCMD(c, a[0].toFloat(), a[1].toFloat(), a[2].toFloat());
    if (form == "u64")
        return cmd.sendCMD(c, uint64_t(a[0].toULongLong()));
    // The address is handed over in dotted order, but goes out reversed and is followed by the
    // port, low byte first: 5008 is 0x1390 and becomes 0x90, 0x13.
    if (form == "address") {
        const uint8_t ip[4] = { uint8_t(a[0].toUInt()), uint8_t(a[1].toUInt()),
            uint8_t(a[2].toUInt()), uint8_t(a[3].toUInt()) };
        return cmd.sendCMD(c, ip, uint16_t(a[4].toUInt()));
    }
    if (form == "aesa u8 u8")
        return cmd.AESAsendCMD(c, uint8_t(a[0].toUInt()), uint8_t(a[1].toUInt()));
    if (form == "aesa u8 f32")
        return cmd.AESAsendCMD(c, uint8_t(a[0].toUInt()), a[1].toFloat());
    if (form == "bulk") {
        // Static, so that a whole parameter block need not sit on the stack. Its contents are not
        // looked at; bulkRead() uses a buffer of its own.
        static uint8_t block[kParamBlockSize];
        return cmd.sendCMD(c, static_cast<void *>(block));
    }
    // Ends the program, so a misspelt form name in a table cannot pass as a result.
    qFatal("unknown form");
}

// One parameter form: its name as invoke() knows it, the codes it accepts and one set of arguments
// that serves them all. noSocket_data() takes the first entry of both code lists, so neither may
// be empty.
struct Form {
    const char *name;
    std::vector<int> codes;
    QVariantList args;
    std::vector<int> parameterBytes; // what args look like on the wire
    std::vector<int> someRejected;
};

// The same arguments for every code of a form; the bytes are written out by hand.
const std::vector<Form> &forms()
{
    // Multi-byte values go out low byte first: 0x1234 becomes 0x34, 0x12, and 120.0f, which is
    // 0x42F00000 in memory, becomes 0, 0, 0xF0, 0x42. The expected bytes are literals and not
    // computed, so an error in the client's packing cannot repeat itself here.
    static const std::vector<Form> all = {
        { "bare", { 25, 30, 32, 33, 37, 77, 78 }, {}, {}, { 0, 6, 64, 165 } },
        { "u8", { 1, 5, 6, 11, 16, 17, 18, 21, 22, 24, 29, 31, 39, 40, 48, 49 }, { 0xA5 }, { 0xA5 },
            { 0, 2, 25, 41, 255 } },
        { "u16", { 35, 112 }, { 0x1234 }, { 0x34, 0x12 }, { 36, 111 } },
        { "u32", { 36 }, { 0xC0A80164u }, { 0x64, 0x01, 0xA8, 0xC0 }, { 35, 0 } },
        { "f32", { 2, 9, 12, 19, 20, 26, 27, 38, 41, 42, 138 }, { 120.0f }, { 0, 0, 0xF0, 0x42 },
            { 40, 1, 23, 139 } },
        { "3 f32", { 23 }, { 1.0f, -2.0f, 0.5f },
            { 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F }, { 22, 24 } },
        { "u64", { 28 }, { 0x0102030405060708ull }, { 8, 7, 6, 5, 4, 3, 2, 1 }, { 27, 29 } },
        { "address", { 0 }, { 192, 168, 1, 100, 5008 }, { 100, 1, 168, 192, 0x90, 0x13 },
            { 1, 36 } },
        { "aesa u8 u8", { 86 }, { 5, 9 }, { 0, 5, 0, 9 }, { 81, 85, 0 } },
        // The float sits unaligned at offset 7.
        { "aesa u8 f32", { 81, 82, 83, 85 }, { 3, 1.5f }, { 0, 3, 0, 0, 0, 0xC0, 0x3F },
            { 84, 86 } },
    };
    return all;
}

} // namespace

class tst_KtForwardCMD : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void anyCodeInByteAndFloatForm();
    void noSocket_data();
    void noSocket();
    void acknowledgement_data();
    void acknowledgement();
    void extraReplyBytesAreDropped();
    void lateReplyJudgesNextCommand();
    void bulkRead_data();
    void bulkRead();
    void refusedConnect();
    void unreachableConnectIsBounded();
    void bindChoosesLocalAddress();
    void bindToForeignAddressFails();
    void socketClosedOnReconnectAndDestruction();
    void version();
};

void tst_KtForwardCMD::initTestCase()
{
    qRegisterMetaType<KfCMDRet>();
}

void tst_KtForwardCMD::frames_data()
{
    // A frame is 67, 77, 68, then the code, then the parameters without padding, so parameters
    // start at offset 4.
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QByteArray>("expected"); // empty: refused, nothing written

    // Whole frames written out byte by byte.
    QTest::newRow("heartbeat") << "bare" << 77 << QVariantList {} << frame({ 67, 77, 68, 77 });
    QTest::newRow("start") << "u8" << 6 << QVariantList { 1 } << frame({ 67, 77, 68, 6, 1 });
    QTest::newRow("address 192.168.1.100:5008")
        << "address" << 0 << QVariantList { 192, 168, 1, 100, 5008 }
        << frame({ 67, 77, 68, 0, 100, 1, 168, 192, 144, 19 });
    QTest::newRow("range 120 m") << "f32" << 9 << QVariantList { 120.0f }
                                 << frame({ 67, 77, 68, 9, 0, 0, 0xF0, 0x42 });
    // Code 200 is in none of the lists in forms(), because this form takes any code.
    // anyCodeInByteAndFloatForm() goes through all of them.
    QTest::newRow("u8 f32, float unaligned at 5")
        << "u8 f32" << 200 << QVariantList { 7, 1.5f }
        << frame({ 67, 77, 68, 200, 7, 0, 0, 0xC0, 0x3F });
    // The number is 0xC0A80164. Sent low byte first it puts the address on the wire in reverse, as
    // the address form does.
    QTest::newRow("default ip as reversed number")
        << "u32" << 36 << QVariantList { (192u << 24) | (168u << 16) | (1u << 8) | 100u }
        << frame({ 67, 77, 68, 36, 100, 1, 168, 192 });
    // All eight bytes are sent, although the two highest of this value are 0.
    QTest::newRow("time service") << "u64" << 28 << QVariantList { 1718700000123ull }
                                  << frame({ 67, 77, 68, 28, 0x7B, 0xC3, 0x80, 0x2A, 0x90, 0x01, 0,
                                         0 });
    QTest::newRow("fir n") << "u16" << 112 << QVariantList { 64 }
                           << frame({ 67, 77, 68, 112, 64, 0 });

    // Every accepted code of every form, and some codes each form refuses.
    for (const Form &f : forms()) {
        for (int code : f.codes) {
            QByteArray expected = frame({ 67, 77, 68, code });
            for (int b : f.parameterBytes)
                expected.append(char(uint8_t(b)));
            QTest::addRow("%s code %d", f.name, code) << f.name << code << f.args << expected;
        }
        for (int code : f.someRejected)
            QTest::addRow("%s refuses %d", f.name, code)
                << f.name << code << f.args << QByteArray();
    }
    // 77 is accepted without parameters but refused as a bulk read: the permitted codes depend on
    // the form, not on the code alone.
    QTest::newRow("bulk refuses 77") << "bulk" << 77 << QVariantList {} << QByteArray();
}

void tst_KtForwardCMD::frames()
{
    QFETCH(QString, form);
    QFETCH(int, code);
    QFETCH(QVariantList, args);
    QFETCH(QByteArray, expected);

    ScriptedPeer peer;
    QVERIFY(peer.listening());
    // Gives this query a plain acknowledgement, so that its row can expect Ok like those of the
    // other codes.
    peer.setAnswer(VersionQuery, ScriptedPeer::ack());
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);

    const KfCMDRet ret = invoke(cmd, form, code, args);
    // An empty expected frame stands for a refusal by the client itself.
    QCOMPARE(ret, expected.isEmpty() ? CodeRejected : Ok);
    // A heartbeat afterwards shows what, if anything, went before it.
    QCOMPARE(cmd.sendCMD(Heartbeat), Ok);
    const auto frames = peer.frames();
    if (expected.isEmpty()) {
        // The heartbeat is the only frame the peer saw, so the refused command put nothing on the
        // wire.
        QCOMPARE(frames.size(), std::size_t(1));
    } else {
        QCOMPARE(frames.size(), std::size_t(2));
        QCOMPARE(toQByteArray(frames[0]), expected);
    }
    QCOMPARE(toQByteArray(frames.back()), frame({ 67, 77, 68, 77 }));
}

void tst_KtForwardCMD::anyCodeInByteAndFloatForm()
{
    ScriptedPeer peer;
    // Each frame here is 4 header bytes, one byte and a 4-byte float, 9 in all, so the peer can
    // cut the stream by length whatever the code.
    peer.setFixedFrameLength(9);
    peer.setAnswer(VersionQuery, ScriptedPeer::ack());
    peer.setAnswer(AppUpgrade, ScriptedPeer::ack());
    peer.setAnswer(ReceiverUpgrade, ScriptedPeer::ack());
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);
    // The parameter bytes change along with the code, from 0 to 255.
    for (int code = 0; code < 256; ++code)
        QCOMPARE(cmd.sendCMD(KfCMDInfo(code), uint8_t(code), float(code)), Ok);
    // The frames arrive over TCP while the peer works on its own, so the count is waited for
    // before the last one is inspected.
    QVERIFY(peer.waitForFrames(256, 2000));
    QCOMPARE(peer.frames()[255].size(), std::size_t(9));
}

void tst_KtForwardCMD::noSocket_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("afterDisconnect");
    // Both ways of having no socket are covered: a client that has not connected yet and one that
    // has disconnected.
    for (bool after : { false, true }) {
        for (const Form &f : forms()) {
            QTest::addRow(
                "%s %d, %s", f.name, f.codes.front(), after ? "disconnected" : "never connected")
                << f.name << f.codes.front() << f.args << after;
            // Refused codes are included to fix the order of the checks: without a socket the
            // result is NoSocket, not CodeRejected.
            QTest::addRow("%s %d (refused code), %s", f.name, f.someRejected.front(),
                after ? "disconnected" : "never connected")
                << f.name << f.someRejected.front() << f.args << after;
        }
        // The bulk form is not part of forms(), so it gets a row of its own.
        QTest::addRow("bulk 64, %s", after ? "disconnected" : "never connected")
            << "bulk" << 64 << QVariantList {} << after;
    }
}

void tst_KtForwardCMD::noSocket()
{
    QFETCH(QString, form);
    QFETCH(int, code);
    QFETCH(QVariantList, args);
    QFETCH(bool, afterDisconnect);

    ScriptedPeer peer;
    KtForwardCMD cmd("127.0.0.1", peer.port());
    if (afterDisconnect) {
        QCOMPARE(cmd.connectDevice(), Ok);
        cmd.disconnectDevice();
    }
    QCOMPARE(cmd.getCMDSocket(), kInvalidSocket);
    QCOMPARE(invoke(cmd, form, code, args), NoSocket);
    // Once the peer has seen the connection close, nothing more can arrive, so an empty list of
    // frames is final.
    if (afterDisconnect)
        QVERIFY(peer.waitForClientClose(1, 2000));
    QVERIFY(peer.frames().empty());
}

void tst_KtForwardCMD::acknowledgement_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<KfCMDRet>("expected");
    QTest::addColumn<int>("minMs");
    QTest::addColumn<int>("maxMs");

    // The rows fix the rule: 79, 75, 10 must come first, and a fourth byte, if there is one, must
    // be 0. Whatever follows does not matter.
    QTest::newRow("four-byte acknowledgement")
        << frame({ 79, 75, 10, 0 }) << false << Ok << 0 << 400;
    QTest::newRow("OK and line feed only") << QByteArray("OK\n") << false << Ok << 0 << 400;
    // The length is given because the text contains a NUL byte, at which it would otherwise end: 3
    // + 1 + 8 = 12.
    QTest::newRow("acknowledgement and more")
        << QByteArray("OK\n\0trailing", 12) << false << Ok << 0 << 400;
    QTest::newRow("300 bytes starting with it")
        << frame({ 79, 75, 10, 0 }) + QByteArray(296, 'x') << false << Ok << 0 << 400;
    QTest::newRow("OK alone") << QByteArray("OK") << false << BadReply << 0 << 400;
    QTest::newRow("wrong fourth byte") << frame({ 79, 75, 10, 1 }) << false << BadReply << 0 << 400;
    QTest::newRow("error text") << QByteArray("ERR\n") << false << BadReply << 0 << 400;
    QTest::newRow("one NUL byte") << QByteArray(1, '\0') << false << BadReply << 0 << 400;
    // The lower limit shows that the client really waits, with 50 ms of slack for timer precision;
    // the upper one allows for a busy machine.
    QTest::newRow("no reply: 500 ms time-out")
        << QByteArray() << false << RecvFailed << 450 << 1000;
    // The result is the same as for the time-out, but it must come at once; the 400 ms limit tells
    // the two apart.
    QTest::newRow("connection reset") << QByteArray() << true << RecvFailed << 0 << 400;
}

void tst_KtForwardCMD::acknowledgement()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, reset);
    QFETCH(KfCMDRet, expected);
    QFETCH(int, minMs);
    QFETCH(int, maxMs);

    ScriptedPeer peer;
    // With empty bytes and no reset the command stays unanswered, which the time-out row needs.
    ScriptedPeer::Answer a = ScriptedPeer::reply(Bytes(reply.begin(), reply.end()));
    a.resetAfter = reset;
    peer.setDefaultAnswer(a);
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);
    // Started after connecting, so that only the command and its reply are measured.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(cmd.sendCMD(SyncMode, uint8_t(2)), expected);
    const qint64 ms = timer.elapsed();
    QVERIFY2(ms >= minMs && ms <= maxMs, qPrintable(QString::number(ms)));
}

void tst_KtForwardCMD::extraReplyBytesAreDropped()
{
    // The second acknowledgement in the first reply would acknowledge the
    // next command if it stayed in the socket.
    ScriptedPeer peer;
    Bytes doubled = ackBytes();
    doubled.insert(doubled.end(), kAcknowledgement.begin(), kAcknowledgement.end());
    // The queued answer serves the first heartbeat, the default one those after it. The second
    // heartbeat can return BadReply only if the rest of the doubled reply is gone.
    peer.queueAnswer(ScriptedPeer::reply(doubled));
    peer.setDefaultAnswer(ScriptedPeer::reply(bytesOf("BAD!")));
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);
    QCOMPARE(cmd.sendCMD(Heartbeat), Ok);
    QCOMPARE(cmd.sendCMD(Heartbeat), BadReply);
}

void tst_KtForwardCMD::lateReplyJudgesNextCommand()
{
    ScriptedPeer peer;
    // 700 ms is longer than the 500 ms the client waits for a reply, and short enough to have
    // passed after the 400 ms pause below: 500 + 400 = 900.
    peer.queueAnswer(ScriptedPeer::reply(ackBytes(), 700));
    peer.setDefaultAnswer(ScriptedPeer::reply(bytesOf("BAD!")));
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);
    QCOMPARE(cmd.sendCMD(Start, uint8_t(1)), RecvFailed);
    QTest::qWait(400); // the late acknowledgement is now waiting in the socket
    QCOMPARE(cmd.sendCMD(Start, uint8_t(0)), Ok);
    // This command finds the "BAD!" that answered the one before it, as that one had used up the
    // late acknowledgement.
    QCOMPARE(cmd.sendCMD(Start, uint8_t(0)), BadReply);
}

void tst_KtForwardCMD::bulkRead_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    // A bulk read returns whatever came and does not judge it. Even "NO" yields Ok, where an
    // ordinary command would report BadReply.
    QTest::newRow("one byte") << 64 << QByteArray(1, '\x07');
    QTest::newRow("not the acknowledgement") << 64 << QByteArray("NO");
    QTest::newRow("a full block") << 64 << QByteArray(int(kParamBlockSize), '\x5A');
    QTest::newRow("version code") << 78 << QByteArray("N\0V1.2\0", 7);
}

void tst_KtForwardCMD::bulkRead()
{
    QFETCH(int, code);
    QFETCH(QByteArray, reply);
    ScriptedPeer peer;
    peer.setAnswer(uint8_t(code), ScriptedPeer::reply(Bytes(reply.begin(), reply.end())));
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice(), Ok);
    // Zeroed beforehand, so that the last comparison can show that nothing but 0 follows the
    // reply.
    std::vector<uint8_t> block(kParamBlockSize, 0);
    QCOMPARE(cmd.sendCMD(KfCMDInfo(code), static_cast<void *>(block.data())), Ok);
    // The request is the bare 4-byte header; the pointer is where the reply goes and is not sent.
    QCOMPARE(toQByteArray(peer.frames().at(0)), frame({ 67, 77, 68, code }));
    const QByteArray got(reinterpret_cast<const char *>(block.data()), int(block.size()));
    QCOMPARE(got.left(reply.size()), reply);
    QCOMPARE(got.mid(reply.size()), QByteArray(int(kParamBlockSize) - reply.size(), '\0'));
}

void tst_KtForwardCMD::refusedConnect()
{
    // Declared outside the block because the peer must be destroyed, and its port closed, before
    // the client tries it.
    uint16_t port;
    {
        ScriptedPeer closed; // a port that was free a moment ago and is closed again
        port = closed.port();
    }
    KtForwardCMD cmd("127.0.0.1", port);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(cmd.connectDevice(), ConnectFailed);
    // A refusal on the loopback interface is reported straight away, so the limit only has to
    // exclude a hang.
    QVERIFY(timer.elapsed() < 1200);
    // The socket stays open without a connection: commands fail to send.
    QVERIFY(cmd.getCMDSocket() != kInvalidSocket);
    QCOMPARE(cmd.sendCMD(Heartbeat), SendFailed);
    // Disconnecting gives up the unconnected socket too, and the same command then reports
    // NoSocket instead of SendFailed.
    cmd.disconnectDevice();
    QCOMPARE(cmd.getCMDSocket(), kInvalidSocket);
    QCOMPARE(cmd.sendCMD(Heartbeat), NoSocket);
}

void tst_KtForwardCMD::unreachableConnectIsBounded()
{
    // Needs a network where the address stays silent; elsewhere a router could answer or refuse
    // and change both result and timing.
    if (qgetenv("VV_NETNS") != "1")
        QSKIP("needs the private network namespace (scripts/netns-run)");
    // No host answers ARP for this address on the namespace's veth link.
    KtForwardCMD cmd("10.77.0.99", kCommandPort);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(cmd.connectDevice(), ConnectFailed);
    const qint64 ms = timer.elapsed();
    // The attempt is given up after about one second, far sooner than the system's own connect
    // time-out.
    QVERIFY2(ms >= 900 && ms < 1500, qPrintable(QString::number(ms)));
    // Unlike after a refused connect, no socket is left once the attempt has timed out.
    QCOMPARE(cmd.getCMDSocket(), kInvalidSocket);
    QCOMPARE(cmd.sendCMD(Heartbeat), NoSocket);
}

void tst_KtForwardCMD::bindChoosesLocalAddress()
{
    // Listens on all interfaces. On Linux the whole loopback block is local, so the client can
    // bind to a second address of it without any setup.
    ScriptedPeer peer(0, "0.0.0.0");
    KtForwardCMD cmd("127.0.0.1", peer.port());
    QCOMPARE(cmd.connectDevice("127.0.0.2"), Ok);
    QCOMPARE(cmd.sendCMD(Heartbeat), Ok);
    QCOMPARE(peer.clientAddress(), std::string("127.0.0.2"));
}

void tst_KtForwardCMD::bindToForeignAddressFails()
{
    ScriptedPeer peer;
    KtForwardCMD cmd("127.0.0.1", peer.port());
    // The first address is from a block reserved for documentation, so no interface should own it;
    // the second does not parse as an address. The same client is used for both, so a failed bind
    // must not prevent another attempt.
    for (const char *local : { "192.0.2.1", "not an address" }) {
        QCOMPARE(cmd.connectDevice(local), ConnectFailed);
        QVERIFY(cmd.getCMDSocket() != kInvalidSocket);
        QCOMPARE(cmd.sendCMD(Heartbeat), SendFailed);
    }
    // A failed bind must end the attempt; going on to connect from a default address would show up
    // here.
    QCOMPARE(peer.connections(), 0);
}

void tst_KtForwardCMD::socketClosedOnReconnectAndDestruction()
{
    ScriptedPeer peer;
    {
        KtForwardCMD cmd("127.0.0.1", peer.port());
        QCOMPARE(cmd.connectDevice(), Ok);
        // Connects again without disconnecting, so the client has to close the first socket
        // itself.
        QCOMPARE(cmd.connectDevice(), Ok);
        QVERIFY(peer.waitForClientClose(1, 2000));
        // The command must travel over the new connection.
        QCOMPARE(cmd.sendCMD(Heartbeat), Ok);
        QCOMPARE(peer.connections(), 2);
    }
    // The count covers the peer's whole life: one close from the reconnect, one from the
    // destructor at the end of the block.
    QVERIFY(peer.waitForClientClose(2, 2000));
}

void tst_KtForwardCMD::version()
{
    // There is no peer and no connect here: the version must be available without a device.
    KtForwardCMD cmd("127.0.0.1", kCommandPort);
    QCOMPARE(cmd.getVersion(), std::string("3.4"));
}

QTEST_GUILESS_MAIN(tst_KtForwardCMD)
#include "tst_KtForwardCMD.moc"
