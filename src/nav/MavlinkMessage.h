#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <variant>

// The MAVLink 2 messages the navigation reads, field for field as the common
// message set defines them (units as sent: degrees * 1e7, millimetres,
// centidegrees, radians, microseconds).
struct MavlinkSystemTime {
    static constexpr uint32_t kId = 2;
    uint64_t timeUnixUsec = 0;
    uint32_t timeBootMs = 0;
};

struct MavlinkGpsRawInt {
    static constexpr uint32_t kId = 24;
    uint64_t timeUsec = 0;
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t alt = 0;
    uint16_t eph = 0;
    uint16_t epv = 0;
    uint16_t vel = 0;
    uint16_t cog = 0;
    uint8_t fixType = 0;
    uint8_t satellitesVisible = 0;
    // Extension fields: zero when the sender does not have them.
    int32_t altEllipsoid = 0;
    uint32_t hAcc = 0;
    uint32_t vAcc = 0;
    uint32_t velAcc = 0;
    uint32_t hdgAcc = 0;
    uint16_t yaw = 0;
};

struct MavlinkAttitude {
    static constexpr uint32_t kId = 30;
    uint32_t timeBootMs = 0;
    float roll = 0;
    float pitch = 0;
    float yaw = 0;
    float rollspeed = 0;
    float pitchspeed = 0;
    float yawspeed = 0;
};

struct MavlinkGlobalPositionInt {
    static constexpr uint32_t kId = 33;
    uint32_t timeBootMs = 0;
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t alt = 0;
    int32_t relativeAlt = 0;
    int16_t vx = 0;
    int16_t vy = 0;
    int16_t vz = 0;
    uint16_t hdg = 0;
};

struct MavlinkVfrHud {
    static constexpr uint32_t kId = 74;
    float airspeed = 0;
    float groundspeed = 0;
    float alt = 0;
    float climb = 0;
    int16_t heading = 0;
    uint16_t throttle = 0;
};

// One decoded frame: its header, its message and its bytes as received.
struct MavlinkMessage {
    static constexpr std::size_t kMaxFrameLength = 10 + 255 + 2 + 13;

    uint8_t sequence = 0;
    uint8_t systemId = 0;
    uint8_t componentId = 0;
    uint32_t messageId = 0;
    bool isSigned = false;
    std::variant<MavlinkSystemTime, MavlinkGpsRawInt, MavlinkAttitude, MavlinkGlobalPositionInt,
        MavlinkVfrHud>
        payload;
    std::array<uint8_t, kMaxFrameLength> frame {};
    std::size_t frameLength = 0;
};
