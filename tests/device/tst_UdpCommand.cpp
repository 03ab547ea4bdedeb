/*
 * Sends start and stop commands through real UDP sockets and checks what the receivers emit. The
 * first test uses UdpCommandSender, with two receivers on one port. The table test writes raw
 * datagrams to loopback to pin the format: CMD, the code 4, then a flag byte of which 1 alone
 * means start. The last test shows a receiver that cannot get the port.
 */
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

// Runs in a private network namespace: the broadcasts stay inside it.
class tst_UdpCommand : public QObject
{
    Q_OBJECT
private slots:
    void startAndStopReachReceiver();
    void datagramsByContent_data();
    void datagramsByContent();
    void portTakenWithoutSharing();
};

void tst_UdpCommand::startAndStopReachReceiver()
{
    UdpCommandReceiver receiver(UdpCommandSender::kPort);
    QVERIFY(receiver.isListening());
    // A second station on the same computer shares the port.
    UdpCommandReceiver second(UdpCommandSender::kPort);
    QVERIFY(second.isListening());
    QSignalSpy spy(&receiver, &UdpCommandReceiver::commandReceived);
    QSignalSpy spy2(&second, &UdpCommandReceiver::commandReceived);

    UdpCommandSender sender;
    QVERIFY(sender.sendStartStop(true));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(sender.sendStartStop(false));
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // A broadcast goes to every socket that shares the port, so both stations see both commands.
    QTRY_COMPARE(spy2.count(), 2);
}

void tst_UdpCommand::datagramsByContent_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("emitted"); // -1: nothing, else the start flag
    // The lengths are given because a zero byte, as in the stop row, would otherwise end the
    // literal early.
    QTest::newRow("start") << QByteArray("CMD\x04\x01", 5) << 1;
    QTest::newRow("stop") << QByteArray("CMD\x04\x00", 5) << 0;
    QTest::newRow("2 is not start") << QByteArray("CMD\x04\x02", 5) << 0;
    QTest::newRow("trailing bytes ignored") << QByteArray("CMD\x04\x01xyz", 8) << 1;
    QTest::newRow("four bytes") << QByteArray("CMD\x04", 4) << -1;
    QTest::newRow("other code") << QByteArray("CMD\x05\x01", 5) << -1;
    QTest::newRow("other magic") << QByteArray("CMX\x04\x01", 5) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void tst_UdpCommand::datagramsByContent()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, emitted);
    UdpCommandReceiver receiver(UdpCommandSender::kPort);
    QSignalSpy spy(&receiver, &UdpCommandReceiver::commandReceived);
    QUdpSocket peer;
    peer.writeDatagram(datagram, QHostAddress::LocalHost, UdpCommandSender::kPort);
    // A valid marker after the datagram under test shows when both were processed.
    peer.writeDatagram(QByteArray("CMD\x04\x01", 5), QHostAddress::LocalHost, UdpCommandSender::kPort);
    // A refused datagram leaves the marker's signal alone, so the count is 1; an accepted one
    // makes it 2 and comes first. Without the marker, a refused datagram would look the same as
    // one not yet read.
    QTRY_COMPARE(spy.count(), emitted < 0 ? 1 : 2);
    if (emitted >= 0)
        QCOMPARE(spy.at(0).at(0).toBool(), emitted == 1);
}

void tst_UdpCommand::portTakenWithoutSharing()
{
    QUdpSocket holder;
    // Receivers share the port among themselves, but an exclusive holder keeps them out. The
    // expected warning ends in 9003, so it is tied to kPort.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, UdpCommandSender::kPort, QUdpSocket::DontShareAddress));
    QTest::ignoreMessage(QtWarningMsg, "绑定UDP端口失败： 9003");
    UdpCommandReceiver receiver(UdpCommandSender::kPort);
    QVERIFY(!receiver.isListening());
}

QTEST_GUILESS_MAIN(tst_UdpCommand)
#include "tst_UdpCommand.moc"
