/*
 * Splits a built frame into equal-sized datagrams: begin() checks and stores the frame, then
 * write() produces any packet by index. The frame's data is not copied, so it must stay valid
 * until the last write().
 */
#include "Packetiser.h"

#include <cstring>

using namespace KtForwardSDK;

bool Packetiser::begin(const BuiltFrame &frame)
{
    m_header = frame.header;
    m_data = frame.data;
    m_size = frame.size;
    m_payload = packetPayloadSize(m_header);
    if (m_data == nullptr || m_size == 0 || m_payload == 0 || m_payload > kMaxPayloadSize)
        return false;
    // Rounds up: 2500 bytes with a payload of 1000 need 3 packets.
    const std::size_t packets = (m_size + m_payload - 1) / m_payload;
    if (packets > 65535)
        return false;
    m_header.packNumPerFrame = uint16_t(packets);
    return true;
}

std::size_t Packetiser::write(uint16_t index, uint8_t *out) const
{
    packageInfo h = m_header;
    h.packSerialNum = index;
    h.rowSerialNum = uint16_t(std::size_t(index) * h.rowNumPerPack);
    std::memcpy(out, &h, kPacketHeaderSize);
    const std::size_t offset = std::size_t(index) * m_payload;
    const std::size_t available = offset < m_size ? m_size - offset : 0;
    const std::size_t take = available < m_payload ? available : m_payload;
    std::memcpy(out + kPacketHeaderSize, m_data + offset, take);
    // In that example packet 2 takes 500 bytes and gets 500 zeros.
    std::memset(out + kPacketHeaderSize + take, 0, m_payload - take);
    return kPacketHeaderSize + m_payload;
}
