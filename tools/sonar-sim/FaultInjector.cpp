/*
 * Works in two steps: plan() draws random numbers to list a frame's packets, each tagged with at
 * most one kind of damage, and damage() later applies that tag to the finished datagram and
 * returns the length to send. Only plan() advances the generator, so the order of its rolls is
 * part of what a seed reproduces.
 */
#include "FaultInjector.h"

#include "sdk/packageInfo.h"

#include <cstring>
#include <utility>

using namespace KtForwardSDK;

FaultInjector::FaultInjector(const StreamFaults &faults, uint64_t seed)
    : m_faults(faults)
    , m_rng(seed ^ 0xFA017FA017ull)
{
}

bool FaultInjector::roll(double probability)
{
    // Probabilities of 0 or less and 1 or more are decided without drawing a number, so a disabled
    // fault leaves the random sequence untouched.
    return probability > 0 && (probability >= 1 || m_rng.uniform() < probability);
}

void FaultInjector::plan(uint16_t count, std::vector<PlannedPacket> &out)
{
    out.clear();
    const bool loseLast = roll(m_faults.loseLast);
    for (uint16_t k = 0; k < count; ++k) {
        if ((loseLast && k + 1 == count) || roll(m_faults.drop))
            continue;
        PlannedPacket p{k, PlannedPacket::Intact};
        // The chain gives earlier faults precedence: with truncate and oversize both at 0.5, only
        // a quarter of the packets come out oversized.
        if (roll(m_faults.truncate))
            p.damage = roll(0.5) ? PlannedPacket::CutInHeader : PlannedPacket::CutInPayload;
        else if (roll(m_faults.oversize))
            p.damage = PlannedPacket::Oversized;
        else if (roll(m_faults.malformed))
            p.damage = roll(0.5) ? PlannedPacket::PayloadTooLong : PlannedPacket::BadSampleCode;
        out.push_back(p);
        if (roll(m_faults.duplicate))
            out.push_back(p);
    }
    // A swapped pair is left alone afterwards, so a packet moves by one place at most.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        if (roll(m_faults.reorder)) {
            std::swap(out[i], out[i + 1]);
            ++i;
        }
    }
}

std::size_t FaultInjector::damage(PlannedPacket::Damage damage, uint8_t *datagram,
                                  std::size_t size, std::size_t capacity)
{
    switch (damage) {
    case PlannedPacket::Intact:
        return size;
    case PlannedPacket::CutInPayload:
        // Keeps the header and half the payload; size must be at least the header size, as the
        // subtraction is unsigned.
        return kPacketHeaderSize + (size - kPacketHeaderSize) / 2;
    case PlannedPacket::CutInHeader:
        return kPacketHeaderSize / 2;
    case PlannedPacket::Oversized:
        if (capacity < kOversizedLength)
            return size;
        std::memset(datagram + size, 0, kOversizedLength - size);
        return kOversizedLength;
    case PlannedPacket::BadSampleCode:
        datagram[offsetof(packageInfo, dataWidth)] = 5;
        return size;
    case PlannedPacket::PayloadTooLong: {
        // 2-byte samples in rows of 60000: far more than a packet holds.
        const uint16_t rows = 60000;
        datagram[offsetof(packageInfo, dataWidth)] = 1;
        // Even one sample per row would claim 60000 * 2 = 120000 bytes.
        std::memcpy(datagram + offsetof(packageInfo, rowNumPerPack), &rows, sizeof rows);
        return size;
    }
    }
    return size;
}
