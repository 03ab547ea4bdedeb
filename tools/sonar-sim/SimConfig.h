#pragma once

// Everything the simulated head is configured with at start-up: what it says
// about itself, the frame formats it sends, its initial settings, the scene,
// the delays of its slow operations and the faults it injects.

#include "SimTrack.h"

#include <QHostAddress>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct WorkModeEntry
{
    float frequencyHz = 0;
    float maxRange = 0;
    bool selectable = false;
};

// The contents of the device information record.
struct DeviceDescription
{
    QString name = QStringLiteral("VTSIM-720");
    uint32_t capability = 0;
    uint8_t baseBrightness = 16;
    bool has25DMode = false;
    bool hasTransmitModes = false;
    // Index = work-mode number; the mode count is the size (at most 8).
    std::vector<WorkModeEntry> modes{{720000.0f, 120.0f, true}, {1200000.0f, 40.0f, true}};
    QString versionText = QStringLiteral("V2.3.1-SIM");
};

// The work mode that carries direction-of-arrival data.
constexpr uint8_t kDoaWorkMode = 3;

// Sizes and sample codes of the frames; fixed for a run.
struct FrameFormat
{
    uint16_t beams = 512;
    uint16_t samples = 1000;      // range samples while no range resolution is set
    uint8_t beamSampleCode = 0;   // 0: 8-bit, 1: 16-bit
    float aperture = 120.0f;      // degrees; 360 is a full circle
    uint16_t channels = 64;
    uint8_t channelSampleCode = 17; // 0, 1, or 17 (I/Q pairs)
    uint16_t doaBins = 256;
};

// Probabilities (0..1) of the data-stream faults, per packet or per frame.
struct StreamFaults
{
    double drop = 0;      // per packet
    double duplicate = 0; // per packet
    double reorder = 0;   // per packet: swapped with the next one
    double loseLast = 0;  // per frame: its last packet is not sent
    double truncate = 0;  // per packet: cut inside its payload
    double oversize = 0;  // per packet: padded beyond a packet slot
    double malformed = 0; // per packet: header with an unknown sample code or an impossible payload
};

// A set of command codes; `all` matches every code.
struct CodeSet
{
    bool all = false;
    std::vector<uint8_t> codes;
    bool contains(uint8_t code) const;
    bool empty() const { return !all && codes.empty(); }
};

struct CommandFaults
{
    int ackDelayMs = 0;     // every acknowledgement waits this long
    CodeSet withholdAck;    // these codes are applied but never acknowledged
    CodeSet badReply;       // these codes get a reply that is not the acknowledgement
    int closeAfter = 0;     // > 0: the connection is closed on this command, unanswered
    bool noDiscovery = false;
};

struct NetworkConfig
{
    QHostAddress bindAddress;
    uint16_t commandPort = 5007;
    uint16_t discoveryPort = 9001;
    QHostAddress streamHost; // null: wait for the receive-address command
    uint16_t streamPort = 0;
    bool autostart = false;
};

// Initial values of the settings a client can change.
struct InitialSettings
{
    float range = 0; // 0: the maximum range of the initial work mode
    float period = 0;
    uint8_t workMode = 0;
    uint8_t dataSource = 0;
    uint8_t power = 80;
    uint8_t brightness = 16;
    float gamma = 1.0f;
    uint8_t tvgPreset = 3;
};

// Faults of the navigation output: probabilities per sentence or frame
// (checksum) or per send cycle (gap, jump).
struct NavOutputFaults
{
    double badChecksum = 0; // the checksum does not match
    double gap = 0;         // nothing is sent for kGapSeconds
    double jump = 0;        // the position of this cycle lies about a kilometre off
    double freezeAfter = -1; // >= 0: from this many seconds on the fix stops changing
    static constexpr double kGapSeconds = 5;
};

// A point target that stays where it is in the world while the head moves.
struct WorldTargetConfig {
    bool set = false;
    double latitude = 0; // degrees
    double longitude = 0;
};

// Where the simulated vessel goes, whether the head reports it in its
// packet headers, where NMEA 0183 and MAVLink 2 about it are sent, and
// what lies fixed in the world around it.
struct NavOutputConfig
{
    bool trackSet = false; // a track option was given
    TrackConfig track;
    WorldTargetConfig target;
    bool headFix = true;   // false: the headers carry no position or attitude
    QHostAddress nmeaHost;
    uint16_t nmeaPort = 0;
    QHostAddress mavlinkHost;
    uint16_t mavlinkPort = 0;
    double rateHz = 1;
    NavOutputFaults faults;

    // A target fixed in the world needs the head's place in it.
    bool trackOn() const { return trackSet || target.set || nmeaPort != 0 || mavlinkPort != 0; }
};

struct SimConfig
{
    DeviceDescription device;
    FrameFormat format;
    InitialSettings initial;
    NetworkConfig network;
    uint64_t seed = 1;
    int compassDelayMs = 3000;
    bool compassSucceeds = true;
    int pressureDelayMs = 1000;
    StreamFaults streamFaults;
    CommandFaults commandFaults;
    NavOutputConfig nav;
    double benchSeconds = 0; // > 0: measure the stream instead of serving
};
