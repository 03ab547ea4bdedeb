#pragma once

// Writes MAVLink 2 frames (unsigned) of the messages an autopilot sends
// about where it is: GLOBAL_POSITION_INT, GPS_RAW_INT, ATTITUDE, VFR_HUD,
// SYSTEM_TIME. Fields in wire order, trailing zero bytes of the payload cut
// as MAVLink 2 does, X.25 checksum seeded with the message's CRC_EXTRA.

#include "SimTrack.h"

#include <QByteArray>

#include <cstdint>

class MavlinkEncoder {
public:
    struct Attitude {
        double heading = 0, pitch = 0, roll = 0; // degrees
    };

    QByteArray globalPositionInt(
        const TrackPoint &p, double altitude, double heading, uint32_t bootMs);
    QByteArray gpsRawInt(const TrackPoint &p, double altitude, int64_t utcMs);
    QByteArray attitude(const Attitude &a, uint32_t bootMs);
    QByteArray vfrHud(const TrackPoint &p, double altitude, double heading);
    QByteArray systemTime(int64_t utcMs, uint32_t bootMs);

    static uint16_t crc16(const uint8_t *data, std::size_t size, uint16_t crc = 0xFFFF);

private:
    QByteArray frame(uint32_t messageId, uint8_t crcExtra, QByteArray payload);

    uint8_t m_sequence = 0;
};
