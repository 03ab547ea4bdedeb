#include "EventLoopLatency.h"
#include "core/InformationCenter.h"
#include "sharing/FrameEncoder.h"
#include "sharing/ViewService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

ServeViewEndpoint anyLoopbackPort()
{
    ServeViewEndpoint endpoint;
    endpoint.address = QHostAddress(QHostAddress::LocalHost);
    endpoint.port = 0;
    return endpoint;
}

// A picture like the fan's speckle: noise that JPEG cannot squeeze much, so
// that a stalled reader's connection fills within a few dozen frames.
QImage noisyFrame(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

int openFileDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System | QDir::AllEntries)
                   .size());
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Anonymous memory of this process (the heap, the sockets' buffers in Qt).
qint64 anonymousKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// A plain socket to the service from the given loopback address, with a
// small receive buffer (so that a client that does not read stalls soon).
int plainSocket(quint16 port, const char *from = "127.0.0.1", int receiveBuffer = 4096)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// A client's WebSocket frame (masked, as a client's must be), payload under 126 bytes.
QByteArray clientFrame(int opcode, const QByteArray &payload)
{
    QByteArray frame;
    frame += char(0x80 | opcode);
    frame += char(0x80 | payload.size());
    const char mask[4] = { 0x11, 0x22, 0x33, 0x44 };
    frame.append(mask, 4);
    for (qsizetype i = 0; i < payload.size(); ++i)
        frame += char(payload[i] ^ mask[i % 4]);
    return frame;
}

// A watcher on a thread of its own with a plain socket: it takes at most
// bytesPerTick every 50 ms (a slow link; 0: it never reads after the
// handshake), answers the pings it reads, and may send something of its own.
class PacedWatcher {
public:
    enum Sends { Nothing, UnsolicitedPongs, PingFlood };
    std::atomic<int> frames { 0 };
    std::atomic<bool> upgraded { false };

    PacedWatcher(quint16 port, int bytesPerTick, int sends)
        : m_thread([=] { run(port, bytesPerTick, sends); })
    {
    }
    ~PacedWatcher()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void run(quint16 port, int bytesPerTick, int sends)
    {
        const int fd = plainSocket(port, "127.0.0.1", 8192);
        if (fd < 0)
            return;
        sendAll(fd,
            "GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
            "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
            "Sec-WebSocket-Version: 13\r\n\r\n");
        // The handshake's answer, a byte at a time so that nothing after it is taken.
        std::string head;
        while (!m_stop && head.find("\r\n\r\n") == std::string::npos) {
            pollfd p { fd, POLLIN, 0 };
            char c = 0;
            if (::poll(&p, 1, 100) > 0 && ::recv(fd, &c, 1, 0) == 1)
                head += c;
        }
        upgraded = head.rfind("HTTP/1.1 101", 0) == 0;
        QByteArray buffer;
        const QByteArray ping = clientFrame(0x9, QByteArray(125, 'p'));
        while (!m_stop) {
            if (sends == UnsolicitedPongs)
                sendAll(fd, clientFrame(0xA, "nobody asked"));
            // Each ping is owed a pong of the same size.
            for (int i = 0; sends == PingFlood && i < 1000; ++i)
                ::send(fd, ping.constData(), size_t(ping.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (bytesPerTick > 0) {
                QByteArray chunk(bytesPerTick, Qt::Uninitialized);
                const ssize_t n = ::recv(fd, chunk.data(), size_t(chunk.size()), MSG_DONTWAIT);
                if (n == 0)
                    break;
                if (n > 0)
                    buffer.append(chunk.constData(), n);
                takeFrames(fd, buffer);
            }
            // The pace of the link.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(fd);
    }
    void takeFrames(int fd, QByteArray &buffer)
    {
        for (;;) {
            if (buffer.size() < 2)
                return;
            const int opcode = uchar(buffer[0]) & 0x0f;
            qint64 length = uchar(buffer[1]) & 0x7f;
            qsizetype at = 2;
            if (length == 126) {
                if (buffer.size() < 4)
                    return;
                length = (uchar(buffer[2]) << 8) | uchar(buffer[3]);
                at = 4;
            } else if (length == 127) {
                if (buffer.size() < 10)
                    return;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | uchar(buffer[i]);
                at = 10;
            }
            if (buffer.size() < at + length)
                return;
            if (opcode == 0x2)
                ++frames;
            else if (opcode == 0x9)
                sendAll(fd, clientFrame(0xA, buffer.mid(at, length)));
            buffer.remove(0, at + length);
        }
    }

    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray type;
};

// One request on a connection of its own, read to the end of the answer.
// (Qt's network access manager would bring a thread of its own into the
// ThreadSanitizer build, whose library code the sanitizer cannot see.)
Reply get(const QUrl &url, const QByteArray &verb = "GET", QByteArray host = {})
{
    if (host.isEmpty())
        host = "127.0.0.1:" + QByteArray::number(url.port());
    Reply result;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(url.port()));
    if (!socket.waitForConnected(3000))
        return result;
    socket.write(verb + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority)
        + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    qsizetype headEnd = -1;
    qsizetype length = -1;
    while (clock.elapsed() < 5000) {
        if (headEnd < 0 && (headEnd = answer.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray &line : answer.left(headEnd).split('\n')) {
                const QByteArray lower = line.trimmed().toLower();
                if (lower.startsWith("content-length:"))
                    length = lower.mid(15).trimmed().toLongLong();
                if (lower.startsWith("content-type:"))
                    result.type = line.trimmed().mid(13).trimmed();
            }
        }
        if (headEnd >= 0 && length >= 0 && answer.size() >= headEnd + 4 + length)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState && !socket.bytesAvailable())
            break;
        socket.waitForReadyRead(20);
        QCoreApplication::processEvents();
        answer += socket.readAll();
    }
    result.status = answer.mid(9, 3).toInt();
    if (headEnd >= 0)
        result.body = answer.mid(headEnd + 4, length >= 0 ? length : -1);
    return result;
}

// A browser that counts what it gets.
struct Watcher {
    QWebSocket socket;
    int frames = 0;
    int statusMessages = 0;
    QJsonObject lastStatus;
    QByteArray lastFrame;

    Watcher()
    {
        QObject::connect(
            &socket, &QWebSocket::binaryMessageReceived, &socket, [this](const QByteArray &m) {
                ++frames;
                lastFrame = m;
            });
        QObject::connect(
            &socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &m) {
                ++statusMessages;
                lastStatus = QJsonDocument::fromJson(m.toUtf8()).object();
            });
    }
    bool open(const QUrl &url)
    {
        QSignalSpy connected(&socket, &QWebSocket::connected);
        socket.open(url);
        return connected.wait(5000);
    }
};

// A client that asks for the WebSocket and then never reads: its kernel
// buffers fill and the service's writes to it back up.
std::unique_ptr<QTcpSocket> stalledWatcher(quint16 port, const QByteArray &path = "/live")
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(1);
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(3000))
        return nullptr;
    socket->write("GET " + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
          "Sec-WebSocket-Version: 13\r\n\r\n");
    socket->flush();
    return socket;
}

// What the service sends within waitMs of a WebSocket upgrade, or its
// status line only.
QByteArray upgradeAnswer(quint16 port, const QByteArray &path, int waitMs = 0,
    const QByteArray &extraHeader = {}, const QByteArray &host = "127.0.0.1")
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return "no connection";
    socket.write("GET " + path + " HTTP/1.1\r\nHost: " + host
        + "\r\nUpgrade: websocket\r\n"
          "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        + extraHeader + "Sec-WebSocket-Version: 13\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while ((!answer.contains("\r\n") || clock.elapsed() < waitMs) && clock.elapsed() < 5000) {
        socket.waitForReadyRead(20);
        QCoreApplication::processEvents();
        answer += socket.readAll();
    }
    return waitMs > 0 ? answer : answer.left(answer.indexOf("\r\n"));
}

} // namespace

class tst_ViewService : public QObject {
    Q_OBJECT
private slots:
    void pageStatusAndSnapshot();
    void statusFollowsPlayback();
    void answers_data();
    void answers();
    void watchersGetEveryFrameWhileOneStalls();
    void vanishedWatcherIsDropped();
    void boundOnWatchers();
    void webSocketNeedsPathAndToken_data();
    void webSocketNeedsPathAndToken();
    void badRequestsLeaveNothingBehind();
    void nothingIsEncodedWithoutWatchers();
    void encoderCountsEveryFrame();
    void watchersAreJudgedByWhatTheyTake_data();
    void watchersAreJudgedByWhatTheyTake();
    void pipelinedRequestsHoldOneAnswerEach();
    void pipelinedRequestsAreAnsweredInTurn();
    void slowAndCrowdingClientsLeavePlaces();
    void httpManners_data();
    void httpManners();
    void tokenWithPlus_data();
    void tokenWithPlus();

private:
    std::unique_ptr<ViewService> startService(const QByteArray &token = {},
        ViewWatchers::Limits limits = {}, InformationCenter *hub = nullptr,
        GuardedTcpServer::Limits http = {});
    QUrl url(const ViewService &service, const QString &pathAndQuery, bool webSocket = false) const;
};

std::unique_ptr<ViewService> tst_ViewService::startService(const QByteArray &token,
    ViewWatchers::Limits limits, InformationCenter *hub, GuardedTcpServer::Limits http)
{
    ViewService::Settings settings;
    settings.endpoint = anyLoopbackPort();
    settings.token = token;
    settings.limits = limits;
    settings.http = http;
    auto service = std::make_unique<ViewService>(settings, hub);
    QString error;
    if (!service->start(&error)) {
        qWarning() << error;
        return nullptr;
    }
    return service;
}

QUrl tst_ViewService::url(
    const ViewService &service, const QString &pathAndQuery, bool webSocket) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                    .arg(webSocket ? "ws" : "http")
                    .arg(service.port())
                    .arg(pathAndQuery));
}

void tst_ViewService::pageStatusAndSnapshot()
{
    InformationCenter hub;
    hub.setDeviceName(QStringLiteral("VTSIM-T"));
    hub.setMaxDist(45.0f);
    auto service = startService({}, {}, &hub);
    QVERIFY(service);
    QVERIFY(service->url().startsWith(QStringLiteral("http://127.0.0.1:")));

    const Reply page = get(url(*service, "/"));
    QCOMPARE(page.status, 200);
    QVERIFY(page.type.startsWith("text/html"));
    QVERIFY(page.body.contains("view.js"));
    const Reply script = get(url(*service, "/view.js"));
    QCOMPARE(script.status, 200);
    QVERIFY(script.body.contains("WebSocket"));
    QCOMPARE(get(url(*service, "/view.css")).status, 200);

    const Reply status = get(url(*service, "/status.json"));
    QCOMPARE(status.status, 200);
    const QJsonObject facts = QJsonDocument::fromJson(status.body).object();
    QCOMPARE(facts.value("device").toString(), QStringLiteral("VTSIM-T"));
    QCOMPARE(facts.value("rangeMetres").toDouble(), 45.0);
    QVERIFY(facts.value("frame").isNull()); // no frame shown yet
    QCOMPARE(facts.value("playing").toBool(), false);
    QCOMPARE(facts.value("watchers").toInt(), 0);

    // No picture yet, then the one offered, losslessly.
    QCOMPARE(get(url(*service, "/snapshot.png")).status, 503);
    QImage frame(320, 200, QImage::Format_RGB32);
    frame.fill(QColor(10, 200, 30));
    frame.setPixel(7, 9, qRgb(250, 1, 2));
    service->offerFrame(frame);
    const Reply snapshot = get(url(*service, "/snapshot.png"));
    QCOMPARE(snapshot.status, 200);
    QCOMPARE(snapshot.type, QByteArray("image/png"));
    const QImage decoded = QImage::fromData(snapshot.body, "PNG");
    QCOMPARE(decoded.size(), frame.size());
    QCOMPARE(decoded.pixel(7, 9), qRgb(250, 1, 2));
    QCOMPARE(decoded.pixel(100, 100), qRgb(10, 200, 30));
}

void tst_ViewService::statusFollowsPlayback()
{
    InformationCenter hub;
    auto service = startService({}, {}, &hub);
    QVERIFY(service);
    const auto facts
        = [&] { return QJsonDocument::fromJson(get(url(*service, "/status.json")).body).object(); };
    hub.setIsReadingFile(true);
    emit hub.sigTotalFrame(QStringLiteral("56")); // the last frame's index
    emit hub.sigCurFrame(QStringLiteral("0"));
    QJsonObject now = facts();
    QCOMPARE(now.value("playing").toBool(), true);
    // Counted from 1, as the playback bar shows it.
    QCOMPARE(now.value("playback").toObject().value("frame").toInt(), 1);
    QCOMPARE(now.value("playback").toObject().value("frames").toInt(), 57);
    emit hub.sigCurFrame(QStringLiteral("56"));
    QCOMPARE(facts().value("playback").toObject().value("frame").toInt(), 57);
    // A playback that ends leaves no position behind, nor does the next one start with it.
    hub.setIsReadingFile(false);
    now = facts();
    QCOMPARE(now.value("playing").toBool(), false);
    QVERIFY(now.value("playback").isNull());
    hub.setIsReadingFile(true);
    QVERIFY(facts().value("playback").isNull());
}

void tst_ViewService::answers_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("host"); // empty: 127.0.0.1 and the port

    QTest::newRow("unknown path") << QByteArray() << QByteArray("GET") << "/nothing" << 404
                                  << QByteArray();
    QTest::newRow("path outside") << QByteArray() << QByteArray("GET") << "/../etc/passwd" << 404
                                  << QByteArray();
    QTest::newRow("resource name")
        << QByteArray() << QByteArray("GET") << "/index.html" << 404 << QByteArray();
    QTest::newRow("post") << QByteArray() << QByteArray("POST") << "/" << 405 << QByteArray();
    QTest::newRow("put status") << QByteArray() << QByteArray("PUT") << "/status.json" << 405
                                << QByteArray();
    QTest::newRow("delete") << QByteArray() << QByteArray("DELETE") << "/snapshot.png" << 405
                            << QByteArray();
    QTest::newRow("live without upgrade")
        << QByteArray() << QByteArray("GET") << "/live" << 426 << QByteArray();
    QTest::newRow("no token needed")
        << QByteArray() << QByteArray("GET") << "/?token=x" << 200 << QByteArray();
    QTest::newRow("page, token missing")
        << QByteArray("s3cret") << QByteArray("GET") << "/" << 403 << QByteArray();
    QTest::newRow("page, token wrong")
        << QByteArray("s3cret") << QByteArray("GET") << "/?token=s3creT" << 403 << QByteArray();
    QTest::newRow("page, token right")
        << QByteArray("s3cret") << QByteArray("GET") << "/?token=s3cret" << 200 << QByteArray();
    QTest::newRow("status, token wrong") << QByteArray("s3cret") << QByteArray("GET")
                                         << "/status.json?token=no" << 403 << QByteArray();
    QTest::newRow("status, token right") << QByteArray("s3cret") << QByteArray("GET")
                                         << "/status.json?token=s3cret" << 200 << QByteArray();
    QTest::newRow("snapshot, token missing")
        << QByteArray("s3cret") << QByteArray("GET") << "/snapshot.png" << 403 << QByteArray();
    QTest::newRow("script needs none")
        << QByteArray("s3cret") << QByteArray("GET") << "/view.js" << 200 << QByteArray();
    // A view kept to loopback answers only to loopback names (no DNS rebinding).
    QTest::newRow("named localhost")
        << QByteArray() << QByteArray("GET") << "/status.json" << 200 << QByteArray("localhost:1");
    QTest::newRow("named ::1") << QByteArray() << QByteArray("GET") << "/status.json" << 200
                               << QByteArray("[::1]:1");
    QTest::newRow("rebound name") << QByteArray() << QByteArray("GET") << "/status.json" << 403
                                  << QByteArray("rebound.example:8080");
    QTest::newRow("rebound name, snapshot") << QByteArray() << QByteArray("GET") << "/snapshot.png"
                                            << 403 << QByteArray("rebound.example");
    QTest::newRow("other address")
        << QByteArray() << QByteArray("GET") << "/" << 403 << QByteArray("10.77.0.1");
}

void tst_ViewService::answers()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, host);
    auto service = startService(token);
    QVERIFY(service);
    const Reply reply = get(url(*service, path), verb, host);
    QCOMPARE(reply.status, status);
}

void tst_ViewService::watchersGetEveryFrameWhileOneStalls()
{
    ViewWatchers::Limits limits;
    // Pings stay out of the way: this case is about the frames.
    limits.pingIntervalMs = 60000;
    limits.silenceLimitMs = 60000;
    auto service = startService({}, limits);
    QVERIFY(service);

    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < 10; ++i) {
        watchers.push_back(std::make_unique<Watcher>());
        QVERIFY(watchers.back()->open(url(*service, "/live", true)));
    }
    std::unique_ptr<QTcpSocket> stalled = stalledWatcher(service->port());
    QVERIFY(stalled);
    QTRY_COMPARE(service->watcherCount(), 11);

    // 60 frames at 20 frames/s, each as large as a busy fan's JPEG or more.
    const int kFrames = 60;
    std::vector<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(noisyFrame(640, 480, quint32(i + 1)));
    EventLoopLatency latency;
    latency.start();
    // CPU time of this (the GUI) thread: on a busy machine the wall clock
    // would count the turns other processes had.
    const auto threadCpuNs = [] {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    qint64 worstOfferNs = 0;
    qint64 totalOfferNs = 0;
    qint64 worstQueued = 0;
    int offered = 0;
    QTimer pace;
    pace.setInterval(50);
    connect(&pace, &QTimer::timeout, this, [&] {
        const qint64 before = threadCpuNs();
        service->offerFrame(frames[std::size_t(offered) % frames.size()]);
        const qint64 spent = threadCpuNs() - before;
        worstOfferNs = std::max(worstOfferNs, spent);
        totalOfferNs += spent;
        ++offered;
        for (const ViewWatchers::Stats &s : service->watcherStats())
            worstQueued = std::max(worstQueued, s.queuedBytes);
        if (offered == kFrames)
            pace.stop();
    });
    pace.start();
    QTRY_VERIFY_WITH_TIMEOUT(!pace.isActive(), 10000);
    // Every frame offered is encoded and handed on, or counted as skipped:
    // none is still on its way when the counts are read.
    QTRY_COMPARE(service->framesEncoded() + service->framesSkipped(), quint64(kFrames));
    const quint64 encoded = service->framesEncoded();
    const auto droppedFor = [&](quint16 port) {
        for (const ViewWatchers::Stats &s : service->watcherStats())
            if (s.peerPort == port)
                return s.framesDropped;
        return ~quint64(0);
    };
    // Every frame reached each reading watcher or is counted as dropped for
    // it; a reader that keeps up (nearly) never misses one.
    for (const auto &w : watchers) {
        const quint16 port = w->socket.localPort();
        QTRY_COMPARE_WITH_TIMEOUT(quint64(w->frames) + droppedFor(port), encoded, 5000);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // (Under the sanitizers this thread, which reads for the watchers
        // too, is too slow to keep up; the accounting above still holds.)
        QVERIFY2(quint64(w->frames) * 10 >= encoded * 9,
            qPrintable(QStringLiteral("%1 of %2").arg(w->frames).arg(encoded)));
#endif
    }
    latency.stop();
    // The encoder kept up with the pace on the whole (it may merge a frame
    // or two when the machine is busy).
    QVERIFY2(encoded >= quint64(kFrames * 8 / 10), qPrintable(QString::number(encoded)));

    // The stalled one: most frames dropped, counted for it alone, its backlog
    // bounded by the limit, one waiting frame and a status message.
    const int jpegSize = watchers.front()->lastFrame.size();
    const quint64 droppedByStalled = droppedFor(stalled->localPort());
    QVERIFY2(droppedByStalled * 2 > encoded && droppedByStalled <= encoded,
        qPrintable(
            QStringLiteral("stalled watcher dropped %1 of %2").arg(droppedByStalled).arg(encoded)));
    QVERIFY2(worstQueued <= limits.maxQueuedBytes + 2 * jpegSize + 4096,
        qPrintable(QStringLiteral("%1 bytes queued, frame %2").arg(worstQueued).arg(jpegSize)));
    // The GUI thread only hands frames over: no encoding, no waiting on sockets.
    qInfo() << "offerFrame" << totalOfferNs / kFrames / 1000 << "us a frame, worst"
            << worstOfferNs / 1000 << "us; event loop late by at most" << latency.worstMs()
            << "ms; stalled watcher dropped" << droppedByStalled << "frames, queued at most"
            << worstQueued << "bytes";
    // (A single turn may be long on a busy machine; the sum says what the GUI thread paid.)
    QVERIFY2(totalOfferNs < 10'000'000, qPrintable(QString::number(totalOfferNs)));
}

void tst_ViewService::vanishedWatcherIsDropped()
{
    ViewWatchers::Limits limits;
    limits.pingIntervalMs = 100;
    limits.silenceLimitMs = 500;
    auto service = startService({}, limits);
    QVERIFY(service);
    Watcher live;
    QVERIFY(live.open(url(*service, "/live", true)));
    // Answers nothing, not even pings: as a browser whose network went away.
    std::unique_ptr<QTcpSocket> silent = stalledWatcher(service->port());
    QVERIFY(silent);
    QTRY_COMPARE(service->watcherCount(), 2);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(service->watcherCount(), 1, 3000);
    QVERIFY(clock.elapsed() >= limits.silenceLimitMs - limits.pingIntervalMs);
    // The one that answers pings stays, and a closed one goes at once.
    QTest::qWait(3 * limits.silenceLimitMs);
    QCOMPARE(service->watcherCount(), 1);
    live.socket.close();
    QTRY_COMPARE_WITH_TIMEOUT(service->watcherCount(), 0, 1000);
}

void tst_ViewService::boundOnWatchers()
{
    ViewWatchers::Limits limits;
    limits.maxWatchers = 3;
    auto service = startService({}, limits);
    QVERIFY(service);
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < 3; ++i) {
        watchers.push_back(std::make_unique<Watcher>());
        QVERIFY(watchers.back()->open(url(*service, "/live", true)));
    }
    QTRY_COMPARE(service->watcherCount(), 3);
    const Reply full = get(url(*service, "/"));
    QCOMPARE(full.status, 503);
    QVERIFY(full.body.contains("3 people are watching"));

    // The fourth is refused before the upgrade, with the reason.
    QCOMPARE(
        upgradeAnswer(service->port(), "/live"), QByteArray("HTTP/1.1 503 Service Unavailable"));
    Watcher fourth;
    QSignalSpy connected(&fourth.socket, &QWebSocket::connected);
    QSignalSpy closed(&fourth.socket, &QWebSocket::disconnected);
    fourth.socket.open(url(*service, "/live", true));
    QVERIFY(closed.wait(5000));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(service->watcherCount(), 3);

    // A place that comes free is taken again.
    watchers.front()->socket.close();
    QTRY_COMPARE(service->watcherCount(), 2);
    QCOMPARE(get(url(*service, "/")).status, 200);
    Watcher again;
    QVERIFY(again.open(url(*service, "/live", true)));
    QTRY_COMPARE(service->watcherCount(), 3);
}

void tst_ViewService::webSocketNeedsPathAndToken_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("host");

    const QByteArray none;
    QTest::newRow("right token") << "/live?token=s3cret" << none
                                 << QByteArray("HTTP/1.1 101 Switching Protocols")
                                 << QByteArray("127.0.0.1");
    QTest::newRow("no token") << "/live" << none << QByteArray("HTTP/1.1 403 Forbidden")
                              << QByteArray("127.0.0.1");
    QTest::newRow("wrong token") << "/live?token=guess" << none
                                 << QByteArray("HTTP/1.1 403 Forbidden") << QByteArray("127.0.0.1");
    QTest::newRow("other path") << "/other?token=s3cret" << none
                                << QByteArray("HTTP/1.1 404 Not Found") << QByteArray("127.0.0.1");
    QTest::newRow("page path") << "/?token=s3cret" << none << QByteArray("HTTP/1.1 404 Not Found")
                               << QByteArray("127.0.0.1");
    QTest::newRow("own page") << "/live?token=s3cret" << QByteArray("Origin: http://127.0.0.1\r\n")
                              << QByteArray("HTTP/1.1 101 Switching Protocols")
                              << QByteArray("127.0.0.1");
    QTest::newRow("another site's page")
        << "/live?token=s3cret" << QByteArray("Origin: http://example.org\r\n")
        << QByteArray("HTTP/1.1 403 Forbidden") << QByteArray("127.0.0.1");
    QTest::newRow("a look-alike origin")
        << "/live?token=s3cret" << QByteArray("Origin: http://127.0.0.1.example.org\r\n")
        << QByteArray("HTTP/1.1 403 Forbidden") << QByteArray("127.0.0.1");
    // A page whose own name was pointed at 127.0.0.1: its origin matches the
    // name it used, but the name is not the view's.
    QTest::newRow("a rebound name")
        << "/live?token=s3cret" << QByteArray("Origin: http://rebound.example:8080\r\n")
        << QByteArray("HTTP/1.1 403 Forbidden") << QByteArray("rebound.example:8080");
}

void tst_ViewService::webSocketNeedsPathAndToken()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, host);
    auto service = startService("s3cret");
    QVERIFY(service);
    service->offerFrame(noisyFrame(64, 48, 1));
    QCOMPARE(upgradeAnswer(service->port(), path.toLatin1(), 0, header, host), answer);
    // Qt's client names no origin: the rows about origins end here.
    if (!header.isEmpty())
        return;
    Watcher watcher;
    QSignalSpy connected(&watcher.socket, &QWebSocket::connected);
    QSignalSpy closed(&watcher.socket, &QWebSocket::disconnected);
    watcher.socket.open(url(*service, path, true));
    if (answer.contains(" 101 ")) {
        QVERIFY(connected.wait(5000));
        QTRY_COMPARE(service->watcherCount(), 1);
        service->offerFrame(noisyFrame(64, 48, 2));
        QTRY_VERIFY(watcher.frames >= 1);
        QVERIFY(!QImage::fromData(watcher.lastFrame, "JPEG").isNull());
        // A newcomer gets the facts (a text message) and the current picture
        // (a binary one) right after the handshake, before anything changes.
        const QByteArray wire = upgradeAnswer(service->port(), path.toLatin1(), 500);
        const qsizetype body = wire.indexOf("\r\n\r\n") + 4;
        QVERIFY(body >= 4);
        const qsizetype facts = wire.indexOf("{\"watchers\"", body);
        QVERIFY(facts > body);
        QCOMPARE(uchar(wire.at(facts - 2)), uchar(0x81)); // final text frame, short length
        QVERIFY(wire.indexOf(char(0x82), body) >= body); // final binary frame
        return;
    }
    QVERIFY(closed.wait(5000));
    QCOMPARE(connected.count(), 0);
    QCOMPARE(watcher.frames, 0);
    QCOMPARE(watcher.statusMessages, 0);
    QCOMPARE(service->watcherCount(), 0);
}

void tst_ViewService::badRequestsLeaveNothingBehind()
{
    auto service = startService("s3cret");
    QVERIFY(service);
    // Warm up: Qt's own lazily made objects are not ours to count.
    QCOMPARE(get(url(*service, "/status.json?token=s3cret")).status, 200);
    QCOMPARE(get(url(*service, "/status.json")).status, 403);
    QTRY_COMPARE(service->openHttpConnections(), 0);
    const int fdsBefore = openFileDescriptors();
    const qint64 rssBefore = residentKiB();

    const auto rawRequest = [&](const QByteArray &request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service->port());
        if (!socket.waitForConnected(3000))
            return QByteArray("no connection");
        socket.write(request);
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < 5000) {
            socket.waitForReadyRead(100);
            answer += socket.readAll();
            if (answer.contains("\r\n\r\n") && socket.state() != QAbstractSocket::ConnectedState)
                break;
            QCoreApplication::processEvents();
            if (answer.contains("\r\n\r\n") && clock.elapsed() > 500)
                break;
        }
        answer += socket.readAll();
        return answer;
    };
    for (int round = 0; round < 5; ++round) {
        // Headers far beyond any browser's.
        const QByteArray huge = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: "
            + QByteArray(100 * 1024, 'a') + "\r\n\r\n";
        const QByteArray hugeAnswer = rawRequest(huge);
        QVERIFY2(hugeAnswer.startsWith("HTTP/1.1 431") || hugeAnswer.startsWith("HTTP/1.1 400"),
            hugeAnswer.left(80).constData());
        // Not HTTP at all.
        const QByteArray garbage = rawRequest("\x01\x02 nonsense\r\n\r\n");
        QVERIFY2(
            garbage.isEmpty() || garbage.startsWith("HTTP/1.1 4"), garbage.left(80).constData());
        // Wrong token and unknown path, answered and the connection kept.
        QVERIFY(rawRequest("GET /?token=no HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                    .startsWith("HTTP/1.1 403"));
        QVERIFY(
            rawRequest("GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").startsWith("HTTP/1.1 404"));
    }
    // 100 connections opened and dropped, half of them in the middle of a request.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, service->port());
        QVERIFY(socket.waitForConnected(3000));
        if (i % 2)
            socket.write("GET /status.json?tok");
        socket.flush();
        QCoreApplication::processEvents();
        socket.abort();
    }
    QTRY_COMPARE_WITH_TIMEOUT(service->openHttpConnections(), 0, 5000);
    // Sockets the service let go are deleted on the next turns of the loop.
    QTest::qWait(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_COMPARE_WITH_TIMEOUT(openFileDescriptors(), fdsBefore, 3000);
    const qint64 rssAfter = residentKiB();
    qInfo() << "resident memory" << rssBefore << "KiB before," << rssAfter << "KiB after";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back (quarantine, shadow): LeakSanitizer
    // judges leaks there, at exit.
#else
    QVERIFY2(rssAfter - rssBefore < 4096, qPrintable(QString::number(rssAfter - rssBefore)));
#endif
    // Still serving.
    QCOMPARE(get(url(*service, "/?token=s3cret")).status, 200);
}

void tst_ViewService::nothingIsEncodedWithoutWatchers()
{
    auto service = startService();
    QVERIFY(service);
    for (int i = 0; i < 5; ++i)
        service->offerFrame(noisyFrame(64, 48, quint32(i)));
    QTest::qWait(100);
    QCOMPARE(service->framesEncoded(), quint64(0));
    QCOMPARE(service->framesOffered(), quint64(5));
    Watcher watcher;
    QVERIFY(watcher.open(url(*service, "/live", true)));
    // The newcomer gets the current picture; later ones follow.
    QTRY_COMPARE(watcher.frames, 1);
    service->offerFrame(noisyFrame(64, 48, 9));
    QTRY_COMPARE(watcher.frames, 2);
    QCOMPARE(service->framesEncoded(), quint64(2));
}

void tst_ViewService::encoderCountsEveryFrame()
{
    // Two frames encoded before the receiving thread takes either: the
    // first is replaced unseen, and must be counted as skipped, not lost.
    FrameEncoder encoder;
    // Counted on the encoder's thread, where the signal is emitted.
    std::atomic<int> ready { 0 };
    connect(
        &encoder, &FrameEncoder::sigJpegReady, &encoder, [&ready] { ++ready; },
        Qt::DirectConnection);
    encoder.start();
    encoder.offer(noisyFrame(64, 48, 1));
    QTRY_COMPARE(ready.load(), 1);
    encoder.offer(noisyFrame(64, 48, 2));
    QTRY_COMPARE(ready.load(), 2);
    const std::optional<QByteArray> taken = encoder.takeJpeg();
    QVERIFY(taken && !taken->isEmpty());
    QVERIFY(!encoder.takeJpeg()); // the second signal finds nothing more
    QCOMPARE(encoder.framesEncoded(), quint64(1));
    QCOMPARE(encoder.framesEncoded() + encoder.framesSkipped(), quint64(2));
    encoder.stop();
}

void tst_ViewService::watchersAreJudgedByWhatTheyTake_data()
{
    QTest::addColumn<int>("bytesPerTick"); // taken every 50 ms; 0: never reads
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("silenceLimitMs");
    QTest::addColumn<bool>("kept");

    // Its pings wait behind a full queue longer than the silence limit.
    QTest::newRow("slow link, 100 kB/s") << 5000 << int(PacedWatcher::Nothing) << 1000 << true;
    QTest::newRow("slower link, 20 kB/s") << 1000 << int(PacedWatcher::Nothing) << 1000 << true;
    QTest::newRow("never reads, pongs nobody asked for")
        << 0 << int(PacedWatcher::UnsolicitedPongs) << 1000 << false;
    // Gone by the bound on what it is owed, long before the silence limit.
    QTest::newRow("never reads, floods pings")
        << 0 << int(PacedWatcher::PingFlood) << 60000 << false;
}

void tst_ViewService::watchersAreJudgedByWhatTheyTake()
{
    QFETCH(int, bytesPerTick);
    QFETCH(int, sends);
    QFETCH(int, silenceLimitMs);
    QFETCH(bool, kept);
    ViewWatchers::Limits limits;
    limits.pingIntervalMs = 200;
    limits.silenceLimitMs = silenceLimitMs;
    limits.hardQueueBytes = 1024 * 1024;
    auto service = startService({}, limits);
    QVERIFY(service);
    Watcher fast;
    QVERIFY(fast.open(url(*service, "/live", true)));
    PacedWatcher paced(service->port(), bytesPerTick, sends);
    QTRY_VERIFY(paced.upgraded);
    QTRY_COMPARE(service->watcherCount(), 2);
    QSignalSpy countChanges(service.get(), &ViewService::watcherCountChanged);

    // Three seconds at 20 frames/s, some 35 kB a frame: more than the slow
    // links carry.
    std::vector<QImage> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(noisyFrame(160, 120, quint32(i + 1)));
    int offered = 0;
    QTimer pace;
    pace.setInterval(50);
    connect(&pace, &QTimer::timeout, this, [&] {
        service->offerFrame(frames[std::size_t(offered++) % frames.size()]);
        if (offered == 60)
            pace.stop();
    });
    pace.start();
    if (kept) {
        QTRY_VERIFY_WITH_TIMEOUT(!pace.isActive(), 10000);
        // Never dropped, and fewer frames than the fast one, the rest counted as dropped.
        QCOMPARE(countChanges.count(), 0);
        QCOMPARE(service->watcherCount(), 2);
        QVERIFY2(paced.frames >= 1 && paced.frames * 2 < fast.frames,
            qPrintable(QStringLiteral("%1 against %2").arg(paced.frames).arg(fast.frames)));
        quint64 dropped = 0;
        for (const ViewWatchers::Stats &stats : service->watcherStats())
            if (stats.peerPort != fast.socket.localPort())
                dropped = stats.framesDropped;
        qInfo() << "frames: fast" << fast.frames << "slow" << paced.frames << "dropped for it"
                << dropped;
        QVERIFY(dropped > 0);
    } else {
        // Gone within the silence limit (and the time its few buffers take
        // to fill), while frames still flow.
        QTRY_COMPARE_WITH_TIMEOUT(service->watcherCount(), 1, 2500);
        QVERIFY(pace.isActive());
        const int before = fast.frames;
        QTRY_VERIFY(fast.frames > before);
    }
}

void tst_ViewService::pipelinedRequestsHoldOneAnswerEach()
{
    GuardedTcpServer::Limits http;
    http.maxPerAddress = 64; // every client here comes from 127.0.0.1
    auto service = startService({}, {}, nullptr, http);
    QVERIFY(service);
    service->offerFrame(noisyFrame(200, 150, 3));
    const Reply one = get(url(*service, "/snapshot.png"));
    QCOMPARE(one.status, 200);
    const qint64 answerBytes = one.body.size() + 1024;
    QTRY_COMPARE(service->openHttpConnections(), 0);
    const qint64 anonymousBefore = anonymousKiB();

    // 30 clients each send 300 snapshot requests, one packet each, and never read.
    constexpr int kClients = 30;
    constexpr int kRequests = 300;
    const quint16 port = service->port();
    std::atomic<bool> sent { false };
    std::atomic<bool> release { false };
    std::thread attacker([&] {
        std::vector<int> fds;
        for (int i = 0; i < kClients; ++i)
            fds.push_back(plainSocket(port));
        const QByteArray request = "GET /snapshot.png HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (int r = 0; r < kRequests; ++r)
            for (int fd : fds)
                if (fd >= 0)
                    ::send(fd, request.constData(), size_t(request.size()),
                        MSG_NOSIGNAL | MSG_DONTWAIT);
        sent = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    EventLoopLatency latency;
    latency.start();
    qint64 worstQueued = 0;
    qint64 worstAnonymous = 0;
    QTimer sample;
    sample.setInterval(20);
    connect(&sample, &QTimer::timeout, this, [&] {
        worstQueued = std::max(worstQueued, service->queuedHttpBytes());
        worstAnonymous = std::max(worstAnonymous, anonymousKiB());
    });
    sample.start();
    QTRY_VERIFY_WITH_TIMEOUT(sent, 10000);
    // A while for what came to be read and answered.
    QTRY_VERIFY_WITH_TIMEOUT(latency.ticks() > 100, 5000);
    QVERIFY(service->openHttpConnections() >= kClients / 2);
    release = true;
    attacker.join();
    QTRY_COMPARE_WITH_TIMEOUT(service->openHttpConnections(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(service->queuedHttpBytes(), qint64(0), 5000);
    sample.stop();
    latency.stop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 anonymousAfter = anonymousKiB();
    qInfo() << "answer" << answerBytes << "bytes; queued at most" << worstQueued
            << "bytes; anonymous memory" << anonymousBefore << "KiB before, at most"
            << worstAnonymous << "during," << anonymousAfter << "after; loop late by at most"
            << latency.worstMs() << "ms";
    // One answer per client at most, not one per request.
    QVERIFY2(worstQueued <= kClients * answerBytes, qPrintable(QString::number(worstQueued)));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    QVERIFY2(worstAnonymous - anonymousBefore < 2 * kClients * answerBytes / 1024 + 16 * 1024,
        qPrintable(QString::number(worstAnonymous - anonymousBefore)));
    QVERIFY2(latency.worstMs() < 500, qPrintable(QString::number(latency.worstMs())));
    // Everything is let go with the connections.
    QVERIFY2(anonymousAfter - anonymousBefore < 8 * 1024,
        qPrintable(QString::number(anonymousAfter - anonymousBefore)));
#endif
    // Still serving.
    QCOMPARE(get(url(*service, "/status.json")).status, 200);
}

void tst_ViewService::pipelinedRequestsAreAnsweredInTurn()
{
    auto service = startService();
    QVERIFY(service);
    service->offerFrame(noisyFrame(64, 48, 8));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service->port());
    QVERIFY(socket.waitForConnected(3000));
    // Sent at once; each is read once the one before is answered.
    const QByteArray host = " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    socket.write("GET /snapshot.png" + host + "GET /nothing" + host + "HEAD /view.css" + host
        + "GET /snapshot.png" + host + "GET /status.json" + host);
    QList<int> statuses;
    QByteArray answer;
    QElapsedTimer clock;
    clock.start();
    while (statuses.size() < 5 && clock.elapsed() < 5000) {
        socket.waitForReadyRead(20);
        QCoreApplication::processEvents();
        answer += socket.readAll();
        // Whole answers off the front: head, then as many bytes as it names
        // (none after the HEAD, the third).
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            continue;
        const QByteArray head = answer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qint64 length = statuses.size() == 2
            ? 0
            : head.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
        if (at < 0 || answer.size() < headEnd + 4 + length)
            continue;
        statuses << answer.mid(9, 3).toInt();
        answer.remove(0, headEnd + 4 + length);
    }
    QCOMPARE(statuses, QList<int>({ 200, 404, 200, 200, 200 }));
    QVERIFY(answer.isEmpty());
}

void tst_ViewService::slowAndCrowdingClientsLeavePlaces()
{
    GuardedTcpServer::Limits http;
    http.maxConnections = 8; // at most 4 without a first answer
    http.maxPerAddress = 3;
    http.requestDeadlineMs = 1500;
    http.idleMs = 5000;
    http.evictAfterMs = 300;
    auto service = startService({}, {}, nullptr, http);
    QVERIFY(service);
    const auto connectFrom = [&](const char *address) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(QString::fromLatin1(address)));
        socket->connectToHost(QHostAddress::LocalHost, service->port());
        return socket->waitForConnected(3000) ? std::move(socket) : nullptr;
    };
    // The status line of the answer, or nothing when the connection is refused.
    const auto answered = [](QTcpSocket &socket, const QByteArray &request) {
        socket.write(request);
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (!answer.contains("\r\n\r\n") && clock.elapsed() < 3000
            && socket.state() == QAbstractSocket::ConnectedState) {
            socket.waitForReadyRead(20);
            QCoreApplication::processEvents();
            answer += socket.readAll();
        }
        return answer.left(answer.indexOf("\r\n"));
    };
    const QByteArray status = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    // A proven keep-alive connection, kept through all that follows.
    auto regular = connectFrom("127.0.0.1");
    QVERIFY(regular);
    QCOMPARE(answered(*regular, status), QByteArray("HTTP/1.1 200 OK"));

    // A request that trickles in, a byte every 100 ms, is never silent but
    // has its deadline in all.
    auto trickle = connectFrom("127.0.0.2");
    QVERIFY(trickle);
    QSignalSpy trickleGone(trickle.get(), &QTcpSocket::disconnected);
    QTimer drip;
    drip.setInterval(100);
    connect(&drip, &QTimer::timeout, this, [&] { trickle->write("X"); });
    drip.start();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(trickleGone.wait(3000));
    drip.stop();
    QVERIFY2(clock.elapsed() < http.idleMs / 2, qPrintable(QString::number(clock.elapsed())));

    // One address holds at most maxPerAddress; others still come in.
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < http.maxPerAddress; ++i) {
        crowd.push_back(connectFrom("127.0.0.3"));
        QVERIFY(crowd.back());
    }
    QTRY_COMPARE(service->openHttpConnections(), 1 + http.maxPerAddress);
    auto extra = connectFrom("127.0.0.3");
    QVERIFY(extra);
    QSignalSpy extraGone(extra.get(), &QTcpSocket::disconnected);
    QVERIFY(extraGone.wait(3000));
    auto other = connectFrom("127.0.0.4");
    QVERIFY(other);
    QCOMPARE(answered(*other, status), QByteArray("HTTP/1.1 200 OK"));

    // Silent newcomers fill their half of the places; a browser arriving
    // later takes the place of the oldest of them.
    auto fourth = connectFrom("127.0.0.5");
    QVERIFY(fourth);
    QTRY_VERIFY(service->openHttpConnections() == 1 + http.maxPerAddress + 2);
    // Refused until the newcomers have had their time, then let in.
    const auto newBrowser = [&] {
        const auto browser = connectFrom("127.0.0.6");
        return browser ? answered(*browser, status) : QByteArray();
    };
    // (Well before their request deadline would free a place.)
    QTRY_COMPARE_WITH_TIMEOUT(newBrowser(), QByteArray("HTTP/1.1 200 OK"), 1000);
    QCOMPARE(service->openHttpConnections(), 1 + http.maxPerAddress + 2);
    QCOMPARE(answered(*regular, status), QByteArray("HTTP/1.1 200 OK"));
}

void tst_ViewService::httpManners_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("body");
    QTest::addColumn<bool>("closes");

    const QByteArray host = "Host: 127.0.0.1\r\n";
    QTest::newRow("1.1 keeps the connection") << "GET /view.css HTTP/1.1\r\n" + host + "\r\n"
                                              << 200 << true << false;
    QTest::newRow("Connection: close")
        << "GET /view.css HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n"
        << 200 << true << true;
    QTest::newRow("close among options")
        << "GET /view.css HTTP/1.1\r\n" + host + "connection: keep-alive, Close\r\n\r\n"
        << 200 << true << true;
    QTest::newRow("1.0") << QByteArray("GET /view.css HTTP/1.0\r\n\r\n") << 200 << true << true;
    QTest::newRow("HEAD") << "HEAD /view.css HTTP/1.1\r\n" + host + "\r\n" << 200 << false << false;
    QTest::newRow("HEAD of the picture") << "HEAD /snapshot.png HTTP/1.1\r\n" + host + "\r\n"
                                         << 200 << false << false;
    QTest::newRow("HEAD refused") << "HEAD /nothing HTTP/1.1\r\n" + host + "\r\n"
                                  << 404 << false << false;
    QTest::newRow("HEAD, 1.0") << QByteArray("HEAD / HTTP/1.0\r\n\r\n") << 200 << false << true;
    QTest::newRow("405 names GET and HEAD")
        << "POST / HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"
        << 405 << true << false;
}

void tst_ViewService::httpManners()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, body);
    QFETCH(bool, closes);
    auto service = startService();
    QVERIFY(service);
    service->offerFrame(noisyFrame(64, 48, 5));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service->port());
    QVERIFY(socket.waitForConnected(3000));
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    socket.write(request);
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("\r\n\r\n"), 3000);
    const qsizetype headEnd = answer.indexOf("\r\n\r\n") + 4;
    const QByteArray head = answer.left(headEnd).toLower();
    QCOMPARE(answer.mid(9, 3).toInt(), status);
    const qsizetype at = head.indexOf("content-length:");
    QVERIFY(at >= 0);
    const qint64 length
        = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
    QVERIFY(length > 0); // a HEAD answer names the length of the GET one
    if (status == 405)
        QVERIFY(head.contains("allow: get, head"));
    QCOMPARE(head.contains("connection: close"), closes);
    const qint64 expected = body ? length : 0;
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).size() >= headEnd + expected, 3000);
    if (closes) {
        QVERIFY(closed.count() > 0 || closed.wait(2000));
        QCOMPARE(answer.size(), headEnd + expected);
        return;
    }
    // The connection stays, and the next answer follows right after the
    // last byte of this one (a HEAD answer has none beyond its head).
    socket.write("GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(
        (answer += socket.readAll()).indexOf("\r\n\r\n", headEnd + expected) > 0, 3000);
    QVERIFY2(answer.mid(headEnd + expected).startsWith("HTTP/1.1 200"),
        answer.mid(headEnd + expected, 40).constData());
    QCOMPARE(closed.count(), 0);
}

void tst_ViewService::tokenWithPlus_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");

    QTest::newRow("as typed") << "?token=a+b%25c" << 200;
    QTest::newRow("as the page sends it") << "?token=a%2Bb%25c" << 200;
    QTest::newRow("plus read as a blank") << "?token=a%20b%25c" << 403;
}

void tst_ViewService::tokenWithPlus()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    auto service = startService("a+b%c");
    QVERIFY(service);
    service->offerFrame(noisyFrame(64, 48, 6));
    // The page is loaded with the address as typed.
    QCOMPARE(get(url(*service, "/" + query)).status, status);

    // Its script, run with the page's objects stood in for, makes the
    // addresses of the picture, the facts and the feed from it.
    QJSEngine page;
    page.evaluate(QStringLiteral(R"(
        var asked = [];
        var elements = {};
        var document = { getElementById: function (id) {
            return elements[id] || (elements[id] = { textContent: "", hidden: false }); } };
        var location = { search: "%1", host: "127.0.0.1:8080", protocol: "http:" };
        var performance = { now: function () { return 0; } };
        function setTimeout() {}
        function WebSocket(address) { asked.push(address); }
        function fetch(address) {
            asked.push(address);
            return { then: function () { return this; }, catch: function () { return this; } };
        })")
                      .arg(query));
    const QJSValue run = page.evaluate(
        QString::fromUtf8(get(url(*service, "/view.js")).body), QStringLiteral("view.js"));
    QVERIFY2(!run.isError(), qPrintable(run.toString()));
    const QString picture = page.evaluate("elements.picture.src").toString();
    QCOMPARE(page.evaluate("elements.snapshot.href").toString(), picture);
    const QStringList asked = page.evaluate("asked").toVariant().toStringList();
    QCOMPARE(asked.size(), 2);
    const QString feed = asked.filter("ws://").value(0);
    QVERIFY2(feed.startsWith("ws://127.0.0.1:8080/live?token="), qPrintable(feed));
    const QString pageQuery = feed.mid(feed.indexOf('?'));
    QCOMPARE(picture, "snapshot.png" + pageQuery);
    QVERIFY(asked.contains("status.json" + pageQuery));

    // What the page asks for is answered as the address typed was.
    QCOMPARE(get(url(*service, "/snapshot.png" + pageQuery)).status, status);
    QCOMPARE(get(url(*service, "/status.json" + pageQuery)).status, status);
    QCOMPARE(upgradeAnswer(service->port(), "/live" + pageQuery.toLatin1()).mid(9, 3).toInt(),
        status == 200 ? 101 : status);
}

QTEST_MAIN(tst_ViewService)
#include "tst_ViewService.moc"
