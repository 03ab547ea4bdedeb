#include "DatagramIntake.h"

#include "PacketRing.h"

#include <cstring>

DatagramIntake::DatagramIntake(PacketRing &ring)
    : m_ring(ring)
    , m_capacity(ring.slotSize())
    , m_buffer(std::make_unique<uint8_t[]>(m_capacity))
{
}

bool DatagramIntake::accept(long received)
{
    if (received < 0 || std::size_t(received) > m_capacity)
        return false;
    std::memset(m_buffer.get() + received, 0, m_capacity - std::size_t(received));
    m_ring.push(m_buffer.get(), m_capacity);
    return true;
}
