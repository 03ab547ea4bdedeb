/*
 * Checks MavlinkParser from two sides: frames read from a text fixture, and frames built here with
 * chosen damage. A test gets its bytes from fixtureFrames() or makeFrame(), usually pushes them
 * through feedAll(), and then looks at the messages handed to the callback and at the parser's
 * counters. fieldsOf() turns a decoded payload into a name-to-number map, so that one test body
 * can compare different message types with the fixture's key=value columns. The tests share no
 * state, since each builds its own parser and the counters start from zero.
 */
#include "nav/MavlinkParser.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <string>
#include <vector>

using Count = MavlinkParser::Count;
using Bytes = std::vector<uint8_t>;
// QTest stores column values in a QVariant, so a vector used as a data column has to be declared
// as a metatype before addColumn<Bytes>() and QFETCH.
Q_DECLARE_METATYPE(Bytes)

namespace {

using Fields = QMap<QString, double>;

// Tries each payload type in turn and copies the fields of the one held. The keys must be spelled
// exactly as in the fixture, because independentFrames() looks them up by that text. A payload
// type without a branch here gives an empty map, and its fixture rows then fail on the first field
// looked up.
Fields fieldsOf(const MavlinkMessage &m)
{
    Fields f;
    if (const auto *p = std::get_if<MavlinkSystemTime>(&m.payload)) {
        // A double holds whole numbers exactly up to 2^53, about 9.0e15. Present-day Unix time in
        // microseconds is about 1.8e15, so the cast loses nothing there.
        f[QStringLiteral("time_unix_usec")] = double(p->timeUnixUsec);
        f[QStringLiteral("time_boot_ms")] = p->timeBootMs;
    } else if (const auto *p = std::get_if<MavlinkGpsRawInt>(&m.payload)) {
        f[QStringLiteral("time_usec")] = double(p->timeUsec);
        f[QStringLiteral("fix_type")] = p->fixType;
        f[QStringLiteral("lat")] = p->lat;
        f[QStringLiteral("lon")] = p->lon;
        f[QStringLiteral("alt")] = p->alt;
        f[QStringLiteral("eph")] = p->eph;
        f[QStringLiteral("epv")] = p->epv;
        f[QStringLiteral("vel")] = p->vel;
        f[QStringLiteral("cog")] = p->cog;
        f[QStringLiteral("satellites_visible")] = p->satellitesVisible;
        f[QStringLiteral("alt_ellipsoid")] = p->altEllipsoid;
        f[QStringLiteral("h_acc")] = p->hAcc;
        f[QStringLiteral("v_acc")] = p->vAcc;
        f[QStringLiteral("vel_acc")] = p->velAcc;
        f[QStringLiteral("hdg_acc")] = p->hdgAcc;
        f[QStringLiteral("yaw")] = p->yaw;
    } else if (const auto *p = std::get_if<MavlinkAttitude>(&m.payload)) {
        f[QStringLiteral("time_boot_ms")] = p->timeBootMs;
        // Float fields are widened to double and later compared with the parsed text under
        // QCOMPARE's narrow double tolerance. The fixture therefore has to give the float's own
        // value with enough digits, not a rounded one.
        f[QStringLiteral("roll")] = p->roll;
        f[QStringLiteral("pitch")] = p->pitch;
        f[QStringLiteral("yaw")] = p->yaw;
        f[QStringLiteral("rollspeed")] = p->rollspeed;
        f[QStringLiteral("pitchspeed")] = p->pitchspeed;
        f[QStringLiteral("yawspeed")] = p->yawspeed;
    } else if (const auto *p = std::get_if<MavlinkGlobalPositionInt>(&m.payload)) {
        f[QStringLiteral("time_boot_ms")] = p->timeBootMs;
        f[QStringLiteral("lat")] = p->lat;
        f[QStringLiteral("lon")] = p->lon;
        f[QStringLiteral("alt")] = p->alt;
        f[QStringLiteral("relative_alt")] = p->relativeAlt;
        f[QStringLiteral("vx")] = p->vx;
        f[QStringLiteral("vy")] = p->vy;
        f[QStringLiteral("vz")] = p->vz;
        f[QStringLiteral("hdg")] = p->hdg;
    } else if (const auto *p = std::get_if<MavlinkVfrHud>(&m.payload)) {
        f[QStringLiteral("airspeed")] = p->airspeed;
        f[QStringLiteral("groundspeed")] = p->groundspeed;
        f[QStringLiteral("heading")] = p->heading;
        f[QStringLiteral("throttle")] = p->throttle;
        f[QStringLiteral("alt")] = p->alt;
        f[QStringLiteral("climb")] = p->climb;
    }
    return f;
}

// One fixture line: the raw frame, and the remaining columns as key=value texts. A frame meant to
// fail carries the single column bad=crc instead.
struct FixtureFrame {
    QString name;
    Bytes bytes;
    QStringList expected;
};

// Frames encoded by an independent encoder (tests/data/nav/make-mavlink-frames.py).
std::vector<FixtureFrame> fixtureFrames()
{
    std::vector<FixtureFrame> frames;
    QFile file(QStringLiteral(VV_NAV_DATA_DIR "/mavlink-frames.txt"));
    // A file that cannot be opened gives an empty list, not a failure here. The callers check for
    // at least 12 frames, so a missing fixture cannot pass as a test with nothing to do.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return frames;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // Columns are split at tabs. The first is the frame in hex and is taken off the list, so
        // parts keeps just the expected values.
        QStringList parts = line.split(QLatin1Char('\t'));
        const QByteArray hex = QByteArray::fromHex(parts.takeFirst().toLatin1());
        // The running number keeps row names apart when two frames share the same first column.
        // parts.value(0) gives an empty text where parts[0] would be out of range on a line
        // holding hex alone.
        frames.push_back({ QStringLiteral("%1 %2").arg(frames.size()).arg(parts.value(0)),
            Bytes(hex.begin(), hex.end()), parts });
    }
    return frames;
}

// Feeds the bytes in pieces and gathers the messages in the order they are reported. The parser is
// the caller's, so unfinished input and counters carry over to a further call, which
// boundedOnEndlessGarbage() relies on. A chunk of zero would never advance through non-empty
// input.
std::vector<MavlinkMessage> feedAll(MavlinkParser &parser, const Bytes &bytes, std::size_t chunk)
{
    std::vector<MavlinkMessage> out;
    for (std::size_t i = 0; i < bytes.size(); i += chunk) {
        // The last piece is cut to what is left: 20 bytes in chunks of 7 go in as 7, 7 and 6.
        parser.feed(bytes.data() + i, std::min(chunk, bytes.size() - i),
            [&](const MavlinkMessage &m) { out.push_back(m); });
    }
    return out;
}

// CRC_EXTRA as the message set's generators compute it: the X.25 checksum of
// the message name and each base field's type and name, in wire order.
uint8_t crcExtraFromDefinition(
    const char *name, const std::vector<std::pair<const char *, const char *>> &wireFields)
{
    // Each word is followed by one space, the last one too, so the text begins "SYSTEM_TIME
    // uint64_t time_unix_usec ". A missing trailing space would change the checksum.
    std::string text = std::string(name) + " ";
    for (const auto &[type, field] : wireFields)
        text += std::string(type) + " " + field + " ";
    const uint16_t crc
        = MavlinkParser::crc16(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    // The 16-bit checksum is folded into one byte by XOR of its halves: 0x1234 would give 0x34 ^
    // 0x12 = 0x26.
    return uint8_t((crc & 0xff) ^ (crc >> 8));
}

// A frame made here, for shapes the fixture does not hold.
Bytes makeFrame(uint32_t messageId, uint8_t crcExtra, const Bytes &payload, uint8_t incompat = 0)
{
    // Ten header bytes: magic, payload length, incompatibility flags, compatibility flags,
    // sequence 9, system 1, component 1, then the message id in three bytes, lowest first. The
    // length is a single byte, so a payload must not be longer than 255 bytes.
    Bytes f { 0xFD, uint8_t(payload.size()), incompat, 0, 9, 1, 1, uint8_t(messageId),
        uint8_t(messageId >> 8), uint8_t(messageId >> 16) };
    f.insert(f.end(), payload.begin(), payload.end());
    // The checksum leaves out the magic byte and covers the rest of the header and the payload.
    // The message's extra byte is then folded in as if it followed the payload, by passing the
    // first result on as the starting value, but it is not sent. A wrong extra byte thus gives a
    // frame that fails its check.
    uint16_t crc = MavlinkParser::crc16(f.data() + 1, f.size() - 1);
    crc = MavlinkParser::crc16(&crcExtra, 1, crc);
    // The checksum goes out low byte first. Swapped bytes would make the frames built here count
    // as damaged.
    f.push_back(uint8_t(crc));
    f.push_back(uint8_t(crc >> 8));
    return f;
}

} // namespace

// Slots ending in _data fill the table for the slot of the same name, which then runs once for
// each row. The slots depend on no order among themselves.
class tst_MavlinkParser : public QObject {
    Q_OBJECT
private slots:
    void crcExtraMatchesDefinitions();
    void checksumKnownValue();
    void independentFrames_data();
    void independentFrames();
    void streamWithGarbage_data();
    void streamWithGarbage();
    void incompatibleFlagSkipsFrame();
    void unknownMessageIsPassedOver();
    void boundedOnEndlessGarbage();
};

void tst_MavlinkParser::crcExtraMatchesDefinitions()
{
    struct Def {
        uint32_t id;
        const char *name;
        std::vector<std::pair<const char *, const char *>> fields;
    };
    // Fields stand in wire order, larger types first, which differs from the order people usually
    // read them in: fix_type comes near the end of GPS_RAW_INT. Extension fields such as yaw or
    // h_acc are left out, because they do not enter the extra byte. Moving or adding an entry
    // changes the computed value.
    const std::vector<Def> defs {
        { 2, "SYSTEM_TIME", { { "uint64_t", "time_unix_usec" }, { "uint32_t", "time_boot_ms" } } },
        { 24, "GPS_RAW_INT",
            { { "uint64_t", "time_usec" }, { "int32_t", "lat" }, { "int32_t", "lon" },
                { "int32_t", "alt" }, { "uint16_t", "eph" }, { "uint16_t", "epv" },
                { "uint16_t", "vel" }, { "uint16_t", "cog" }, { "uint8_t", "fix_type" },
                { "uint8_t", "satellites_visible" } } },
        { 30, "ATTITUDE",
            { { "uint32_t", "time_boot_ms" }, { "float", "roll" }, { "float", "pitch" },
                { "float", "yaw" }, { "float", "rollspeed" }, { "float", "pitchspeed" },
                { "float", "yawspeed" } } },
        { 33, "GLOBAL_POSITION_INT",
            { { "uint32_t", "time_boot_ms" }, { "int32_t", "lat" }, { "int32_t", "lon" },
                { "int32_t", "alt" }, { "int32_t", "relative_alt" }, { "int16_t", "vx" },
                { "int16_t", "vy" }, { "int16_t", "vz" }, { "uint16_t", "hdg" } } },
        { 74, "VFR_HUD",
            { { "float", "airspeed" }, { "float", "groundspeed" }, { "float", "alt" },
                { "float", "climb" }, { "int16_t", "heading" }, { "uint16_t", "throttle" } } },
    };
    // A second, separate source for the same numbers: an error in crcExtraFromDefinition() and in
    // the parser's table alike would still show here. A new entry in defs needs one in this map
    // too, since at() throws on a missing id.
    const std::map<uint32_t, int> published { { 2, 137 }, { 24, 24 }, { 30, 39 }, { 33, 104 },
        { 74, 20 } };
    for (const Def &d : defs) {
        uint8_t extra = 0;
        std::size_t length = 0;
        QVERIFY(MavlinkParser::messageInfo(d.id, extra, length));
        QCOMPARE(int(extra), int(crcExtraFromDefinition(d.name, d.fields)));
        QCOMPARE(int(extra), published.at(d.id));
    }
    uint8_t extra = 0;
    std::size_t length = 0;
    QVERIFY(!MavlinkParser::messageInfo(0, extra, length)); // HEARTBEAT is not read
}

void tst_MavlinkParser::checksumKnownValue()
{
    // CRC-16/MCRF4XX of "123456789" is 0x6F91.
    const char *check = "123456789";
    // The length 9 leaves out the terminating zero, which is no part of the check text. No
    // starting value is given, so this also fixes the default one that makeFrame() relies on.
    QCOMPARE(MavlinkParser::crc16(reinterpret_cast<const uint8_t *>(check), 9), uint16_t(0x6F91));
}

void tst_MavlinkParser::independentFrames_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QStringList>("expected");
    const auto frames = fixtureFrames();
    // Stops here when the fixture is missing or too short, instead of running with few rows or
    // none.
    QVERIFY(frames.size() >= 12);
    for (const FixtureFrame &f : frames)
        QTest::newRow(qPrintable(f.name)) << f.bytes << f.expected;
}

void tst_MavlinkParser::independentFrames()
{
    QFETCH(Bytes, frame);
    QFETCH(QStringList, expected);
    MavlinkParser parser;
    // The whole frame goes in as one piece, so that only decoding is under test. Splitting is left
    // to streamWithGarbage().
    const auto messages = feedAll(parser, frame, frame.size());
    // A damaged frame must give no message and count exactly once as a bad checksum. The row ends
    // here, as there are no fields to compare.
    if (expected == QStringList { QStringLiteral("bad=crc") }) {
        QVERIFY(messages.empty());
        QCOMPARE(parser.count(Count::BadCrc), uint64_t(1));
        QCOMPARE(parser.count(Count::Decoded), uint64_t(0));
        return;
    }
    QCOMPARE(messages.size(), std::size_t(1));
    const MavlinkMessage &m = messages.front();
    QCOMPARE(parser.count(Count::Decoded), uint64_t(1));
    QCOMPARE(parser.count(Count::BadCrc), uint64_t(0));
    // No byte may be passed over: a frame that starts at the first byte has to be taken from there
    // in one go.
    QCOMPARE(parser.count(Count::SkippedBytes), uint64_t(0));
    // The frame is kept as it arrived, signature and all.
    QCOMPARE(Bytes(m.frame.begin(), m.frame.begin() + m.frameLength), frame);
    const Fields got = fieldsOf(m);
    int fieldCount = 0;
    for (const QString &pair : expected) {
        // Splits at the first equals sign; a further one would stay in the value. The header keys
        // are compared with the message itself, and the remaining keys are looked up among the
        // payload fields.
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        const QString value = pair.section(QLatin1Char('='), 1);
        if (key == QLatin1String("msgid"))
            QCOMPARE(m.messageId, value.toUInt());
        else if (key == QLatin1String("seq"))
            QCOMPARE(int(m.sequence), value.toInt());
        else if (key == QLatin1String("sysid"))
            QCOMPARE(int(m.systemId), value.toInt());
        else if (key == QLatin1String("compid"))
            QCOMPARE(int(m.componentId), value.toInt());
        else if (key == QLatin1String("signed"))
            QCOMPARE(m.isSigned, value == QLatin1String("1"));
        else {
            // Checked first because value() returns 0.0 for a missing key, and a misspelled field
            // expected to be zero would then pass unnoticed.
            QVERIFY2(got.contains(key), qPrintable(key));
            QCOMPARE(got.value(key), value.toDouble());
            ++fieldCount;
        }
    }
    // Guards against a row that names only header values and so never looks at the payload.
    QVERIFY(fieldCount >= 2);
    // Fields the encoder did not send (extensions of an older sender) read as zero.
    for (auto it = got.begin(); it != got.end(); ++it) {
        // The equals sign is part of the search, so yaw is not taken as present because of
        // yawspeed=. The comparison with 0.0 has no slack, as QCOMPARE's tolerance is relative:
        // the value must be exactly zero.
        if (!expected.join(QLatin1Char(' ')).contains(it.key() + QLatin1Char('=')))
            QCOMPARE(it.value(), 0.0);
    }
}

void tst_MavlinkParser::streamWithGarbage_data()
{
    QTest::addColumn<std::size_t>("chunk");
    // Larger than the stream is meant to be; feedAll() cuts it down, so everything arrives in one
    // call. The small sizes make headers, payloads and checksums fall across calls.
    QTest::newRow("whole") << std::size_t(1 << 20);
    QTest::newRow("byte by byte") << std::size_t(1);
    QTest::newRow("chunks of 7") << std::size_t(7);
    // One more than 280, the longest MAVLink 2 frame: 10 header bytes, 255 of payload, 2 of
    // checksum and 13 of signature.
    QTest::newRow("chunks of 281") << std::size_t(281);
}

void tst_MavlinkParser::streamWithGarbage()
{
    QFETCH(std::size_t, chunk);
    const auto frames = fixtureFrames();
    QVERIFY(frames.size() >= 12);
    // Every good frame, each after garbage that looks like frame starts:
    // a lone magic, a header of an unknown message claiming a long payload,
    // the first half of a good frame, and plain noise.
    Bytes stream;
    // The frames expected back, in stream order. Damaged ones go into the stream but not into this
    // list.
    std::vector<Bytes> good;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Bytes &f = frames[i].bytes;
        if (frames[i].expected.value(0) == QLatin1String("bad=crc")) {
            stream.insert(stream.end(), f.begin(), f.end());
            continue;
        }
        const Bytes noise { 0x00, 0xFD, 0x13, 0xFD, 0xFE, 0x20, 0x00, 0x00, 0x01, 0x01, 0x01, 0x55,
            0x55, 0x55, 0xFD, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x01, 0x11, 0x12, 0x13 };
        // The noise grows with the index, 1 byte before frame 0 and 2 before frame 1, starting
        // again after 24. The false starts are therefore cut at different places and run into the
        // real frame at different offsets.
        stream.insert(stream.end(), noise.begin(), noise.begin() + long(1 + i % noise.size()));
        // The half frame announces its full length, so its claimed end lies inside the whole copy
        // that follows. The parser has to fail that checksum and search again from just behind the
        // false start; dropping the whole claimed length would lose the good frame.
        stream.insert(stream.end(), f.begin(), f.begin() + long(f.size() / 2));
        stream.insert(stream.end(), f.begin(), f.end());
        good.push_back(f);
    }
    MavlinkParser parser;
    const auto messages = feedAll(parser, stream, chunk);
    QCOMPARE(messages.size(), good.size());
    for (std::size_t i = 0; i < good.size(); ++i)
        QCOMPARE(
            Bytes(messages[i].frame.begin(), messages[i].frame.begin() + messages[i].frameLength),
            good[i]);
    QCOMPARE(parser.count(Count::Decoded), uint64_t(good.size()));
    // Only lower bounds, because the exact numbers depend on the fixture and on how the noise
    // happens to be cut.
    QVERIFY(parser.count(Count::BadCrc) >= 1);
    QVERIFY(parser.count(Count::SkippedBytes) > 0);
}

void tst_MavlinkParser::incompatibleFlagSkipsFrame()
{
    // 28 bytes is the full attitude payload: a 4-byte time and six floats. The 7 in byte 0 is the
    // lowest byte of the time, so timeBootMs reads 7.
    Bytes payload(28, 0);
    payload[0] = 7;
    // A checked frame with an unknown incompatibility flag: not understood, passed over whole.
    Bytes stream = makeFrame(MavlinkAttitude::kId, 39, payload, 0x02);
    const Bytes good = makeFrame(MavlinkAttitude::kId, 39, payload);
    stream.insert(stream.end(), good.begin(), good.end());
    MavlinkParser parser;
    const auto messages = feedAll(parser, stream, stream.size());
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(std::get<MavlinkAttitude>(messages[0].payload).timeBootMs, uint32_t(7));
    // The frame counts under its flag and not as a bad checksum. The second frame, which is the
    // same but for the flag and the checksum, proves that reading goes on directly behind the
    // skipped one.
    QCOMPARE(parser.count(Count::IncompatibleFlags), uint64_t(1));
    QCOMPARE(parser.count(Count::BadCrc), uint64_t(0));
}

void tst_MavlinkParser::unknownMessageIsPassedOver()
{
    // A heartbeat (not read here) whose payload holds a whole good frame:
    // since an unknown frame cannot be checked, the search goes on inside it.
    const Bytes inner = makeFrame(MavlinkSystemTime::kId, 137, Bytes { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    Bytes hbPayload { 0, 0, 0, 0 };
    hbPayload.insert(hbPayload.end(), inner.begin(), inner.end());
    // 50 is the heartbeat's own extra byte, so the outer frame is well formed too. It is passed
    // over because its id is not read, not because of damage.
    const Bytes heartbeat = makeFrame(0, 50, hbPayload);
    MavlinkParser parser;
    const auto messages = feedAll(parser, heartbeat, heartbeat.size());
    QCOMPARE(messages.size(), std::size_t(1));
    QCOMPARE(std::get<MavlinkSystemTime>(messages[0].payload).timeUnixUsec,
        uint64_t(0x0807060504030201));
    QCOMPARE(std::get<MavlinkSystemTime>(messages[0].payload).timeBootMs, uint32_t(9));
    QVERIFY(parser.count(Count::UnknownMessage) >= 1);
}

void tst_MavlinkParser::boundedOnEndlessGarbage()
{
    // Frame starts that claim the longest payload and never complete, then a good frame.
    Bytes stream;
    for (int i = 0; i < 20000; ++i) {
        // Announces 255 payload bytes and, by flag 0x01, a signature: 280 bytes in all. Id 33 is a
        // message the parser knows, so it cannot reject the start early and has to wait for the
        // full length.
        const Bytes start { 0xFD, 0xFF, 0x01, 0, 0, 1, 1, 33, 0, 0 };
        stream.insert(stream.end(), start.begin(), start.end());
    }
    // The round brackets matter: they make 20 bytes of 0x40, where braces would make a vector of
    // just the two values.
    const Bytes good = makeFrame(MavlinkVfrHud::kId, 20, Bytes(20, 0x40));
    stream.insert(stream.end(), good.begin(), good.end());

    // As a stream: the last false starts wait for their claimed length, and
    // the good frame with them, until more bytes have come.
    MavlinkParser parser;
    auto messages = feedAll(parser, stream, 4096);
    QVERIFY(messages.empty());
    // The stream is 200000 bytes of starts and a 32-byte frame. A start can be settled once 280
    // bytes follow from its first byte, so the one at 199750 can and the one at 199760 cannot.
    // About 24 starts stay open, and the rest fail their checksum.
    QVERIFY(parser.count(Count::BadCrc) > 19000);
    // The same parser goes on with the bytes it still holds. The filler is long enough to complete
    // the last false claim and contains no magic byte, so it opens no new frame.
    const auto later = feedAll(parser, Bytes(MavlinkMessage::kMaxFrameLength, 0x55), 4096);
    QCOMPARE(later.size(), std::size_t(1));
    QCOMPARE(Bytes(later[0].frame.begin(), later[0].frame.begin() + later[0].frameLength), good);

    // As one datagram: settled at its end, nothing held back.
    MavlinkParser datagrams;
    messages.clear();
    datagrams.feedDatagram(
        stream.data(), stream.size(), [&](const MavlinkMessage &m) { messages.push_back(m); });
    QCOMPARE(messages.size(), std::size_t(1));
    // Starts whose claimed length runs past the end of the datagram are counted as truncated, not
    // kept waiting.
    QVERIFY(datagrams.count(Count::Truncated) > 0);
    // A datagram cut short of its frame: the frame is dropped, the next datagram stands alone.
    messages.clear();
    datagrams.feedDatagram(
        good.data(), good.size() - 1, [&](const MavlinkMessage &m) { messages.push_back(m); });
    datagrams.feedDatagram(
        good.data(), good.size(), [&](const MavlinkMessage &m) { messages.push_back(m); });
    // One message from the two calls together: the cut frame gave none, and its leftover bytes did
    // not spoil the complete frame after it.
    QCOMPARE(messages.size(), std::size_t(1));
}

// No test here needs an event loop, so no application object is made. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(tst_MavlinkParser)
#include "tst_MavlinkParser.moc"
