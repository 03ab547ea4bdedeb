#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class LinkHealth;
class PacketRing;

// The step from a received datagram to a ring slot: the receive buffer, the
// length check and the zero fill. Kept apart from the socket loop so that the
// same code can be driven without a network.
class DatagramIntake
{
public:
    // health, when given, counts the datagrams received and refused.
    explicit DatagramIntake(PacketRing &ring, LinkHealth *health = nullptr);

    // While *held is true every datagram is dropped uncounted: a record file
    // playing into the same ring must not be mixed with a sonar that still sends.
    void setHold(const std::atomic<bool> *held) { m_held = held; }

    // While *source is not 0, only datagrams from that IPv4 address (network
    // order) are taken; the others are counted as foreign and dropped: a second
    // sonar sending to the same port must not mix into the picture or a
    // recording. 0 takes datagrams from anywhere. Set before the first accept.
    void setAcceptedSource(const std::atomic<uint32_t> *source) { m_source = source; }

    uint8_t *buffer() { return m_buffer.get(); }
    std::size_t capacity() const { return m_capacity; }

    // received: the datagram's real length, or negative for a failed receive.
    // A datagram that fits is pushed, zero-filled to the slot size; a failed
    // receive, a datagram longer than a slot or one shorter than a packet
    // header (whose missing header bytes would read as zero) is dropped.
    // A held datagram is dropped too, and a foreign one (see
    // setAcceptedSource; sourceAddress in network order). Returns whether it was pushed.
    bool accept(long received, uint32_t sourceAddress = 0);

private:
    PacketRing &m_ring;
    LinkHealth *m_health;
    const std::atomic<bool> *m_held = nullptr;
    const std::atomic<uint32_t> *m_source = nullptr;
    const std::size_t m_capacity;
    std::unique_ptr<uint8_t[]> m_buffer;
};
