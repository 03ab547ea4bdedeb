// How long one device command holds the GUI thread when the head answers at
// once (loopback), and what the reply parser costs per receive.
#include "device/DeviceReply.h"
#include "sdk/KtForwardCMD.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace KtForwardSDK;

namespace {

// Acknowledges every receive on one accepted connection, as a prompt head does.
class AckServer {
public:
    AckServer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listen, 1);
        socklen_t length = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &length);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            uint8_t buffer[256];
            while (::recv(fd, buffer, sizeof buffer, 0) > 0)
                ::send(fd, kAcknowledgement.data(), kAcknowledgement.size(), MSG_NOSIGNAL);
            ::close(fd);
        });
    }
    ~AckServer()
    {
        m_thread.join();
        ::close(m_listen);
    }
    uint16_t port = 0;

private:
    int m_listen = -1;
    std::thread m_thread;
};

} // namespace

static void BM_HeartbeatRoundTrip(benchmark::State &state)
{
    AckServer server;
    {
        KtForwardCMD cmd("127.0.0.1", server.port);
        if (cmd.connectDevice() != Ok) {
            state.SkipWithError("connect failed");
            return;
        }
        for (auto _ : state) {
            if (cmd.sendCMD(Heartbeat) != Ok) {
                state.SkipWithError("no acknowledgement");
                break;
            }
        }
    } // closing the client ends the server's loop
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeartbeatRoundTrip)->UseRealTime();

static void BM_ParseReply(benchmark::State &state)
{
    std::vector<uint8_t> bytes(std::size_t(state.range(0)), 'v');
    bytes[0] = 'N';
    bytes[1] = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(parseDeviceReply(bytes.data(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseReply)->Arg(5)->Arg(64)->Arg(4096);

BENCHMARK_MAIN();
