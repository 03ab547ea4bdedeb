/*
 * Sorts each received datagram into pushed or dropped, in an order that keeps the counters apart:
 * a failed or held one counts nowhere, a foreign one only as foreign, and the rest count as
 * received before their length is judged.
 */
#include "DatagramIntake.h"

#include "LinkHealth.h"
#include "PacketRing.h"
#include "sdk/packageInfo.h"

#include <cstring>

DatagramIntake::DatagramIntake(PacketRing &ring, LinkHealth *health)
    : m_ring(ring)
    , m_health(health)
    , m_capacity(ring.slotSize())
    , m_buffer(std::make_unique<uint8_t[]>(m_capacity))
{
}

bool DatagramIntake::accept(long received, uint32_t sourceAddress)
{
    if (received < 0 || (m_held && m_held->load(std::memory_order_relaxed)))
        return false;
    if (m_source) {
        const uint32_t accepted = m_source->load(std::memory_order_relaxed);
        if (accepted != 0 && sourceAddress != accepted) {
            // Counted apart: they are no part of the connected head's stream.
            if (m_health)
                m_health->add(LinkHealth::RefusedForeign);
            return false;
        }
    }
    if (m_health) {
        m_health->add(LinkHealth::Datagrams);
        m_health->add(LinkHealth::Bytes, uint64_t(received));
    }
    if (std::size_t(received) > m_capacity) {
        if (m_health)
            m_health->add(LinkHealth::RefusedOversize);
        return false;
    }
    if (std::size_t(received) < KtForwardSDK::kPacketHeaderSize) {
        if (m_health)
            m_health->add(LinkHealth::RefusedShort);
        return false;
    }
    // The buffer is reused, so bytes of an earlier, longer datagram may follow this one. The whole
    // slot is pushed, hence the fill; a datagram of exactly the slot size leaves nothing to fill.
    std::memset(m_buffer.get() + received, 0, m_capacity - std::size_t(received));
    m_ring.push(m_buffer.get(), m_capacity);
    return true;
}
