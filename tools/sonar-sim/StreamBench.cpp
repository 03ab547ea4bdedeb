/*
 * Runs a real StreamWorker without pacing against a UDP socket on loopback and turns its counters
 * into rates. A receiver thread empties the socket and counts datagrams while the calling thread
 * sleeps for the configured time. The worker is stopped first and the receiver last, so that
 * datagrams still queued are counted.
 */
#include "StreamBench.h"

#include "HeadState.h"
#include "SimClock.h"
#include "StreamWorker.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace StreamBench {

QString Result::summary() const
{
    // A run that never started has zero seconds; dividing by 1 then prints zero rates. As an
    // example, 125000000 bytes in 2 s come out as 500 Mbit/s.
    const double s = seconds > 0 ? seconds : 1;
    return QStringLiteral("%1 frames in %2 s: %3 frames/s, %4 datagrams/s, %5 Mbit/s; "
                          "stream thread CPU %6 %; receiver got %7 % of the datagrams")
        .arg(frames)
        .arg(seconds, 0, 'f', 2)
        .arg(double(frames) / s, 0, 'f', 1)
        .arg(double(datagrams) / s, 0, 'f', 0)
        .arg(double(bytes) * 8.0 / s / 1e6, 0, 'f', 0)
        .arg(100.0 * senderCpu / s, 0, 'f', 0)
        .arg(datagrams ? 100.0 * double(received) / double(datagrams) : 0.0, 0, 'f', 1);
}

Result run(SimConfig config)
{
    Result result;
    config.network.bindAddress = QHostAddress(QHostAddress::LocalHost);
    const int sink = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int buffer = 32 * 1024 * 1024;
    // The forced variant may exceed the system's limit but needs privileges; without them the
    // plain request is made, which the kernel caps.
    if (::setsockopt(sink, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
        ::setsockopt(sink, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // Without this 100 ms time-out the receiver could block forever on a quiet socket and join()
    // would hang.
    timeval timeout{0, 100000};
    ::setsockopt(sink, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // The port was left at 0, so the kernel picks a free one and getsockname() reads it back. On
    // failure the result stays all zero.
    if (sink < 0 || ::bind(sink, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::getsockname(sink, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        if (sink >= 0)
            ::close(sink);
        return result;
    }

    std::atomic<bool> receiving{true};
    std::atomic<uint64_t> received{0};
    std::thread receiver([&] {
        constexpr int kBatch = 64;
        std::vector<uint8_t> buffers(kBatch * 6144);
        iovec iov[kBatch];
        mmsghdr messages[kBatch] = {};
        for (int i = 0; i < kBatch; ++i) {
            iov[i] = {buffers.data() + i * 6144, 6144};
            messages[i].msg_hdr.msg_iov = &iov[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        while (receiving.load()) {
            // Waits for the first datagram, then takes whatever else is queued, up to the batch
            // size. A time-out returns -1 and is not counted.
            const int n = ::recvmmsg(sink, messages, kBatch, MSG_WAITFORONE, nullptr);
            if (n > 0)
                received += uint64_t(n);
        }
    });

    SimClock clock;
    HeadState state(config);
    state.setReceiveAddress({127, 0, 0, 1}, ntohs(local.sin_port));
    state.setStarted(true);
    StreamWorker worker(config, state, clock);
    worker.setUnpaced(true);
    if (worker.start()) {
        const auto begin = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(config.benchSeconds));
        // Must be read before stop(): the thread clears its clock id on exit, and the answer would
        // be 0.
        result.senderCpu = worker.threadCpuSeconds();
        worker.stop();
        result.seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        result.frames = worker.counters().frames;
        result.datagrams = worker.counters().datagrams;
        result.bytes = worker.counters().bytes;
    }
    // What is still in flight arrives within the receive time-out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    receiving = false;
    // Joined before the socket is closed, so the thread never reads from a closed descriptor.
    receiver.join();
    ::close(sink);
    result.received = received;
    return result;
}

} // namespace StreamBench
