// What serving the live picture to browsers costs the viewer per frame:
// the JPEG encoding alone, and a frame offered to the service until every
// watcher has it (encode once, fan out), with 1 and 10 watchers on loopback.
// The watchers are raw sockets drained by a thread of their own, whose CPU
// time is taken out, so the figure is the viewer's share.
#include "sharing/FrameEncoder.h"
#include "sharing/ViewService.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

// The clock chooses whose time is read: the whole process or the calling thread alone. 2 s and 5
// ns give 2'000'000'005.
int64_t cpuNs(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A 1024 x 700 picture like the window's: the dark background, a 120-degree
// fan of smoothed speckle coloured orange, range rings and labels.
QImage fanPicture()
{
    QImage speckle(256, 256, QImage::Format_Grayscale8);
    // The fixed seed gives the same speckle on every run, so encoding times and JPEG sizes can be
    // compared.
    QRandomGenerator random(7);
    for (int y = 0; y < speckle.height(); ++y)
        for (int x = 0; x < speckle.width(); ++x)
            speckle.scanLine(y)[x] = uchar(random.bounded(256) * (0.4 + 0.6 * y / 256.0));
    const QImage texture
        = speckle.scaled(1024, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB32);
    QImage orange = texture;
    for (int y = 0; y < orange.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(orange.scanLine(y));
        for (int x = 0; x < orange.width(); ++x) {
            // The texture is grey, so red alone carries the brightness. A value of 200 becomes
            // (200, 120, 33).
            const int v = qRed(line[x]);
            line[x] = qRgb(v, v * 6 / 10, v / 6);
        }
    }
    QImage picture(1024, 700, QImage::Format_RGB32);
    picture.fill(QColor(0x00, 0x1d, 0x41));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fan;
    const QPointF apex(512, 660);
    fan.moveTo(apex);
    // The arc runs from 30 to 150 degrees, symmetric about straight up. arcTo draws the first edge
    // from the apex and closeSubpath the second.
    fan.arcTo(QRectF(apex.x() - 620, apex.y() - 620, 1240, 1240), 30, 120);
    fan.closeSubpath();
    painter.setClipPath(fan);
    painter.drawImage(0, 0, orange);
    // The rings and labels must not be cut by the fan: the outermost ring lies on its very edge
    // and the labels stand beside it.
    painter.setClipping(false);
    painter.setPen(QColor(200, 200, 200));
    // drawArc counts in sixteenths of a degree, unlike arcTo above, hence the factor 16.
    for (int r = 155; r <= 620; r += 155)
        painter.drawArc(QRectF(apex.x() - r, apex.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    // 0.87 and 0.5 are the cosine and sine of 30 degrees, which puts the labels along the right
    // edge of the fan. The first, 30m, lands at about (653, 582).
    for (int r = 1; r <= 4; ++r)
        painter.drawText(QPointF(apex.x() + 155 * r * 0.87 + 6, apex.y() - 155 * r * 0.5),
            QString::number(r * 30) + QStringLiteral("m"));
    return picture;
}

// Raw WebSocket readers that count binary messages and discard them.
class Watchers {
public:
    Watchers(quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
            const std::string hello
                = "GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                  "Sec-WebSocket-Version: 13\r\n\r\n";
            ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
            m_readers.push_back(Reader { fd });
        }
        // Started only once m_readers is complete: from here until the join the vector belongs to
        // the thread, which uses it without a lock.
        m_thread = std::thread([this] { run(); });
    }
    ~Watchers()
    {
        // The thread sees the flag after one poll timeout at the latest, about 20 ms. The sockets
        // are closed only after the join, so it never polls a closed descriptor.
        m_stop = true;
        m_thread.join();
        for (Reader &r : m_readers)
            ::close(r.fd);
    }
    // Frames that every watcher has.
    uint64_t framesEverywhere() const { return m_everywhere.load(); }
    int64_t threadCpuNs() const { return m_cpuNs.load(); }

private:
    struct Reader {
        int fd;
        std::vector<uint8_t> buffer {};
        bool upgraded = false;
        uint64_t frames = 0;
    };

    // Takes every complete message off the front of the buffer and leaves a partial one for the
    // next recv, since TCP keeps no message boundaries.
    void consume(Reader &r)
    {
        for (;;) {
            // The HTTP answer ends at the first blank line. Bytes behind it may already be
            // WebSocket data, so the loop goes on with them instead of returning.
            if (!r.upgraded) {
                const std::string text(r.buffer.begin(), r.buffer.end());
                const auto end = text.find("\r\n\r\n");
                if (end == std::string::npos)
                    return;
                r.buffer.erase(r.buffer.begin(), r.buffer.begin() + long(end + 4));
                r.upgraded = true;
                continue;
            }
            if (r.buffer.size() < 2)
                return;
            // Lengths up to 125 fit in these 7 bits; 126 and 127 announce a big-endian length of 2
            // or 8 bytes. The bytes 82 7e 01 00 mean a payload of 256 behind a 4-byte head, so 260
            // bytes must be there.
            uint64_t length = r.buffer[1] & 0x7f;
            std::size_t head = 2;
            if (length == 126) {
                if (r.buffer.size() < 4)
                    return;
                length = (uint64_t(r.buffer[2]) << 8) | r.buffer[3];
                head = 4;
            } else if (length == 127) {
                if (r.buffer.size() < 10)
                    return;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | r.buffer[std::size_t(2 + i)];
                head = 10;
            }
            if (r.buffer.size() < head + length)
                return;
            // Opcode 2 is a binary message. Text and control messages are dropped uncounted, and
            // pings get no answer.
            if ((r.buffer[0] & 0x0f) == 2)
                ++r.frames;
            r.buffer.erase(r.buffer.begin(), r.buffer.begin() + long(head + length));
        }
    }

    void run()
    {
        std::vector<pollfd> fds;
        // fds[i] and m_readers[i] are the same watcher, so both must keep their order and size.
        for (const Reader &r : m_readers)
            fds.push_back(pollfd { r.fd, POLLIN, 0 });
        std::vector<uint8_t> chunk(1 << 16);
        while (!m_stop) {
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, chunk.data(), chunk.size(), 0);
                if (n <= 0)
                    continue;
                Reader &r = m_readers[i];
                r.buffer.insert(r.buffer.end(), chunk.begin(), chunk.begin() + n);
                consume(r);
            }
            // The slowest watcher decides: counts of 5, 5 and 4 give 4.
            uint64_t least = UINT64_MAX;
            for (const Reader &r : m_readers)
                least = std::min(least, r.frames);
            if (least != m_everywhere.load()) {
                // Stored before the wake-up is posted, so the woken thread finds the new count.
                m_everywhere = least;
                // Wakes the viewer's thread, which waits for events, not spinning.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
            }
            // This clock measures the calling thread, so the watcher thread has to read it itself
            // and publish the result.
            m_cpuNs = cpuNs(CLOCK_THREAD_CPUTIME_ID);
        }
    }

    std::vector<Reader> m_readers;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<uint64_t> m_everywhere { 0 };
    std::atomic<int64_t> m_cpuNs { 0 };
};

} // namespace

static void BM_EncodeJpeg(benchmark::State &state)
{
    const QImage picture = fanPicture();
    int64_t bytes = 0;
    for (auto _ : state) {
        const QByteArray jpeg = FrameEncoder::encodeJpeg(picture);
        bytes = jpeg.size();
        benchmark::DoNotOptimize(jpeg.constData());
    }
    state.counters["jpeg_kB"] = double(bytes) / 1024.0;
}
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);

static void BM_ServeFrame(benchmark::State &state)
{
    const int watcherCount = int(state.range(0));
    ViewService::Settings settings;
    settings.endpoint.address = QHostAddress(QHostAddress::LocalHost);
    // Port 0 lets the system pick a free port, which is read back from the service once it has
    // started.
    settings.endpoint.port = 0;
    // The watchers send nothing after their handshake, so both limits are set to an hour, far
    // beyond a run.
    settings.limits.pingIntervalMs = 3'600'000;
    settings.limits.silenceLimitMs = 3'600'000;
    ViewService service(settings, nullptr);
    if (!service.start()) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    // Two pictures in turn, so that no frame is the same as the last.
    const QImage first = fanPicture();
    QImage second = first.mirrored(true, false);
    // The kernel can complete these connections before the service accepts them, so the loop below
    // runs events until all watchers are counted.
    Watchers watchers(service.port(), watcherCount);
    while (service.watcherCount() < watcherCount)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    uint64_t offered = 0;
    const auto serveOne = [&] {
        service.offerFrame(++offered % 2 ? first : second);
        // The first frame also reaches each newcomer once: count from what they have.
        const uint64_t target = watchers.framesEverywhere() + 1;
        // Sleeps until an event comes. The empty call queued by the watcher thread ends the wait
        // when the count has changed.
        while (watchers.framesEverywhere() < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    serveOne(); // warm-up
    const int64_t processBefore = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    const int64_t watchersBefore = watchers.threadCpuNs();
    for (auto _ : state)
        serveOne();
    // Process time includes the watcher thread, so its share is subtracted: 50 ms in all with 20
    // ms of reading leaves 30 ms, or 3 ms a frame over 10 frames.
    const int64_t viewerNs = (cpuNs(CLOCK_PROCESS_CPUTIME_ID) - processBefore)
        - (watchers.threadCpuNs() - watchersBefore);
    state.counters["viewer_cpu_ms_per_frame"] = double(viewerNs) / 1e6 / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
// Real time, because an iteration spends part of its time waiting for another thread.
BENCHMARK(BM_ServeFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must come before the application object, which loads the platform plugin; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
