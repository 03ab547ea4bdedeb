/*
 * Feeds byte streams to CommandParser and checks which frames come out, whatever the size of the
 * reads. frame() and imageFrame() build the input, parse() cuts it into chunks for a single
 * parser, and summary() shortens the result to strings that the rows of frames_data() can list.
 * Garbage, short frames, unknown codes and bad image lengths are covered as well as good frames,
 * and a last test reads parameters back by their offsets.
 */
#include "CommandParser.h"
#include "sdk/CommandProtocol.h"

#include <QTest>

#include <vector>

using namespace KtForwardSDK;

namespace {

QByteArray frame(uint8_t code, const QByteArray &parameters = {})
{
    return QByteArray("CMD", 3) + char(code) + parameters;
}

// The parser's output in short: kind letter and code, e.g. "S9" for a range frame.
QStringList summary(const std::vector<ParsedCommand> &commands)
{
    QStringList out;
    for (const ParsedCommand &c : commands) {
        // The kind is an index into the four letters, so their order must follow the enumerators'
        // values 0 to 3.
        const char kind = "SFUB"[c.kind];
        out << QStringLiteral("%1%2").arg(kind).arg(c.code);
    }
    return out;
}

std::vector<ParsedCommand> parse(const QByteArray &bytes, int chunk)
{
    // One parser serves the whole loop: a frame cut by a chunk border can be completed only from
    // what it kept of earlier feed() calls. `out` gathers the commands of all calls.
    CommandParser parser;
    std::vector<ParsedCommand> out;
    for (int at = 0; at < bytes.size(); at += chunk) {
        const QByteArray part = bytes.mid(at, chunk);
        parser.feed(
            reinterpret_cast<const uint8_t *>(part.constData()), std::size_t(part.size()), out);
    }
    return out;
}

QByteArray imageFrame(uint8_t code, int fileSize)
{
    // The length field counts the whole frame: 4 bytes of prefix and code, 4 of length, then the
    // file. A 10000-byte file is announced as 10008.
    const uint32_t total = uint32_t(fileSize) + 8;
    QByteArray file(fileSize, 'C'); // bytes that look like the start of frames
    // Plants a Start prefix every seven bytes, so a parser that looked inside the image would
    // report extra S6 entries. The bound keeps each replacement within the file; a 1-byte file
    // gets none.
    for (int i = 0; i + 3 < fileSize; i += 7)
        file.replace(i, 4, QByteArray("CMD\x06", 4));
    return frame(code, QByteArray(reinterpret_cast<const char *>(&total), 4)) + file;
}

} // namespace

class tst_CommandParser : public QObject
{
    Q_OBJECT
private slots:
    void frames_data();
    void frames();
    void parametersAreReadLittleEndian();
};

void tst_CommandParser::frames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");

    const QByteArray range = frame(Range, QByteArray(4, '\x01'));
    const QByteArray start = frame(Start, QByteArray(1, '\x01'));
    const QByteArray tvg = frame(AdvancedTvg, QByteArray(12, '\x02'));
    const QByteArray address = frame(SetRecvAddress, QByteArray(6, '\x03'));
    QTest::newRow("one frame") << range << QStringList{"S9"};
    QTest::newRow("frames of every length back to back")
        << frame(Heartbeat) + start + frame(FirN, "ab") + range + address
            + frame(TimeService, QByteArray(8, '\0')) + tvg + frame(86, "abcd")
            + frame(81, "abcdefg")
        << QStringList{"S77", "S6", "S112", "S9", "S0", "S28", "S23", "S86", "S81"};
    // After the unknown code 'x' (120) a lone C stands right before the next CMD, so matching has
    // to begin again at the second C.
    QTest::newRow("garbage before a frame is skipped")
        << QByteArray("xxCMCMDxC") + start << QStringList{"U120", "S6"};
    QTest::newRow("a frame of a code without a known length is dropped, the next one kept")
        << frame(200) + start << QStringList{"U200", "S6"};
    // Range needs 8 bytes and has 6, so it takes "CM" from the Start frame. The "D", code and
    // value left over are skipped as garbage.
    QTest::newRow("a short frame swallows the start of the next one")
        << frame(Range, "ab") + start + frame(Heartbeat) << QStringList{"S9", "S77"};
    QTest::newRow("a firmware image is consumed whole")
        << imageFrame(ReceiverUpgrade, 10000) + start << QStringList{"F80", "S6"};
    QTest::newRow("application image")
        << imageFrame(AppUpgrade, 1) + frame(Heartbeat) << QStringList{"F165", "S77"};
    QTest::newRow("an image length below the header is refused")
        << frame(AppUpgrade, QByteArray("\x05\0\0\0", 4)) + start << QStringList{"B165", "S6"};
    // The bytes read as 0x00A00001, one more than 10 MiB.
    QTest::newRow("an image length above 10 MiB is refused")
        << frame(AppUpgrade, QByteArray("\x01\0\xA0\0", 4)) + start << QStringList{"B165", "S6"};
}

void tst_CommandParser::frames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    // However the bytes are cut into reads, the frames are the same.
    for (int chunk : {1, 3, 7, 4096})
        QCOMPARE(summary(parse(bytes, chunk)), expected);
}

void tst_CommandParser::parametersAreReadLittleEndian()
{
    const float x = 12.5f, y = -0.25f, z = 30.0f;
    QByteArray p;
    p.append(reinterpret_cast<const char *>(&x), 4);
    p.append(reinterpret_cast<const char *>(&y), 4);
    p.append(reinterpret_cast<const char *>(&z), 4);
    // Chunks of 5 put a border inside each of the three floats (at bytes 5, 10 and 15). Offsets
    // count from the "C" of the prefix, so the first parameter is at 4.
    const auto tvg = parse(frame(AdvancedTvg, p), 5);
    QCOMPARE(tvg.size(), std::size_t(1));
    QCOMPARE(tvg[0].length, std::size_t(16));
    QCOMPARE(tvg[0].f32(4), x);
    QCOMPARE(tvg[0].f32(8), y);
    QCOMPARE(tvg[0].f32(12), z);

    // 192.168.1.100 port 5008: the octets come reversed, the port little-endian.
    const auto address = parse(QByteArray("CMD\x00\x64\x01\xA8\xC0\x90\x13", 10), 10);
    QCOMPARE(address.size(), std::size_t(1));
    QCOMPARE(address[0].u8(4), uint8_t(100));
    QCOMPARE(address[0].u8(7), uint8_t(192));
    QCOMPARE(address[0].u16(8), uint16_t(5008));
    const auto time
        = parse(frame(TimeService, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)), 12);
    QCOMPARE(time[0].u64(4), 0x0807060504030201ull);
}

QTEST_APPLESS_MAIN(tst_CommandParser)
#include "tst_CommandParser.moc"
