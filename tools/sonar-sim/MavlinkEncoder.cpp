/*
 * Packs the simulated vessel's position, attitude and clock into complete MAVLink 2 frames. Each
 * message method scales its values to wire units, collects them in a Payload in wire order and
 * passes the bytes to frame() with the message's id and CRC_EXTRA. frame() adds the header,
 * sequence number and checksum. The sequence number is the only state kept between calls, so one
 * encoder should write all frames of a stream.
 */
#include "MavlinkEncoder.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// Appends fields little-endian, in the order they are given.
class Payload {
public:
    template<typename T> Payload &put(T value)
    {
        T le = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&le), sizeof le);
        return *this;
    }
    // Passes the raw bits through the integer put(), so any byte swap works on an integer and not
    // on a float.
    Payload &putFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return put(bits);
    }
    QByteArray bytes;
};

// 180 degrees gives 1800000000, which still fits int32_t.
int32_t e7(double degrees)
{
    return int32_t(std::llround(degrees * 1e7));
}

// Expects 0 to 360 degrees. The wrap follows the rounding, so 359.996 becomes 36000 and is sent as
// 0.
uint16_t centidegrees(double degrees)
{
    const long c = std::lround(degrees * 100.0);
    return uint16_t(c >= 36000 ? c - 36000 : c);
}

} // namespace

// Needs no table. A result passed back as `crc` continues the sum, which is how frame() adds
// CRC_EXTRA.
uint16_t MavlinkEncoder::crc16(const uint8_t *data, std::size_t size, uint16_t crc)
{
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t tmp = data[i] ^ uint8_t(crc & 0xFF);
        tmp ^= uint8_t(tmp << 4);
        crc = uint16_t((crc >> 8) ^ (uint16_t(tmp) << 8) ^ (uint16_t(tmp) << 3) ^ (tmp >> 4));
    }
    return crc;
}

QByteArray MavlinkEncoder::frame(uint32_t messageId, uint8_t crcExtra, QByteArray payload)
{
    // MAVLink 2 cuts the payload's trailing zero bytes, keeping at least one.
    while (payload.size() > 1 && payload.back() == 0)
        payload.chop(1);
    QByteArray f;
    f.append(char(0xFD));
    f.append(char(payload.size()));
    f.append(char(0)); // incompatibility flags
    f.append(char(0)); // compatibility flags
    f.append(char(m_sequence++));
    f.append(char(1)); // system: the vehicle
    f.append(char(1)); // component: the autopilot
    f.append(char(messageId & 0xFF));
    f.append(char((messageId >> 8) & 0xFF));
    f.append(char((messageId >> 16) & 0xFF));
    f.append(payload);
    // Skips the start byte 0xFD and covers the length byte to the end of the cut payload;
    // CRC_EXTRA is summed but not sent.
    uint16_t crc
        = crc16(reinterpret_cast<const uint8_t *>(f.constData()) + 1, std::size_t(f.size() - 1));
    crc = crc16(&crcExtra, 1, crc);
    f.append(char(crc & 0xFF));
    f.append(char(crc >> 8));
    return f;
}

QByteArray MavlinkEncoder::globalPositionInt(
    const TrackPoint &p, double altitude, double heading, uint32_t bootMs)
{
    // Course runs clockwise from north: 2 m/s at 90 degrees is sent as 0 north and 200 cm/s east.
    const double north = p.speed * std::cos(p.course * kDegToRad);
    const double east = p.speed * std::sin(p.course * kDegToRad);
    Payload b;
    b.put<uint32_t>(bootMs)
        .put<int32_t>(e7(p.latitude))
        .put<int32_t>(e7(p.longitude))
        .put<int32_t>(int32_t(std::lround(altitude * 1000)))
        .put<int32_t>(0)
        .put<int16_t>(int16_t(std::lround(north * 100)))
        .put<int16_t>(int16_t(std::lround(east * 100)))
        .put<int16_t>(0)
        .put<uint16_t>(centidegrees(heading));
    return frame(33, 104, b.bytes);
}

QByteArray MavlinkEncoder::gpsRawInt(const TrackPoint &p, double altitude, int64_t utcMs)
{
    // The fix quality is constant and matches NmeaEncoder::gga: 80 is its HDOP of 0.8, and both
    // give 12 satellites.
    Payload b;
    b.put<uint64_t>(uint64_t(utcMs) * 1000)
        .put<int32_t>(e7(p.latitude))
        .put<int32_t>(e7(p.longitude))
        .put<int32_t>(int32_t(std::lround(altitude * 1000)))
        .put<uint16_t>(80)
        .put<uint16_t>(120)
        .put<uint16_t>(uint16_t(std::lround(p.speed * 100)))
        .put<uint16_t>(centidegrees(p.course))
        .put<uint8_t>(3)
        .put<uint8_t>(12);
    return frame(24, 24, b.bytes);
}

QByteArray MavlinkEncoder::attitude(const Attitude &a, uint32_t bootMs)
{
    // Yaw in (-pi, pi].
    double yaw = std::fmod(a.heading, 360.0);
    if (yaw > 180)
        yaw -= 360;
    Payload b;
    b.put<uint32_t>(bootMs)
        .putFloat(float(a.roll * kDegToRad))
        .putFloat(float(a.pitch * kDegToRad))
        .putFloat(float(yaw * kDegToRad))
        .putFloat(0)
        .putFloat(0)
        .putFloat(0);
    return frame(30, 39, b.bytes);
}

QByteArray MavlinkEncoder::vfrHud(const TrackPoint &p, double altitude, double heading)
{
    // The division drops the fraction of a degree, so 89.99 is sent as 89.
    Payload b;
    b.putFloat(float(p.speed))
        .putFloat(float(p.speed))
        .putFloat(float(altitude))
        .putFloat(0)
        .put<int16_t>(int16_t(centidegrees(heading) / 100))
        .put<uint16_t>(0);
    return frame(74, 20, b.bytes);
}

QByteArray MavlinkEncoder::systemTime(int64_t utcMs, uint32_t bootMs)
{
    // With bootMs 1000 the last two bytes are zero, so frame() sends 10 payload bytes instead of
    // 12.
    Payload b;
    b.put<uint64_t>(uint64_t(utcMs) * 1000).put<uint32_t>(bootMs);
    return frame(2, 137, b.bytes);
}
