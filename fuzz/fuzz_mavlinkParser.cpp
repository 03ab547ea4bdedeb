// Bytes from a MAVLink link in receives of any size. Every decoded frame
// must check out again: its length within bounds, its checksum matching,
// what is read from it within range.
// Input: records of [u16 receive length][bytes]; a length with its top bit
// set marks the receive as a whole datagram.
#include "FuzzInput.h"
#include "NavReadingCheck.h"
#include "nav/MavlinkParser.h"
#include "nav/NavReadingFrom.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    MavlinkParser parser;
    std::vector<uint8_t> chunk(1024);
    uint64_t decoded = 0;
    const auto onMessage = [&](const MavlinkMessage &m) {
        ++decoded;
        FUZZ_CHECK(m.frameLength >= MavlinkParser::kHeaderLength + 2
            && m.frameLength <= MavlinkMessage::kMaxFrameLength);
        FUZZ_CHECK(m.frame[0] == MavlinkParser::kMagic);
        const std::size_t payload = m.frame[1];
        uint8_t extra = 0;
        std::size_t maxLength = 0;
        FUZZ_CHECK(MavlinkParser::messageInfo(m.messageId, extra, maxLength));
        uint16_t crc = MavlinkParser::crc16(m.frame.data() + 1, 9 + payload);
        crc = MavlinkParser::crc16(&extra, 1, crc);
        FUZZ_CHECK(
            m.frame[10 + payload] == uint8_t(crc) && m.frame[11 + payload] == uint8_t(crc >> 8));
        checkNavReading(NavReadingFrom::mavlink(m));
    };
    FuzzInput in(data, size);
    while (in.remaining() > 2) {
        const uint16_t field = in.u16();
        const std::size_t length = (field & 0x7fff) % (chunk.size() + 1);
        const std::size_t got = in.bytes(chunk.data(), length);
        if (field & 0x8000)
            parser.feedDatagram(chunk.data(), got, onMessage);
        else
            parser.feed(chunk.data(), got, onMessage);
    }
    FUZZ_CHECK(decoded == parser.count(MavlinkParser::Count::Decoded));
    return 0;
}
