#pragma once

// Cuts a built frame into packets: each packet is the frame header with its
// own serial numbers, followed by L = numPerRow x rowNumPerPack x bytes per
// sample bytes of the frame data, packet k carrying bytes k*L onwards; the
// last packet is filled up with zeros.

#include "FrameBuilder.h"

#include <cstddef>
#include <cstdint>

class Packetiser
{
public:
    // Prepares the header fields shared by all packets of the frame; false
    // when the frame cannot be sent (no data, a payload longer than a
    // packet holds, more packets than a frame can number).
    bool begin(const BuiltFrame &frame);

    uint16_t packetCount() const { return m_header.packNumPerFrame; }
    std::size_t payloadLength() const { return m_payload; }
    std::size_t datagramSize() const { return KtForwardSDK::kPacketHeaderSize + m_payload; }

    // Writes packet `index` to `out` (at least datagramSize() bytes); returns its size.
    std::size_t write(uint16_t index, uint8_t *out) const;

private:
    KtForwardSDK::packageInfo m_header{};
    const uint8_t *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_payload = 0;
};
