/*
 * Runs a NavReceiver against real UDP sockets, a local TCP server and a pseudo-terminal. Each test
 * builds the receiver from a source address, attaches spies to its inputs and link signals before
 * start(), has the link up before it sends, and then checks payloads, readings or counters.
 * Results arrive through the event loop, so the checks wait with the QTRY macros. The UDP tests
 * use fixed ports and broadcasts, which is why the whole set runs only in a private network
 * namespace.
 */
#include "nav/NavReceiver.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>

namespace {

// Real sentences; the checksums are their own.
const QByteArray kGga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
const QByteArray kHdt = "$GPHDT,274.07,T*03";
const QByteArray kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
// GLOBAL_POSITION_INT (lat -33.8020567, lon 151.2094633, hdg 274.07) and
// ATTITUDE (pitch -0.125 rad), from an independent encoder.
const QByteArray kGlobalPosition = QByteArray::fromHex(
    "fd1c000000010121000040e201002937daeba9bb205a2ccfffff48f4ffff6affe600fbff0f6b8ea1");
const QByteArray kAttitude = QByteArray::fromHex(
    "fd1c00000001011e000006120f00cdcc4c3d000000be666646c06f12833a6f1203bb0000003f7338");

// Sends one datagram to `address`:`port` from inside the test's namespace.
void sendDatagram(
    const char *address, quint16 port, const QByteArray &bytes, bool broadcast = false)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    // The kernel refuses to send to a broadcast address unless the socket has SO_BROADCAST set.
    const int on = 1;
    if (broadcast)
        ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &to.sin_addr);
    const ssize_t sent = ::sendto(fd, bytes.constData(), std::size_t(bytes.size()), 0,
        reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(fd);
    // Compared only after the socket is closed, since a failing QCOMPARE returns at once and would
    // leak it.
    QCOMPARE(sent, ssize_t(bytes.size()));
}

// Every input of every batch the spy has seen.
QVector<NavInput> inputsOf(const QSignalSpy &spy)
{
    // The tests count inputs, not signals: one signal may carry several, and how they are grouped
    // depends on how the bytes arrive.
    QVector<NavInput> all;
    for (const QList<QVariant> &args : spy)
        all += args.at(0).value<QVector<NavInput>>();
    return all;
}

// Does not wait by itself. It counts the signals so far that carried `up` and returns at once;
// QTRY_VERIFY calls it again and again while events are handled. With count 2 it turns true at the
// second such signal.
bool waitForLink(const QSignalSpy &spy, bool up, int count = 1)
{
    int seen = 0;
    for (const QList<QVariant> &args : spy)
        seen += args.at(0).toBool() == up;
    return seen >= count;
}

} // namespace

class tst_NavReceiver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nmeaUdp();
    void nmeaUdpBroadcast();
    void mavlinkUdp();
    void nmeaTcpReconnects();
    void nmeaSerial();
};

// QSKIP in initTestCase() skips all the test functions, not just this one.
void tst_NavReceiver::initTestCase()
{
    // Datagrams and broadcasts go nowhere but the private namespace.
    if (!qEnvironmentVariableIsSet("VV_NETNS"))
        QSKIP("runs only inside scripts/netns-run");
}

void tst_NavReceiver::nmeaUdp()
{
    NavReceiver receiver(*NavSourceAddress::parse(QStringLiteral("nmea-udp:10110")));
    QSignalSpy inputs(&receiver, &NavReceiver::inputsReceived);
    QSignalSpy link(&receiver, &NavReceiver::linkChanged);
    receiver.start();
    // A datagram sent before the receiver has bound its port is lost, even though sendto() reports
    // success. So nothing is sent until the link is up.
    QTRY_VERIFY(waitForLink(link, true));

    // Together with the time after arrival this brackets utcMs, the moment of reception, which is
    // unrelated to the time 123519 inside the sentences.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    QByteArray badChecksum = kHdt;
    // The body stays intact, so only the checksum can be the reason for the refusal.
    badChecksum.replace("*03", "*04");
    sendDatagram("127.0.0.1", 10110, kGga + "\r\n");
    sendDatagram("127.0.0.1", 10110, badChecksum + "\r\n");
    // Two sentences in one datagram, the last without its line end.
    sendDatagram("127.0.0.1", 10110, kRmc + "\r\n" + kHdt);
    sendDatagram("127.0.0.1", 10110, "$GPGGA,garbage*00\r\n");
    QTRY_COMPARE(inputsOf(inputs).size(), 3);
    // The two refused are the sentence with the wrong checksum and the garbage one. The refused
    // sentences must not disturb the order of the three good ones.
    QTRY_COMPARE(receiver.refusedCount(), uint64_t(2));
    QCOMPARE(receiver.acceptedCount(), uint64_t(3));

    const QVector<NavInput> got = inputsOf(inputs);
    // The payload is the bare sentence: the line end that was sent with it is not part of it.
    QCOMPARE(got[0].line.payload, kGga);
    QCOMPARE(got[1].line.payload, kRmc);
    QCOMPARE(got[2].line.payload, kHdt);
    for (const NavInput &in : got) {
        QCOMPARE(in.line.source, QStringLiteral("nmea-udp:10110"));
        QCOMPARE(in.line.kind, NavSidecarLine::Kind::Nmea);
        QVERIFY(in.line.utcMs >= before && in.line.utcMs <= QDateTime::currentMSecsSinceEpoch());
    }
    QVERIFY(got[0].reading.position);
    QCOMPARE(got[0].reading.position->latitude, 48 + 7.038 / 60);
    QVERIFY(got[1].reading.speed && got[1].reading.course);
    QCOMPARE(*got[2].reading.heading, 274.07);
    receiver.stop();
}

void tst_NavReceiver::nmeaUdpBroadcast()
{
    NavReceiver receiver(*NavSourceAddress::parse(QStringLiteral("nmea-udp:10111")));
    QSignalSpy inputs(&receiver, &NavReceiver::inputsReceived);
    QSignalSpy link(&receiver, &NavReceiver::linkChanged);
    receiver.start();
    QTRY_VERIFY(waitForLink(link, true));
    sendDatagram("255.255.255.255", 10111, kHdt + "\r\n", true);
    sendDatagram("10.77.0.255", 10111, kGga + "\r\n", true);
    QTRY_COMPARE(inputsOf(inputs).size(), 2);
    receiver.stop();
}

void tst_NavReceiver::mavlinkUdp()
{
    NavReceiver receiver(*NavSourceAddress::parse(QStringLiteral("mavlink-udp:14550")));
    QSignalSpy inputs(&receiver, &NavReceiver::inputsReceived);
    QSignalSpy link(&receiver, &NavReceiver::linkChanged);
    receiver.start();
    QTRY_VERIFY(waitForLink(link, true));

    QByteArray corrupt = kGlobalPosition;
    // Flips a single bit and leaves the length alone, so the frame is complete but wrong.
    corrupt[20] = char(corrupt[20] ^ 0x01); // the checksum no longer matches
    sendDatagram("127.0.0.1", 14550, kGlobalPosition);
    sendDatagram("127.0.0.1", 14550, corrupt);
    // Garbage before a good frame costs nothing; a frame cut short is refused.
    sendDatagram("127.0.0.1", 14550, QByteArray("\x01\x02junk", 6) + kAttitude);
    sendDatagram("127.0.0.1", 14550, kAttitude.left(20));
    QTRY_COMPARE(inputsOf(inputs).size(), 2);
    QTRY_COMPARE(receiver.refusedCount(), uint64_t(2));

    const QVector<NavInput> got = inputsOf(inputs);
    QCOMPARE(got[0].line.kind, NavSidecarLine::Kind::Mavlink);
    QCOMPARE(got[0].line.source, QStringLiteral("mavlink-udp:14550"));
    QCOMPARE(got[0].line.payload, kGlobalPosition);
    QCOMPARE(got[1].line.payload, kAttitude);
    QVERIFY(got[0].reading.position);
    QCOMPARE(got[0].reading.position->latitude, -33.8020567);
    QVERIFY(std::abs(*got[0].reading.heading - 274.07) < 1e-9);
    QVERIFY(got[1].reading.attitude);
    // -0.125 rad is about -7.162°. The number is exact as a float, which allows the tight
    // tolerance.
    QVERIFY(std::abs(got[1].reading.attitude->pitch - (-0.125 * 180 / M_PI)) < 1e-9);
    receiver.stop();
}

void tst_NavReceiver::nmeaTcpReconnects()
{
    QTcpServer server;
    // No port is given, so the system picks a free one, and the address below is built from it.
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    NavReceiver receiver(
        *NavSourceAddress::parse(QStringLiteral("nmea-tcp:127.0.0.1:%1").arg(port)));
    QSignalSpy inputs(&receiver, &NavReceiver::inputsReceived);
    QSignalSpy link(&receiver, &NavReceiver::linkChanged);
    receiver.start();

    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *client = server.nextPendingConnection();
    // A sentence cut across two writes is joined again.
    client->write(kGga.left(30));
    client->flush();
    // The first part must have left the socket's buffer before the second is written, or both
    // could go out as one write and nothing would be joined.
    QTRY_VERIFY(client->bytesToWrite() == 0);
    client->write(kGga.mid(30) + "\r\n" + kHdt + "\r\n");
    QTRY_COMPARE(inputsOf(inputs).size(), 2);
    QCOMPARE(inputsOf(inputs).at(0).line.payload, kGga);

    // The server goes away: the connection drops and the next attempt is refused.
    client->close();
    server.close();
    // Two reports of a lost link are awaited, one for the drop and one for the refused attempt.
    // Only then does the server listen again, so the receiver has been through a failed attempt.
    QTRY_VERIFY(waitForLink(link, false, 2));
    // The same port as before, since the receiver keeps the address it was built with.
    QVERIFY(server.listen(QHostAddress::LocalHost, port));
    // start() is not called again: the receiver has to come back by itself within these 10 s.
    QVERIFY(server.waitForNewConnection(10000));
    client = server.nextPendingConnection();
    client->write(kRmc + "\r\n");
    QTRY_COMPARE(inputsOf(inputs).size(), 3);
    QCOMPARE(inputsOf(inputs).at(2).line.payload, kRmc);
    QCOMPARE(inputsOf(inputs).at(2).line.source, QStringLiteral("nmea-tcp:127.0.0.1:%1").arg(port));
    // Only connections that came about count; the refused attempt in between does not.
    QCOMPARE(receiver.openCount(), uint64_t(2));
    QVERIFY(waitForLink(link, true, 2));
    receiver.stop();
}

void tst_NavReceiver::nmeaSerial()
{
    int master = -1, slave = -1;
    char name[128] = {};
    // openpty() fills in the path of the slave side, which the receiver opens by name. The test
    // writes to the master as the instrument would.
    QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
    // The far end of a serial line: raw bytes, no echo, no line editing.
    termios raw {};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    const QString address = QStringLiteral("nmea-serial:%1:4800").arg(QString::fromLatin1(name));
    NavReceiver receiver(*NavSourceAddress::parse(address));
    QSignalSpy inputs(&receiver, &NavReceiver::inputsReceived);
    QSignalSpy link(&receiver, &NavReceiver::linkChanged);
    receiver.start();
    QTRY_VERIFY(waitForLink(link, true));

    // The first write begins with noise directly before the '$' and ends ten bytes into the GGA.
    // The HDT must still be found, and the GGA joined with the rest from the second write.
    const QByteArray bytes = "noise" + kHdt + "\r\n" + kGga.left(10);
    QCOMPARE(::write(master, bytes.constData(), std::size_t(bytes.size())), ssize_t(bytes.size()));
    const QByteArray rest = kGga.mid(10) + "\r\n";
    QCOMPARE(::write(master, rest.constData(), std::size_t(rest.size())), ssize_t(rest.size()));
    QTRY_COMPARE(inputsOf(inputs).size(), 2);
    QCOMPARE(inputsOf(inputs).at(0).line.payload, kHdt);
    QCOMPARE(inputsOf(inputs).at(1).line.payload, kGga);
    QCOMPARE(inputsOf(inputs).at(1).line.source, address);
    // The receiver is stopped before the terminal is closed, so it does not see the line go away
    // under it.
    receiver.stop();
    ::close(slave);
    ::close(master);
}

QTEST_GUILESS_MAIN(tst_NavReceiver)
#include "tst_NavReceiver.moc"
