/*
 * Finds MAVLink 2 frames in a stream of bytes that may begin anywhere and hold noise between
 * frames. Bytes enter a fixed buffer through take(), and next() works at the front of it until it
 * has a whole, checked frame or needs more bytes. The two calls take turns: next() is repeated
 * until it returns false, which makes room for more input. What is passed over is counted by cause
 * in m_counts, and a decoded frame is handed out both as typed fields and as raw bytes.
 */
#include "MavlinkParser.h"

#include <algorithm>
#include <cstring>

namespace {

// A copy instead of a pointer cast, since a field may lie at an address not aligned for its type.
template<class T> T read(const uint8_t *p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Little-endian fields at their wire offsets (largest types first).
class PayloadReader {
public:
    explicit PayloadReader(const uint8_t *p)
        : m_p(p)
    {
    }
    // The offset moves by the size of the type read, so calls must follow the wire order with the
    // exact types; one wrong type shifts every later field. The reader does not know where the
    // payload ends, so the caller must supply enough bytes.
    template<class T> T next()
    {
        const T v = read<T>(m_p + m_offset);
        m_offset += sizeof(T);
        return v;
    }

private:
    const uint8_t *m_p;
    std::size_t m_offset = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are read in the host's order");

} // namespace

// crcExtra is the byte MAVLink derives from a message's definition, so a sender with a different
// definition fails the checksum. maxLength is the sum of the fields decode() reads, extensions
// included: 8 + 4 = 12 for MavlinkSystemTime. For an id not listed both outputs are left
// untouched.
bool MavlinkParser::messageInfo(uint32_t messageId, uint8_t &crcExtra, std::size_t &maxLength)
{
    switch (messageId) {
    case MavlinkSystemTime::kId:
        crcExtra = 137;
        maxLength = 12;
        return true;
    case MavlinkGpsRawInt::kId:
        crcExtra = 24;
        maxLength = 52;
        return true;
    case MavlinkAttitude::kId:
        crcExtra = 39;
        maxLength = 28;
        return true;
    case MavlinkGlobalPositionInt::kId:
        crcExtra = 104;
        maxLength = 28;
        return true;
    case MavlinkVfrHud::kId:
        crcExtra = 20;
        maxLength = 20;
        return true;
    default:
        return false;
    }
}

// The checksum MAVLink uses, worked out byte by byte without a table. Passing an earlier result as
// crc carries the sum on over a further piece of data.
uint16_t MavlinkParser::crc16(const uint8_t *data, std::size_t size, uint16_t crc)
{
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t tmp = uint8_t(data[i] ^ uint8_t(crc & 0xff));
        tmp = uint8_t(tmp ^ uint8_t(tmp << 4));
        crc = uint16_t((crc >> 8) ^ (uint16_t(tmp) << 8) ^ (uint16_t(tmp) << 3) ^ (tmp >> 4));
    }
    return crc;
}

std::size_t MavlinkParser::take(const uint8_t *data, std::size_t size)
{
    // Accepts only what fits and returns that number, 0 when the buffer is full; the caller has to
    // offer the rest again later.
    const std::size_t n = std::min(size, m_buffer.size() - m_length);
    std::memcpy(m_buffer.data() + m_length, data, n);
    m_length += n;
    return n;
}

void MavlinkParser::drop(std::size_t bytes)
{
    // The two ranges can overlap, which memcpy does not allow. bytes must not exceed m_length, or
    // the subtraction wraps around.
    std::memmove(m_buffer.data(), m_buffer.data() + bytes, m_length - bytes);
    m_length -= bytes;
}

// With settle false, an incomplete frame stays in the buffer to wait for more bytes. With settle
// true none are expected: it is counted as truncated and the search goes on behind its first byte.
// out is written only when true is returned.
bool MavlinkParser::next(MavlinkMessage &out, bool settle)
{
    for (;;) {
        const uint8_t *start
            = static_cast<const uint8_t *>(std::memchr(m_buffer.data(), kMagic, m_length));
        const std::size_t garbage = start ? std::size_t(start - m_buffer.data()) : m_length;
        if (garbage > 0) {
            m_counts[std::size_t(Count::SkippedBytes)] += garbage;
            drop(garbage);
        }
        if (m_length == 0)
            return false;
        if (m_length < kHeaderLength) {
            if (!settle)
                return false;
            ++m_counts[std::size_t(Count::Truncated)];
            drop(1);
            continue;
        }
        const uint8_t *b = m_buffer.data();
        const std::size_t payloadLength = b[1];
        const uint8_t incompat = b[2];
        const bool isSigned = (incompat & kSignedFlag) != 0;
        // For an unsigned payload of 28 bytes this is 10 + 28 + 2 = 40; a signature adds 13.
        const std::size_t frameLength
            = kHeaderLength + payloadLength + 2 + (isSigned ? kSignatureLength : 0);
        const uint32_t messageId = uint32_t(b[7]) | uint32_t(b[8]) << 8 | uint32_t(b[9]) << 16;
        uint8_t crcExtra = 0;
        std::size_t maxLength = 0;
        // Looked up before waiting for the rest of the frame: without crcExtra the frame cannot be
        // checked, so a length read from it proves nothing.
        if (!messageInfo(messageId, crcExtra, maxLength)) {
            ++m_counts[std::size_t(Count::UnknownMessage)];
            // Just the start byte goes, not the claimed length: it may have been an ordinary data
            // byte, with a real frame beginning inside the supposed one.
            drop(1);
            continue;
        }
        // The buffer holds two frames of the greatest length: a whole frame fits.
        if (m_length < frameLength) {
            if (!settle)
                return false;
            ++m_counts[std::size_t(Count::Truncated)];
            drop(1);
            continue;
        }
        // The sum leaves out the start byte and ends with crcExtra, which is not itself sent.
        uint16_t crc = crc16(b + 1, kHeaderLength - 1 + payloadLength);
        crc = crc16(&crcExtra, 1, crc);
        if (crc != read<uint16_t>(b + kHeaderLength + payloadLength)) {
            ++m_counts[std::size_t(Count::BadCrc)];
            drop(1);
            continue;
        }
        // Tested after the checksum, when the length can be relied on, so the whole frame is
        // dropped instead of one byte.
        if ((incompat & ~kSignedFlag) != 0) {
            ++m_counts[std::size_t(Count::IncompatibleFlags)];
            drop(frameLength);
            continue;
        }
        // A sender leaves trailing zero bytes off; they are read back as zero.
        // Bytes past the fields known here (newer extensions) are not read.
        std::array<uint8_t, 255> payload {};
        std::memcpy(payload.data(), b + kHeaderLength, std::min(payloadLength, maxLength));
        out.sequence = b[4];
        out.systemId = b[5];
        out.componentId = b[6];
        out.messageId = messageId;
        out.isSigned = isSigned;
        decode(messageId, payload.data(), out);
        // Must come before drop(), which moves the buffer's contents under b.
        std::memcpy(out.frame.data(), b, frameLength);
        out.frameLength = frameLength;
        ++m_counts[std::size_t(Count::Decoded)];
        drop(frameLength);
        return true;
    }
}

// payload must hold at least the maxLength that messageInfo() gives for the id, zero-filled where
// the sender cut it short.
void MavlinkParser::decode(uint32_t messageId, const uint8_t *payload, MavlinkMessage &out)
{
    PayloadReader r(payload);
    switch (messageId) {
    case MavlinkSystemTime::kId: {
        MavlinkSystemTime m;
        m.timeUnixUsec = r.next<uint64_t>();
        m.timeBootMs = r.next<uint32_t>();
        out.payload = m;
        break;
    }
    case MavlinkGpsRawInt::kId: {
        MavlinkGpsRawInt m;
        m.timeUsec = r.next<uint64_t>();
        m.lat = r.next<int32_t>();
        m.lon = r.next<int32_t>();
        m.alt = r.next<int32_t>();
        m.eph = r.next<uint16_t>();
        m.epv = r.next<uint16_t>();
        m.vel = r.next<uint16_t>();
        m.cog = r.next<uint16_t>();
        m.fixType = r.next<uint8_t>();
        m.satellitesVisible = r.next<uint8_t>();
        // The extensions begin here, after 30 bytes, and follow in declared order rather than by
        // size. A sender without them leaves them reading as zero.
        m.altEllipsoid = r.next<int32_t>();
        m.hAcc = r.next<uint32_t>();
        m.vAcc = r.next<uint32_t>();
        m.velAcc = r.next<uint32_t>();
        m.hdgAcc = r.next<uint32_t>();
        m.yaw = r.next<uint16_t>();
        out.payload = m;
        break;
    }
    case MavlinkAttitude::kId: {
        MavlinkAttitude m;
        m.timeBootMs = r.next<uint32_t>();
        m.roll = r.next<float>();
        m.pitch = r.next<float>();
        m.yaw = r.next<float>();
        m.rollspeed = r.next<float>();
        m.pitchspeed = r.next<float>();
        m.yawspeed = r.next<float>();
        out.payload = m;
        break;
    }
    case MavlinkGlobalPositionInt::kId: {
        MavlinkGlobalPositionInt m;
        m.timeBootMs = r.next<uint32_t>();
        m.lat = r.next<int32_t>();
        m.lon = r.next<int32_t>();
        m.alt = r.next<int32_t>();
        m.relativeAlt = r.next<int32_t>();
        m.vx = r.next<int16_t>();
        m.vy = r.next<int16_t>();
        m.vz = r.next<int16_t>();
        m.hdg = r.next<uint16_t>();
        out.payload = m;
        break;
    }
    case MavlinkVfrHud::kId: {
        MavlinkVfrHud m;
        // Four floats and two 16-bit fields make the 20 bytes messageInfo() states.
        m.airspeed = r.next<float>();
        m.groundspeed = r.next<float>();
        m.alt = r.next<float>();
        m.climb = r.next<float>();
        m.heading = r.next<int16_t>();
        m.throttle = r.next<uint16_t>();
        out.payload = m;
        break;
    }
    default:
        break;
    }
}
