/*
 * Runs TcpReceiver on one end of a local socket pair and checks how it sorts what arrives. Five
 * bytes are a command reply and leave through sigTcpRec; longer or shorter data that begins with N
 * and a zero byte is a version answer; the rest raises neither signal. Signals are connected
 * first, then setSocket and start follow. The receive loop has its own thread, so its signals
 * reach the test only once the event loop runs. The last two tests measure how soon stop returns
 * and how much processor time a dead connection costs.
 */
#include "device/TcpReceiver.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include "common/QueuedSignalSpy.h"
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <ctime>

using KtForwardSDK::kInvalidSocket;
using KtForwardSDK::TYPE_SOCKET;

namespace {

// A connected pair of stream sockets: the receiver reads one end, the test
// plays the head on the other.
struct SocketPair {
    // A stream keeps no message boundaries, so two sends in quick succession may be read as one.
    // The tests that send twice therefore wait in between. If the call fails, both descriptors
    // stay at -1.
    SocketPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
    // Closes the receiver's end too. The tests declare the pair before the receiver, so the
    // receiver is destroyed first, while its descriptor is still open.
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    bool send(const QByteArray &bytes) const
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the whole test program. A partial write counts as failure.
        return ::send(fds[1], bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL)
            == bytes.size();
    }
    void closeHeadEnd()
    {
        ::close(fds[1]);
        // Keeps the destructor from closing the same number again, which may by then belong to
        // another descriptor.
        fds[1] = -1;
    }
    TYPE_SOCKET receiverEnd() const { return TYPE_SOCKET(fds[0]); }
    int fds[2] = { -1, -1 };
};

// Sums the processor time of all threads, so the receive thread is included, while time spent
// asleep adds nothing.
double processCpuSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace

class tst_TcpReceiver : public QObject {
    Q_OBJECT
private slots:
    void fiveByteReplyArrivesUnchanged();
    void secondReplyDoesNotOverwriteFirst();
    void versionAnswer_data();
    void versionAnswer();
    void otherRepliesAreLoggedOnly();
    void stopIsPrompt();
    void closedConnectionDoesNotSpin();
};

void tst_TcpReceiver::fiveByteReplyArrivesUnchanged()
{
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    QList<QByteArray> seen;
    // With this as context the lambda runs on the test's thread, later than the emit. It copies
    // exactly five bytes, because the second byte is zero and would end a C string.
    connect(&receiver, &TcpReceiver::sigTcpRec, this,
        [&seen](char *reply) { seen << QByteArray(reply, 5); });
    // Emitted on the receive thread: recorded through a queued connection.
    QueuedSignalSpy versions(&receiver, &TcpReceiver::sigVersionInfo);
    receiver.setSocket(pair.receiverEnd());
    receiver.start();
    QVERIFY(pair.send(QByteArray("\x19\0OK\n", 5)));
    QTRY_COMPARE(seen.size(), 1);
    QCOMPARE(seen[0], QByteArray("\x19\0OK\n", 5));
    // Five bytes that start like a version answer are still a result.
    QVERIFY(pair.send(QByteArray("N\0V1\0", 5)));
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen[1], QByteArray("N\0V1\0", 5));
    QCOMPARE(versions.count(), 0);
}

void tst_TcpReceiver::secondReplyDoesNotOverwriteFirst()
{
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    QList<QByteArray> seen;
    connect(&receiver, &TcpReceiver::sigTcpRec, this,
        [&seen](char *reply) { seen << QByteArray(reply, 5); });
    receiver.setSocket(pair.receiverEnd());
    receiver.start();
    // Both replies are read before the GUI thread gets to the first one.
    QVERIFY(pair.send(QByteArray("\x19\0OK\n", 5)));
    // msleep does not run the event loop, so the first reply is still queued when the second one
    // is read. A buffer shared between the replies would then show the second one twice.
    QThread::msleep(150);
    QVERIFY(pair.send(QByteArray("\x1E\0ERR", 5)));
    QThread::msleep(150);
    QTRY_COMPARE(seen.size(), 2);
    QCOMPARE(seen[0], QByteArray("\x19\0OK\n", 5));
    QCOMPARE(seen[1], QByteArray("\x1E\0ERR", 5));
}

void tst_TcpReceiver::versionAnswer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("version");
    // No row is five bytes long, as that length would make it a command reply. The closing zero is
    // optional and not part of the text. In the UTF-8 row the two characters take three bytes
    // each: 2 + 6 + 1 + 1 = 10.
    QTest::newRow("with NUL") << QByteArray("N\0V1.2\0", 7) << QStringLiteral("V1.2");
    QTest::newRow("without NUL") << QByteArray("N\0V1.2", 6) << QStringLiteral("V1.2");
    QTest::newRow("UTF-8") << QByteArray("N\0版本2\0", 10) << QStringLiteral("版本2");
}

void tst_TcpReceiver::versionAnswer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, version);
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    // Emitted on the receive thread: recorded through a queued connection.
    QueuedSignalSpy versions(&receiver, &TcpReceiver::sigVersionInfo);
    QSignalSpy results(&receiver, &TcpReceiver::sigTcpRec);
    receiver.setSocket(pair.receiverEnd());
    receiver.start();
    // ignoreMessage also demands the message: the test fails if the version answer is not logged
    // as well.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^接收到的其他信息")));
    QVERIFY(pair.send(bytes));
    QVERIFY(versions.wait(2000));
    QCOMPARE(versions.at(0).at(0).toString(), version);
    QCOMPARE(results.count(), 0);
}

void tst_TcpReceiver::otherRepliesAreLoggedOnly()
{
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    // Emitted on the receive thread: recorded through a queued connection.
    QueuedSignalSpy versions(&receiver, &TcpReceiver::sigVersionInfo);
    QSignalSpy results(&receiver, &TcpReceiver::sigTcpRec);
    receiver.setSocket(pair.receiverEnd());
    receiver.start();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^接收到的其他信息 OK")));
    QVERIFY(pair.send(QByteArray("OK\n\0", 4)));
    QThread::msleep(150);
    QVERIFY(pair.send(QByteArray("ab", 2))); // too short even to log
    QThread::msleep(150);
    // Once the thread has ended nothing more can be emitted, and processEvents then delivers what
    // is still queued. Only after both are the zero counts final.
    receiver.stop();
    QCoreApplication::processEvents();
    QCOMPARE(versions.count(), 0);
    QCOMPARE(results.count(), 0);
}

void tst_TcpReceiver::stopIsPrompt()
{
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    // The second round runs without a socket, and it also shows that a stopped receiver can be
    // started again.
    for (TYPE_SOCKET socket : { pair.receiverEnd(), kInvalidSocket }) {
        receiver.setSocket(socket);
        receiver.start();
        QThread::msleep(120);
        QElapsedTimer timer;
        timer.start();
        receiver.stop();
        // The loop waits in 50 ms slices; a loaded machine may add some delay.
        QVERIFY2(timer.elapsed() < 300, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(!receiver.isRunning());
    }
}

void tst_TcpReceiver::closedConnectionDoesNotSpin()
{
    SocketPair pair;
    TcpReceiver receiver(QStringLiteral("127.0.0.1"), 5007);
    receiver.setSocket(pair.receiverEnd());
    // Closed before the start, so the loop meets the end of the stream at once. Such a socket
    // keeps reporting that it is readable, and waiting on it no longer slows a loop down.
    pair.closeHeadEnd();
    const double before = processCpuSeconds();
    receiver.start();
    QThread::msleep(500);
    receiver.stop();
    const double used = processCpuSeconds() - before;
    // Spinning would take the whole 0.5 s of one core.
    QVERIFY2(used < 0.25, qPrintable(QString::number(used)));
}

QTEST_GUILESS_MAIN(tst_TcpReceiver)
#include "tst_TcpReceiver.moc"
