#pragma once

// The head's data stream: a thread that, while the head is started and a
// receive address is set, builds a frame at every work cycle, cuts it into
// packets, lets the fault injector have its way with them and sends them.
// It reads the settings through HeadState's snapshot and touches nothing else
// that is shared; its counters are atomics.

#include "DatagramSender.h"
#include "DestinationPolicy.h"
#include "FaultInjector.h"
#include "FrameBuilder.h"
#include "HeadState.h"
#include "Packetiser.h"
#include "SceneModel.h"
#include "SimClock.h"
#include "SimConfig.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

struct StreamCounters
{
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> datagrams{0};
    std::atomic<uint64_t> bytes{0};
    // What the fault injector did, so that a receiver's loss counts can be checked.
    std::atomic<uint64_t> packets { 0 }; // packets of the frames built
    std::atomic<uint64_t> dropped { 0 }; // never sent
    std::atomic<uint64_t> duplicated { 0 }; // sent twice
    std::atomic<uint64_t> cutInHeader { 0 };
    std::atomic<uint64_t> cutInPayload { 0 };
    std::atomic<uint64_t> lost { 0 }; // packets of which no usable copy was sent
};

class StreamWorker
{
public:
    StreamWorker(const SimConfig &config, HeadState &state, const SimClock &clock);
    ~StreamWorker();
    StreamWorker(const StreamWorker &) = delete;
    StreamWorker &operator=(const StreamWorker &) = delete;

    // False when the data socket cannot be opened.
    bool start();
    void stop();
    // Frames back to back instead of at the work cycle (throughput measurement).
    void setUnpaced(bool unpaced) { m_unpaced = unpaced; }

    const StreamCounters &counters() const { return m_counters; }
    // CPU time the stream thread has used, seconds; valid while it runs.
    double threadCpuSeconds() const;

private:
    void run();
    bool destinationUsable(const HeadSettings &s);
    void sendFrame(const BuiltFrame &frame);
    void countFaults();
    // Logs the counters once the head stops streaming.
    void reportStop();

    const SimConfig &m_config;
    HeadState &m_state;
    const SimClock &m_clock;
    SceneModel m_scene;
    FrameBuilder m_builder;
    Packetiser m_packetiser;
    FaultInjector m_faults;
    DestinationPolicy m_policy;
    DatagramSender m_sender;
    std::vector<PlannedPacket> m_plan;
    std::vector<uint8_t> m_sentMarks; // per packet of a frame: how often planned
    std::vector<uint8_t> m_datagrams; // one batch of packet slots
    uint32_t m_frameNumber = 0;
    bool m_streaming = false; // frames went out since the head was last stopped
    bool m_hasDestination = false;
    bool m_destinationAllowed = false;
    std::array<uint8_t, 4> m_destinationIp{};
    uint16_t m_destinationPort = 0;

    StreamCounters m_counters;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_unpaced{false};
    std::atomic<int64_t> m_threadClock{0};
    std::unique_ptr<std::thread> m_thread;
};
