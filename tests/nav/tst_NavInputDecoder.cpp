/*
 * Feeds NMEA and MAVLink bytes to a NavInputDecoder, as datagrams or as a stream, and checks which
 * inputs come out and how many were accepted and refused. Each table row gives the pieces in their
 * order of arrival together with the expected result. Every row gets a decoder of its own, so
 * bytes left unfinished by one row cannot reach the next. The reconnect wait times of NavBackoff
 * are checked separately.
 */
#include "nav/NavBackoff.h"
#include "nav/NavInputDecoder.h"

#include <QTest>

#include <string>
#include <vector>

using Protocol = NavInputDecoder::Protocol;
Q_DECLARE_METATYPE(Protocol)
Q_DECLARE_METATYPE(QList<QByteArray>)

namespace {

const QByteArray kHdt = "$GPHDT,274.07,T*03";
const QByteArray kAttitude = QByteArray::fromHex(
    "fd1c00000001011e000006120f00cdcc4c3d000000be666646c06f12833a6f1203bb0000003f7338");

} // namespace

class tst_NavInputDecoder : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void backoff();
};

void tst_NavInputDecoder::decode_data()
{
    QTest::addColumn<Protocol>("protocol");
    QTest::addColumn<bool>("datagrams");
    // Each piece is one call of feedDatagram() or feedStream(), so its borders are part of what is
    // tested.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("inputs");
    QTest::addColumn<int>("refused");

    using L = QList<QByteArray>;
    QTest::newRow("nmea datagram without line end")
        << Protocol::Nmea << true << L { kHdt } << L { kHdt } << 0;
    // An unfinished sentence in a stream is neither accepted nor refused: both counts stay 0.
    QTest::newRow("nmea stream waits for the line end")
        << Protocol::Nmea << false << L { kHdt } << L {} << 0;
    QTest::newRow("nmea stream across pieces")
        << Protocol::Nmea << false << L { kHdt.left(5), kHdt.mid(5) + "\r\n" } << L { kHdt } << 0;
    // Datagrams never join: a sentence split over two is two broken sentences.
    QTest::newRow("nmea datagrams do not join")
        << Protocol::Nmea << true << L { kHdt.left(5), kHdt.mid(5) } << L {} << 1;
    // The checksum is 13 instead of 03. The good sentence behind it in the same datagram must
    // still come out.
    QTest::newRow("nmea bad checksum")
        << Protocol::Nmea << true << L { "$GPHDT,274.07,T*13\r\n" + kHdt + "\r\n" } << L { kHdt }
        << 1;
    QTest::newRow("mavlink stream across pieces")
        << Protocol::Mavlink << false << L { kAttitude.left(7), kAttitude.mid(7) }
        << L { kAttitude } << 0;
    QTest::newRow("mavlink datagram cut short")
        << Protocol::Mavlink << true << L { kAttitude.left(30), kAttitude } << L { kAttitude } << 1;
}

void tst_NavInputDecoder::decode()
{
    QFETCH(Protocol, protocol);
    QFETCH(bool, datagrams);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, inputs);
    QFETCH(int, refused);
    NavInputDecoder decoder(protocol);
    QList<QByteArray> got;
    std::vector<bool> hasReading;
    // The view does not own its bytes, so they are copied for the comparison after the loop. A
    // QVERIFY in here would leave only the lambda, not decode().
    auto onInput = [&](std::string_view bytes, const NavReading &reading) {
        got.append(QByteArray(bytes.data(), qsizetype(bytes.size())));
        hasReading.push_back(!reading.isEmpty());
    };
    for (const QByteArray &piece : pieces) {
        const auto *data = reinterpret_cast<const uint8_t *>(piece.constData());
        if (datagrams)
            decoder.feedDatagram(data, std::size_t(piece.size()), onInput);
        else
            decoder.feedStream(data, std::size_t(piece.size()), onInput);
    }
    QCOMPARE(got, inputs);
    QCOMPARE(decoder.acceptedCount(), uint64_t(inputs.size()));
    QCOMPARE(decoder.refusedCount(), uint64_t(refused));
    for (bool r : hasReading)
        QVERIFY(r); // every input here carries a heading or an attitude
}

void tst_NavInputDecoder::backoff()
{
    NavBackoff b;
    // The wait doubles from 500 ms. Twice 16000 would be 32000, so it is held at 30000 from there
    // on.
    const std::vector<int64_t> expected { 500, 1000, 2000, 4000, 8000, 16000, 30000, 30000 };
    for (int64_t wait : expected)
        QCOMPARE(b.next(), wait);
    b.reset();
    QCOMPARE(b.next(), NavBackoff::kFirstMs);
}

QTEST_APPLESS_MAIN(tst_NavInputDecoder)
#include "tst_NavInputDecoder.moc"
