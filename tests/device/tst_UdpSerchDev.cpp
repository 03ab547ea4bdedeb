/*
 * Runs UdpSerchDev against sockets that play the sonar, and checks where requests go and which
 * answers come back as sigDeviceData. f_bindHostIps opens a socket for each usable host address,
 * f_sendSearching sends the request from them, and the loop begun by start collects the answers.
 * The signal carries the datagram, the sonar's address and the host address it came in on. The
 * sonar side answers to the port a request came from, since the test does not know the search
 * sockets' ports.
 */
#include "device/UdpSerchDev.h"

#include <QElapsedTimer>
#include "common/QueuedSignalSpy.h"
#include <QTest>
#include <QUdpSocket>

// Runs in a private network namespace: d0 10.77.0.1, d1 10.77.0.2. A test
// socket on 10.77.0.2:9001 plays the sonar's discovery service.
namespace {
const QString kHost = QStringLiteral("10.77.0.1");
const QString kSonar = QStringLiteral("10.77.0.2");

// Builds a zero-filled record with its marker in byte 0. The name fills bytes 1 to 6 and is left
// out of short records, where it would not fit. The size must be at least 1.
QByteArray answer(int size, char first = char(0xA0))
{
    QByteArray a(size, '\0');
    a[0] = first;
    if (size > 7)
        a.replace(1, 6, "SIM-01");
    return a;
}
} // namespace

class tst_UdpSerchDev : public QObject
{
    Q_OBJECT
private slots:
    void answerRecognition_data();
    void answerRecognition();
    void searchesOnEveryInterfaceAndDeliversAnswers();
    void targetedSearchGoesToOneSonar();
    void longAnswerIsCut();
    void unbindableAddressIsLeftOut();
    void stopEndsLoopPromptly();
};

void tst_UdpSerchDev::answerRecognition_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("record marker") << answer(896) << true;
    QTest::newRow("40 bytes with marker") << answer(40) << true;
    // The marker alone is enough, so the length of a record is not checked.
    QTest::newRow("one byte marker") << QByteArray(1, char(0xA0)) << true;
    // A second accepted form: a zero byte followed by VT. All three bytes are needed, as the next
    // row shows.
    QTest::newRow("0 V T") << QByteArray("\0VT", 3) << true;
    QTest::newRow("0 V only") << QByteArray("\0V", 2) << false;
    // A broadcast can come back to the computer that sent it, and must not be listed as a sonar.
    QTest::newRow("own request echoed") << UdpSerchDev::searchRequest() << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("other") << QByteArray("\x01VT", 3) << false;
}

void tst_UdpSerchDev::answerRecognition()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    QCOMPARE(UdpSerchDev::isSearchAnswer(reinterpret_cast<const uint8_t *>(datagram.constData()),
                                         std::size_t(datagram.size())),
             accepted);
}

void tst_UdpSerchDev::searchesOnEveryInterfaceAndDeliversAnswers()
{
    QUdpSocket sonar;
    // Bound to all addresses so that the requests from both the network interface and loopback
    // arrive here.
    QVERIFY(sonar.bind(QHostAddress(QHostAddress::AnyIPv4), UdpSerchDev::kSearchPort));
    UdpSerchDev search;
    QueuedSignalSpy answers(&search, &UdpSerchDev::sigDeviceData);
    search.start();
    search.f_bindHostIps({kHost, QStringLiteral("127.0.0.1")});
    QCOMPARE(search.interfaceSocketCount(), 2);
    search.f_sendSearching(false, QString());

    // One request per interface reaches the sonar; it answers each sender.
    QList<QHostAddress> senders;
    QElapsedTimer t;
    t.start();
    // The time limit turns a lost request into a failed count below instead of an endless wait.
    while (senders.size() < 2 && t.elapsed() < 2000) {
        if (!sonar.waitForReadyRead(100))
            continue;
        while (sonar.hasPendingDatagrams()) {
            QHostAddress from;
            quint16 port;
            QByteArray request(int(sonar.pendingDatagramSize()), '\0');
            sonar.readDatagram(request.data(), request.size(), &from, &port);
            QCOMPARE(request, UdpSerchDev::searchRequest());
            senders << from;
            sonar.writeDatagram(from == QHostAddress(kHost) ? answer(40) : QByteArray("garbage"), from, port);
        }
    }
    QCOMPARE(senders.size(), 2);
    QTRY_COMPARE(answers.count(), 1); // the garbage answer is dropped
    QCOMPARE(answers.at(0).at(0).toByteArray(), answer(40));
    QCOMPARE(answers.at(0).at(2).toString(), kHost);
    search.stop();
}

void tst_UdpSerchDev::targetedSearchGoesToOneSonar()
{
    QUdpSocket sonar;
    QVERIFY(sonar.bind(QHostAddress(kSonar), UdpSerchDev::kSearchPort));
    // Listens on the same port at another address, where a request sent more widely than to the
    // one sonar could show up.
    QUdpSocket elsewhere;
    QVERIFY(elsewhere.bind(QHostAddress(QStringLiteral("127.0.0.1")), UdpSerchDev::kSearchPort,
                           QUdpSocket::ShareAddress));
    UdpSerchDev search;
    QueuedSignalSpy answers(&search, &UdpSerchDev::sigDeviceData);
    search.start();
    search.f_bindHostIps({kHost});
    search.f_sendSearching(true, kSonar);
    QVERIFY(sonar.waitForReadyRead(2000));
    QHostAddress from;
    quint16 port;
    QByteArray request(64, '\0');
    // The buffer is cut to the length received, so extra bytes in a request would fail the
    // comparison.
    request.truncate(sonar.readDatagram(request.data(), request.size(), &from, &port));
    QCOMPARE(request, UdpSerchDev::searchRequest());
    sonar.writeDatagram(answer(896), from, port);
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(1).toString(), kSonar);
    // Checked after the answer is in, when a stray request has had time to arrive.
    QVERIFY(!elsewhere.hasPendingDatagrams());
}

void tst_UdpSerchDev::longAnswerIsCut()
{
    QUdpSocket sonar;
    QVERIFY(sonar.bind(QHostAddress(kSonar), 0));
    UdpSerchDev search;
    QueuedSignalSpy answers(&search, &UdpSerchDev::sigDeviceData);
    search.start();
    search.f_bindHostIps({kHost});
    // Find the interface socket's port through a request to our sonar.
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress(kSonar), UdpSerchDev::kSearchPort));
    search.f_sendSearching(true, kSonar);
    QVERIFY(listener.waitForReadyRead(2000));
    QHostAddress from;
    quint16 port;
    QByteArray request(64, '\0');
    listener.readDatagram(request.data(), request.size(), &from, &port);
    // An oversized answer is shortened to 1024 bytes and still delivered, not dropped. The
    // 896-byte record used in the other tests fits whole.
    listener.writeDatagram(answer(3000), from, port);
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toByteArray().size(), 1024);
}

void tst_UdpSerchDev::unbindableAddressIsLeftOut()
{
    UdpSerchDev search;
    // The first address is well formed but not one of this machine's, the second is no address at
    // all. kHost stands between them in the list, so the count of 1 shows that a failure neither
    // stops the binding nor leaves a dead socket behind.
    QTest::ignoreMessage(QtDebugMsg, "绑定失败： \"192.0.2.1\"");
    QTest::ignoreMessage(QtDebugMsg, "绑定失败： \"no address\"");
    search.f_bindHostIps({QStringLiteral("192.0.2.1"), kHost, QStringLiteral("no address")});
    QCOMPARE(search.interfaceSocketCount(), 1);
}

void tst_UdpSerchDev::stopEndsLoopPromptly()
{
    UdpSerchDev search;
    search.f_bindHostIps({kHost});
    search.start();
    // Gives the thread time to get into its loop, so that stop has to interrupt a running search.
    QTest::qWait(60);
    QElapsedTimer t;
    t.start();
    search.stop();
    QVERIFY2(t.elapsed() < 250, qPrintable(QString::number(t.elapsed())));
    QCOMPARE(search.interfaceSocketCount(), 0); // a stopped search keeps no sockets
}

QTEST_GUILESS_MAIN(tst_UdpSerchDev)
#include "tst_UdpSerchDev.moc"
