#pragma once

// The sonar's TCP command channel: frame layout, command codes, results and
// the acknowledgement. Shared by the viewer's command layer and the simulated
// head. Frames carry no length: the code decides the parameter block.

#include <array>
#include <cstddef>
#include <cstdint>

namespace KtForwardSDK {

using TYPE_SOCKET = uint64_t;
constexpr TYPE_SOCKET kInvalidSocket = ~TYPE_SOCKET(0);
constexpr uint16_t kCommandPort = 5007;

enum KfCMDRet {
    Ok = 0,
    ConnectFailed = 1,
    NoSocket = 2,
    CodeRejected = 3,
    SendFailed = 4,
    BadReply = 5,
    RecvFailed = 6,
};

enum KfCMDInfo : uint8_t {
    SetRecvAddress = 0,
    SyncMode = 1,
    Period = 2,
    WorkMode = 5,
    Start = 6,
    Range = 9,
    PassiveDetection = 11,
    PassiveFrequency = 12,
    TxPower = 16,
    SignalMode = 17,
    TvgPreset = 18,
    SyncDelay = 19,
    SoundSpeed = 20,
    DataSource = 21,
    WindowFunction = 22,
    AdvancedTvg = 23,
    Brightness = 24,
    CompassCalibration = 25,
    RangeResolution = 26,
    AngleResolution = 27,
    TimeService = 28,
    DynamicImprove = 29,
    PressureZero = 30,
    UdpUpload = 31,
    SaveConfig = 32,
    FactoryReset = 33,
    DefaultIp = 36,
    Gamma = 38,
    StaticIpEnable = 39,
    DetectionThreshold = 40,
    VerticalAngle = 41,
    DirectionAngle25D = 42,
    TransmitMode = 48,
    MedianFilter = 49,
    ParamQuery = 64,
    Heartbeat = 77,
    VersionQuery = 78,
    ReceiverUpgrade = 80,
    FirN = 112,
    CentreFrequency = 138,
    AppUpgrade = 165,
};

constexpr std::array<uint8_t, 3> kFrameMagic{'C', 'M', 'D'};
constexpr std::size_t kFrameHeaderSize = 4; // "CMD" and the code
constexpr std::array<uint8_t, 4> kAcknowledgement{'O', 'K', '\n', 0};
constexpr std::size_t kReplyBufferSize = 256;
constexpr std::size_t kParamBlockSize = 4096;
// Firmware image frames: "CMD", code, u32 total length (file size + 8), file bytes.
constexpr std::size_t kImageFrameHeaderSize = 8;
// Images of 1 byte to 10 MiB minus the header.
constexpr uint32_t kMinImageFrameLength = kImageFrameHeaderSize + 1;
constexpr uint32_t kMaxImageFrameLength = 10 * 1024 * 1024;

// Replies the head sends later on the command connection, unprompted by a read.
// Result of a calibration (25) or pressure zeroing (30): code, 0, then "OK\n" or "ERR".
constexpr std::size_t kResultReplySize = 5;
constexpr std::array<uint8_t, 3> kResultOk{'O', 'K', '\n'};
constexpr std::array<uint8_t, 3> kResultError{'E', 'R', 'R'};
// Answer to the version query (78): 'N', 0, the version text, NUL.
constexpr std::array<uint8_t, 2> kVersionReplyPrefix{'N', 0};

// The whole frame length of each code as the system sends it; 0 for a code
// the system never sends and for the firmware image frames, whose length
// travels in the frame.
constexpr std::size_t commandFrameLength(uint8_t code)
{
    switch (code) {
    case CompassCalibration: case PressureZero: case SaveConfig: case FactoryReset: case 37:
    case Heartbeat: case VersionQuery: case ParamQuery:
        return 4;
    case SyncMode: case WorkMode: case Start: case PassiveDetection: case TxPower: case SignalMode:
    case TvgPreset: case DataSource: case WindowFunction: case Brightness: case DynamicImprove:
    case UdpUpload: case StaticIpEnable: case DetectionThreshold: case TransmitMode:
    case MedianFilter:
        return 5;
    case 35: case FirN:
        return 6;
    case DefaultIp: case Range:
    case Period: case PassiveFrequency: case SyncDelay: case SoundSpeed: case RangeResolution:
    case AngleResolution: case Gamma: case VerticalAngle: case DirectionAngle25D:
    case CentreFrequency:
        return 8;
    case SetRecvAddress:
        return 10;
    case TimeService:
        return 12;
    case AdvancedTvg:
        return 16;
    case 86:
        return 8;
    case 81: case 82: case 83: case 85:
        return 11;
    default:
        return 0;
    }
}

// IPv4 addresses travel with their octets reversed: o1.o2.o3.o4 as o4, o3, o2, o1.
constexpr std::array<uint8_t, 4> reversedOctets(const std::array<uint8_t, 4> &dotted)
{
    return {dotted[3], dotted[2], dotted[1], dotted[0]};
}

} // namespace KtForwardSDK
