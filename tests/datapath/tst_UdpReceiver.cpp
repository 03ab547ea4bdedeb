/*
 * Drives the UDP receiving path with real loopback sockets. A datagram sent by a TestSocket is
 * read by a UdpReceiver in the background, checked for size, pushed into a PacketRing and counted
 * in LinkHealth, and the test then reads the ring and the counters. DataReceiverHost is tested one
 * level up, for replacing its receiver, falling back to any address and holding live data, while
 * KernelDropReader works on a bare socket. A test must wait for the reported port before it sends,
 * because the receiver chooses the port itself.
 */
#include "datapath/DataReceiverHost.h"
#include "datapath/KernelDropReader.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "sdk/packageInfo.h"

#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using KtForwardSDK::kPacketSlotSize;

namespace {

// A plain UDP socket on loopback, bound to the given port (0: any).
class TestSocket
{
public:
    // A failed bind does not stop construction: callers that need a certain port must check
    // bound().
    explicit TestSocket(uint16_t port = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    }
    // Closing the socket also frees its port, so a test that needs the port taken must keep the
    // object alive.
    ~TestSocket() { ::close(m_fd); }
    bool bound() const { return m_bound; }
    // True means the kernel took the whole datagram, not that a receiver got it. Tests must check
    // arrival at the other end.
    bool sendTo(uint16_t port, const std::vector<uint8_t> &bytes) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        return ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&a),
                        sizeof a)
            == ssize_t(bytes.size());
    }

private:
    int m_fd = -1;
    bool m_bound = false;
};

} // namespace

class tst_UdpReceiver : public QObject
{
    Q_OBJECT
private slots:
    void bindsNextPortWhenTaken();
    void datagramsBySize_data();
    void datagramsBySize();
    void stopReturnsPromptly();
    void unusableAddressEndsRun();
    void unbindableHostAddressFallsBackToAnyAddress();
    void kernelDropsAreCounted();
    void heldDatagramsNeverReachTheRing_data();
    void heldDatagramsNeverReachTheRing();

private:
    // Starts a receiver on loopback and waits for the port it reports.
    uint16_t startAndWaitForPort(UdpReceiver &receiver);
};

// Returns 0 when no port is reported within two seconds, so callers compare the result with 0 or
// with the port they expect.
uint16_t tst_UdpReceiver::startAndWaitForPort(UdpReceiver &receiver)
{
    QStringList ports;
    // Connected before start() so that the report cannot be missed. The queued call runs on the
    // test's own thread while qWaitFor processes events.
    connect(&receiver, &UdpReceiver::sig_rSonarDataPort, this,
            [&ports](const QString &port) { ports << port; }, Qt::QueuedConnection);
    receiver.start();
    if (!QTest::qWaitFor([&] { return !ports.isEmpty(); }, 2000))
        return 0;
    return ports.first().toUShort();
}

void tst_UdpReceiver::bindsNextPortWhenTaken()
{
    PacketRing ring(uint16_t(kPacketSlotSize), 16);
    // Lives to the end of the test, so 5008 stays taken for both receivers and each must settle on
    // 5009.
    TestSocket holder(UdpReceiver::kFirstPort);
    QVERIFY2(holder.bound(), "port 5008 must be free for this test (run it in a private namespace)");

    UdpReceiver receiver(ring, QStringLiteral("127.0.0.1"));
    QCOMPARE(startAndWaitForPort(receiver), uint16_t(UdpReceiver::kFirstPort + 1));
    // Without this stop the first receiver would still hold 5009 and the second could not get it.
    receiver.stop();

    // The port is released with the run: a new receiver gets the same one back.
    UdpReceiver again(ring, QStringLiteral("127.0.0.1"));
    QCOMPARE(startAndWaitForPort(again), uint16_t(UdpReceiver::kFirstPort + 1));
}

void tst_UdpReceiver::datagramsBySize_data()
{
    // Accepted sizes run from 256 bytes, a bare header, to one full slot, both included. The rows
    // test both sides of each limit.
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("pushed");
    QTest::addColumn<int>("refusedShort");
    QTest::addColumn<int>("refusedOversize");
    // Shorter than a header: the missing header bytes would read as zero.
    QTest::newRow("one byte") << 1 << false << 1 << 0;
    QTest::newRow("200 bytes") << 200 << false << 1 << 0;
    QTest::newRow("one byte short of a header") << 255 << false << 1 << 0;
    QTest::newRow("a bare header, zero-filled") << 256 << true << 0 << 0;
    QTest::newRow("300 bytes, zero-filled") << 300 << true << 0 << 0;
    QTest::newRow("exactly one slot") << int(kPacketSlotSize) << true << 0 << 0;
    // One byte over a slot is refused as a whole, not cut down to fit.
    QTest::newRow("one byte too long") << int(kPacketSlotSize) + 1 << false << 0 << 1;
    QTest::newRow("6000 bytes") << 6000 << false << 0 << 1;
}

void tst_UdpReceiver::datagramsBySize()
{
    QFETCH(int, size);
    QFETCH(bool, pushed);
    QFETCH(int, refusedShort);
    QFETCH(int, refusedOversize);
    PacketRing ring(uint16_t(kPacketSlotSize), 16);
    LinkHealth health;
    UdpReceiver receiver(ring, QStringLiteral("127.0.0.1"));
    // Set before the receiver starts, so that the very first datagram is counted.
    receiver.setLinkHealth(&health);
    const uint16_t port = startAndWaitForPort(receiver);
    QVERIFY(port != 0);

    TestSocket sender;
    // A full slot of other bytes first: the next slot must not inherit them.
    QVERIFY(sender.sendTo(port, std::vector<uint8_t>(kPacketSlotSize, 0xCD)));
    QVERIFY(sender.sendTo(port, std::vector<uint8_t>(std::size_t(size), 0xAB)));
    // A marker after the datagram under test shows when everything has arrived.
    std::vector<uint8_t> marker(KtForwardSDK::kPacketHeaderSize, 0);
    // The first byte tells the marker from the 0xCD and 0xAB packets; the rest of its header stays
    // zero.
    marker[0] = 0x77;
    QVERIFY(sender.sendTo(port, marker));

    std::vector<uint8_t> slot(kPacketSlotSize);
    // The filler and the marker arrive in each row, and the datagram under test makes a third
    // packet only if its size is accepted.
    QTRY_COMPARE(ring.unreadCount(), pushed ? 3 : 2);
    QVERIFY(ring.takePacket(slot.data()));
    QCOMPARE(slot, std::vector<uint8_t>(kPacketSlotSize, 0xCD));
    if (pushed) {
        QVERIFY(ring.takePacket(slot.data()));
        // A datagram of 300 bytes must come out as 300 bytes of 0xAB followed by zeros to the end
        // of the slot, with none of the earlier 0xCD.
        std::vector<uint8_t> expected(kPacketSlotSize, 0);
        std::fill(expected.begin(), expected.begin() + size, 0xAB);
        QCOMPARE(slot, expected);
    }
    QVERIFY(ring.takePacket(slot.data()));
    QCOMPARE(slot[0], uint8_t(0x77));
    // A zero here shows that the marker's own bytes were stored over whatever came before.
    QCOMPARE(slot[3], uint8_t(0));
    // Refused datagrams count as well, so the total is three in each row.
    QCOMPARE(health.value(LinkHealth::Datagrams), uint64_t(3));
    // A refused datagram adds its full length too: the 6000-byte row adds 6000, not the size of a
    // slot.
    QCOMPARE(health.value(LinkHealth::Bytes),
        uint64_t(kPacketSlotSize + std::size_t(size) + KtForwardSDK::kPacketHeaderSize));
    QCOMPARE(health.value(LinkHealth::RefusedShort), uint64_t(refusedShort));
    QCOMPARE(health.value(LinkHealth::RefusedOversize), uint64_t(refusedOversize));
    QCOMPARE(health.value(LinkHealth::KernelDrops), uint64_t(0));
}

void tst_UdpReceiver::stopReturnsPromptly()
{
    PacketRing ring(uint16_t(kPacketSlotSize), 16);
    UdpReceiver receiver(ring, QStringLiteral("127.0.0.1"));
    QElapsedTimer timer;
    timer.start();
    receiver.stop(); // idle: nothing to wait for
    QVERIFY(timer.elapsed() < 20);

    QVERIFY(startAndWaitForPort(receiver) != 0);
    // Restarted so that the wait for the port is not charged to stop().
    timer.restart();
    receiver.stop();
    // The receive time-out is 50 ms; allow for a loaded machine.
    QVERIFY2(timer.elapsed() < 250, qPrintable(QString::number(timer.elapsed())));
    // By the time stop() returns, the run must be over, not merely asked to end.
    QVERIFY(!receiver.isRunning());
}

void tst_UdpReceiver::unusableAddressEndsRun()
{
    // No interface carries this address: every bind fails, and the run must end
    // with a log line instead of searching ports forever.
    PacketRing ring(uint16_t(kPacketSlotSize), 16);
    // The first address is well formed but belongs to no interface; the second cannot be parsed at
    // all.
    for (const QString &address : {QStringLiteral("192.0.2.77"), QStringLiteral("not an address")}) {
        UdpReceiver receiver(ring, address);
        QStringList ports;
        connect(&receiver, &UdpReceiver::sig_rSonarDataPort, this,
                [&ports](const QString &port) { ports << port; }, Qt::QueuedConnection);
        // Must be set before start(), which may log at once. It also makes the warning compulsory,
        // since Qt Test fails a test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("端口绑定失败|本地地址无效")));
        receiver.start();
        QElapsedTimer timer;
        timer.start();
        // Processes events for a while, so a port report would reach the list if one had been
        // sent.
        QTest::qWait(100);
        receiver.stop();
        // The limit includes the 100 ms wait above.
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(ports.isEmpty());
    }
}

void tst_UdpReceiver::unbindableHostAddressFallsBackToAnyAddress()
{
    // Connected to a sonar whose host address no interface carries any more:
    // the data must still arrive, on the any-address receiver.
    PacketRing ring(uint16_t(kPacketSlotSize), 16);
    LinkHealth health;
    DataReceiverHost host(ring, &health);
    QStringList ports;
    QStringList fellBack;
    connect(&host, &DataReceiverHost::sig_rSonarDataPort, this,
        [&ports](const QString &port) { ports << port; });
    connect(&host, &DataReceiverHost::sigFellBack, this,
        [&fellBack](const QString &address) { fellBack << address; });

    host.startOn(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(ports.size(), 1);
    QCOMPARE(host.localAddress(), QStringLiteral("127.0.0.1"));

    // Both warnings are announced before startOn(): one for the failed bind and one for the change
    // to all addresses.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("端口绑定失败")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("改为在所有地址接收")));
    host.startOn(QStringLiteral("192.0.2.77"));
    // The signal carries the address that failed, not the one now in use.
    QTRY_COMPARE(fellBack, QStringList { QStringLiteral("192.0.2.77") });
    QCOMPARE(host.localAddress(), DataReceiverHost::kAnyAddress);
    // The second port comes from the receiver that replaced the failed one, and ports.last() below
    // relies on it.
    QTRY_COMPARE(ports.size(), 2);

    TestSocket sender;
    QVERIFY(sender.sendTo(ports.last().toUShort(), std::vector<uint8_t>(kPacketSlotSize, 0x5A)));
    QTRY_COMPARE(ring.unreadCount(), 1);
    // The fallback is reported once and not repeated when data arrives.
    QCOMPARE(fellBack.size(), 1);
}

void tst_UdpReceiver::kernelDropsAreCounted()
{
    // A socket with a buffer far too small for the burst sent to it, read
    // only afterwards: the kernel drops most of the burst.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    QVERIFY(fd >= 0);
    // The burst is 200 * 1000 = 200000 bytes, far more than a buffer of this order can hold.
    const int small = 4096;
    QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    // 100 ms. It ends the draining loop below, which would otherwise block for good on an empty
    // socket.
    const timeval timeout { 0, 100 * 1000 };
    QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout), 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    // The bind asked for port 0, so the system chose one and only getsockname tells which.
    QCOMPARE(::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &length), 0);
    const uint16_t port = ntohs(local.sin_port);

    LinkHealth health;
    KernelDropReader reader(fd, &health);
    TestSocket sender;
    const int burst = 200;
    // Sending succeeds even when the receiver's buffer is full, so the loss shows only on the
    // receiving side.
    for (int i = 0; i < burst; ++i)
        QVERIFY(sender.sendTo(port, std::vector<uint8_t>(1000, uint8_t(i))));
    std::vector<uint8_t> buffer(kPacketSlotSize);
    int received = 0;
    while (reader.receive(buffer.data(), buffer.size()) > 0)
        ++received;
    // Both limits matter: with nothing received or nothing lost, the count below would prove
    // little.
    QVERIFY2(received > 0 && received < burst, qPrintable(QString::number(received)));
    // A datagram reports the drops before it was queued: one more after the
    // burst carries them all.
    QVERIFY(sender.sendTo(port, std::vector<uint8_t>(1000, 0xFF)));
    QCOMPARE(reader.receive(buffer.data(), buffer.size()), ssize_t(1000));
    // If 5 of the 200 were received, for instance, the counter must read 195.
    QCOMPARE(health.value(LinkHealth::KernelDrops), uint64_t(burst - received));
    ::close(fd);
}

void tst_UdpReceiver::heldDatagramsNeverReachTheRing_data()
{
    QTest::addColumn<bool>("replaceWhileHeld");
    QTest::addColumn<bool>("holdBeforeFirstStart");
    QTest::newRow("held on a running receiver") << false << false;
    QTest::newRow("held across a receiver replacement") << true << false;
    QTest::newRow("held before the first receiver starts") << false << true;
}

void tst_UdpReceiver::heldDatagramsNeverReachTheRing()
{
    // A record file plays into the ring while a sonar still sends: nothing of
    // the sonar's may be pushed until the hold ends, and then all of it is.
    QFETCH(bool, replaceWhileHeld);
    QFETCH(bool, holdBeforeFirstStart);
    // The ring has room for all 22 datagrams a row sends, so any held one that slipped through
    // would show in unreadCount().
    PacketRing ring(uint16_t(kPacketSlotSize), 64);
    LinkHealth health;
    DataReceiverHost host(ring, &health);
    QStringList ports;
    connect(&host, &DataReceiverHost::sig_rSonarDataPort, this,
        [&ports](const QString &port) { ports << port; });
    // No receiver exists yet, so the host must remember the hold and apply it to the one it starts
    // next.
    if (holdBeforeFirstStart)
        host.setLiveHeld(true);
    host.startOn(QStringLiteral("127.0.0.1"));
    QTRY_COMPARE(ports.size(), 1);
    TestSocket sender;

    QVERIFY(sender.sendTo(ports.last().toUShort(), std::vector<uint8_t>(kPacketSlotSize, 0x11)));
    // Here the first datagram is waited for before the hold begins, so one packet is in the ring.
    // In the row held from the start, that datagram must not appear at all.
    if (!holdBeforeFirstStart) {
        QTRY_COMPARE(ring.unreadCount(), 1);
        host.setLiveHeld(true);
    }
    QVERIFY(host.liveHeld());
    // Starting again on the same address replaces the receiver and reports a second port. The hold
    // must carry over to the new one.
    if (replaceWhileHeld) {
        host.startOn(QStringLiteral("127.0.0.1"));
        QTRY_COMPARE(ports.size(), 2);
    }
    // 1 when the hold began on a running receiver, 0 when it began before the first start.
    const int before = ring.unreadCount();
    for (int i = 0; i < 20; ++i)
        QVERIFY(
            sender.sendTo(ports.last().toUShort(), std::vector<uint8_t>(kPacketSlotSize, 0x22)));
    // The receive time-out is 50 ms: the receiver has long passed them all.
    QTest::qWait(300);
    QCOMPARE(ring.unreadCount(), before);
    // Held datagrams are left out of the health counters as well as the ring.
    QCOMPARE(health.value(LinkHealth::Datagrams), uint64_t(before));

    host.setLiveHeld(false);
    QVERIFY(sender.sendTo(ports.last().toUShort(), std::vector<uint8_t>(kPacketSlotSize, 0x33)));
    // Exactly one more: the 20 sent during the hold are not delivered late.
    QTRY_COMPARE(ring.unreadCount(), before + 1);
    std::vector<uint8_t> slot(kPacketSlotSize);
    // Takes out what arrived before the hold, so that the next packet must be the one sent after
    // it.
    for (int i = 0; i < before; ++i) {
        QVERIFY(ring.takePacket(slot.data()));
        QCOMPARE(slot[0], uint8_t(0x11));
    }
    QVERIFY(ring.takePacket(slot.data()));
    QCOMPARE(slot, std::vector<uint8_t>(kPacketSlotSize, 0x33));
}

// The queued signals need an application object and its events, but nothing here needs a GUI.
QTEST_GUILESS_MAIN(tst_UdpReceiver)
#include "tst_UdpReceiver.moc"
