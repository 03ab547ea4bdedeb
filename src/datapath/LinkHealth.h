#pragma once

#include "core/LinkHealthCounts.h"

#include <array>
#include <atomic>
#include <cstdint>

// The link-health counters that the receiver and processing threads add to
// and the GUI thread reads. Relaxed atomics: each counter is exact on its
// own, and a reading needs no consistency between counters.
class LinkHealth {
public:
    enum Counter {
        Datagrams,
        Bytes,
        KernelDrops,
        RefusedOversize,
        RefusedShort,
        RefusedBadHeader,
        FramesCompleted,
        FramesIncomplete,
        PacketsExpected,
        PacketsMissing,
        FramesSkipped,
        RefusedForeign,
        CounterCount
    };

    void add(Counter counter, uint64_t n = 1)
    {
        m_values[counter].fetch_add(n, std::memory_order_relaxed);
    }
    uint64_t value(Counter counter) const
    {
        return m_values[counter].load(std::memory_order_relaxed);
    }
    // Every counter but the ring's overruns, which the ring keeps itself.
    LinkHealthCounts counts() const;

private:
    std::array<std::atomic<uint64_t>, CounterCount> m_values {};
};
