/*
 * Checks parseDeviceReply, which sorts the bytes of one receive into Ignored, Result, Version or
 * Other and, for a Version, gives the text as an offset and length into those same bytes. A table
 * fixes the kind and text of chosen inputs, a sweep of lengths checks where a text without a NUL
 * ends, and random buffers check that the reported range stays inside the input. The tests share
 * no state, so their order does not matter.
 */
#include "device/DeviceReply.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

// Test data columns keep their values by metatype, so addColumn and QFETCH need this for Kind.
Q_DECLARE_METATYPE(DeviceReply::Kind)

class tst_DeviceReply : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void versionTextStaysInsideTheBytes();
    void randomBytes();
};

void tst_DeviceReply::kinds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DeviceReply::Kind>("kind");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("nothing") << QByteArray() << DeviceReply::Ignored << QByteArray();
    // The explicit size keeps the zero byte, which a plain string literal would end at.
    QTest::newRow("two bytes") << QByteArray("N\0", 2) << DeviceReply::Ignored << QByteArray();
    QTest::newRow("compass ok") << QByteArray("\x19\0OK\n", 5) << DeviceReply::Result
                                << QByteArray();
    QTest::newRow("five bytes of anything")
        << QByteArray(5, '\xFF') << DeviceReply::Result << QByteArray();
    // Length is judged before content: five bytes are a Result even when they start like a
    // version.
    QTest::newRow("five bytes starting N 0")
        << QByteArray("N\0V1\0", 5) << DeviceReply::Result << QByteArray();
    QTest::newRow("version with NUL")
        << QByteArray("N\0V1.2\0", 7) << DeviceReply::Version << QByteArray("V1.2");
    QTest::newRow("version without NUL")
        << QByteArray("N\0V1.2", 6) << DeviceReply::Version << QByteArray("V1.2");
    QTest::newRow("version, bytes after the NUL")
        << QByteArray("N\0V2\0garbage", 12) << DeviceReply::Version << QByteArray("V2");
    // A NUL right after the first two bytes still makes a Version, with text length 0.
    QTest::newRow("empty version")
        << QByteArray("N\0\0\0", 4) << DeviceReply::Version << QByteArray();
    QTest::newRow("three bytes version")
        << QByteArray("N\0x", 3) << DeviceReply::Version << QByteArray("x");
    // Sizes count bytes: 2 for the start, 6 for the two Chinese characters, 2 for V3 and 1 for the
    // NUL make 11.
    QTest::newRow("UTF-8 text") << QByteArray("N\0固件V3\0", 11) << DeviceReply::Version
                                << QByteArray("固件V3");
    QTest::newRow("acknowledgement")
        << QByteArray("OK\n\0", 4) << DeviceReply::Other << QByteArray();
    QTest::newRow("N without 0") << QByteArray("NXV1.2") << DeviceReply::Other << QByteArray();
    QTest::newRow("full block") << QByteArray(4096, 'a') << DeviceReply::Other << QByteArray();
}

void tst_DeviceReply::kinds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DeviceReply::Kind, kind);
    QFETCH(QByteArray, text);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const DeviceReply reply = parseDeviceReply(data, std::size_t(bytes.size()));
    QCOMPARE(reply.kind, kind);
    if (kind == DeviceReply::Version)
        QCOMPARE(bytes.mid(qsizetype(reply.textOffset), qsizetype(reply.textLength)), text);
}

void tst_DeviceReply::versionTextStaysInsideTheBytes()
{
    // A version answer without a NUL that fills a whole receive: the text
    // must end with the bytes, not run on into the memory behind them.
    std::vector<uint8_t> bytes(4096, 'v');
    bytes[0] = 'N';
    bytes[1] = 0;
    // Runs through 3, 334, 665 and so on up to 3975.
    for (std::size_t length = 3; length <= bytes.size(); length += 331) {
        const DeviceReply reply = parseDeviceReply(bytes.data(), length);
        if (length == kDeviceResultLength)
            continue;
        QCOMPARE(reply.kind, DeviceReply::Version);
        QCOMPARE(reply.textOffset + reply.textLength, length);
    }
    // A null pointer is Ignored even with a nonzero length.
    QCOMPARE(parseDeviceReply(nullptr, 10).kind, DeviceReply::Ignored);
}

void tst_DeviceReply::randomBytes()
{
    // Arbitrary receives, each in a buffer of exactly its own length, so a
    // sanitizer build catches any read past the end.
    QRandomGenerator random(20260618);
    for (int round = 0; round < 20000; ++round) {
        // About one round in 64 may be as long as 4096 bytes; the rest have 0 to 11, close to the
        // length limits.
        const std::size_t length
            = random.bounded(64) == 0 ? random.bounded(4097) : random.bounded(12);
        std::vector<uint8_t> bytes(length);
        for (uint8_t &b : bytes)
            b = uint8_t(random.bounded(4) == 0 ? 0 : random.bounded(256));
        // Random bytes would rarely start with N 0, so half the buffers with room for it are given
        // that start.
        if (length >= 2 && random.bounded(2) == 0) {
            bytes[0] = 'N';
            bytes[1] = 0;
        }
        const DeviceReply reply = parseDeviceReply(length ? bytes.data() : nullptr, length);
        QVERIFY(reply.textOffset + reply.textLength <= length);
        // The search must reach the end of the text without meeting a zero. For N 0 V 2 0 x it
        // covers indexes 2 and 3 and stops at 4.
        if (reply.kind == DeviceReply::Version)
            QVERIFY(std::find(bytes.begin() + 2,
                        bytes.begin() + std::ptrdiff_t(reply.textOffset + reply.textLength), 0)
                == bytes.begin() + std::ptrdiff_t(reply.textOffset + reply.textLength));
    }
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_DeviceReply)
#include "tst_DeviceReply.moc"
