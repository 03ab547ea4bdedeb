// Packet intake: the ring on its own, and datagrams through the data receiver
// into the ring on loopback, drained by a reader as processing would.
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"
#include "datapath/UdpReceiver.h"
#include "sdk/packageInfo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace KtForwardSDK;

static void BM_RingPushTake(benchmark::State &state)
{
    PacketRing ring{uint16_t(kPacketSlotSize), uint16_t(kRingSlotCount)};
    std::vector<uint8_t> packet(kPacketSlotSize, 0x5A), out(kPacketSlotSize);
    for (auto _ : state) {
        ring.push(packet.data(), packet.size());
        benchmark::DoNotOptimize(ring.takePacket(out.data()));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * int64_t(kPacketSlotSize));
}
BENCHMARK(BM_RingPushTake);

// Sends bursts of full-size datagrams and waits until the reader has taken
// all of them; "lost" counts datagrams that never reached the reader. The
// third argument turns the link-health counters on, as the application runs it.
static void BM_ReceiverToRing(benchmark::State &state)
{
    const int burst = int(state.range(0));
    const std::size_t datagram = std::size_t(state.range(1));
    PacketRing ring{uint16_t(kPacketSlotSize), uint16_t(kRingSlotCount)};
    UdpReceiver receiver(ring, QStringLiteral("127.0.0.1"));
    LinkHealth health;
    if (state.range(2))
        receiver.setLinkHealth(&health);
    uint16_t port = 0;
    QObject::connect(&receiver, &UdpReceiver::sig_rSonarDataPort, [&port](const QString &p) {
        port = p.toUShort();
    });
    receiver.start();
    while (port == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    std::atomic<uint64_t> taken{0};
    std::atomic<bool> reading{true};
    std::thread reader([&] {
        std::vector<uint8_t> out(kPacketSlotSize);
        while (reading.load()) {
            if (ring.takePacket(out.data()))
                taken.fetch_add(1, std::memory_order_relaxed);
            else
                std::this_thread::yield();
        }
    });

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    std::vector<uint8_t> packet(datagram, 0x42);
    uint64_t sent = 0, lost = 0;
    for (auto _ : state) {
        const uint64_t target = taken.load() + uint64_t(burst);
        for (int i = 0; i < burst; ++i)
            ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        sent += uint64_t(burst);
        // Wait for the burst; what has not arrived 200 ms after the last one is lost.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (taken.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (taken.load() < target)
            lost += target - taken.load();
    }
    ::close(fd);
    receiver.stop();
    reading = false;
    reader.join();
    state.SetItemsProcessed(int64_t(sent));
    state.SetBytesProcessed(int64_t(sent * datagram));
    state.counters["lost"] = double(lost);
}
BENCHMARK(BM_ReceiverToRing)
    ->Args({1000, int64_t(kPacketSlotSize), 0})
    ->Args({1000, 1400, 0})
    ->Args({1000, int64_t(kPacketSlotSize), 1})
    ->Args({1000, 1400, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
