#pragma once

// Damages the data stream on purpose, for testing receivers: decides per
// frame which packets go out, in which order, how often, and whether one is
// cut short, padded beyond a packet slot or given a header no receiver can
// use. Deterministic for a seed. Used by the stream thread only.

#include "SimConfig.h"
#include "SceneModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlannedPacket
{
    enum Damage : uint8_t {
        Intact,
        CutInPayload,   // ends inside its payload
        CutInHeader,    // ends inside its header
        Oversized,      // longer than a packet slot
        BadSampleCode,  // a sample code outside the table
        PayloadTooLong, // a header that claims more payload than a packet holds
    };
    uint16_t index;
    Damage damage;
};

class FaultInjector
{
public:
    // Length of an oversized datagram: beyond the 5800-byte packet slot.
    static constexpr std::size_t kOversizedLength = 6000;

    FaultInjector(const StreamFaults &faults, uint64_t seed);

    // The packets of a frame of `count` packets, in sending order.
    void plan(uint16_t count, std::vector<PlannedPacket> &out);
    // Applies the damage to a datagram of `size` bytes in a buffer of
    // `capacity` (at least kOversizedLength) bytes; returns the size to send.
    static std::size_t damage(PlannedPacket::Damage damage, uint8_t *datagram, std::size_t size,
                              std::size_t capacity);

private:
    bool roll(double probability);

    const StreamFaults m_faults;
    SplitMix m_rng;
};
