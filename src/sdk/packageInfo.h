#pragma once

// The header of every sonar data packet and the record of a frame. The head
// sends it packed and little-endian; the struct mirrors that byte for byte so
// a packet can be copied into it directly.

#include <cstddef>
#include <cstdint>

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "packageInfo is read from the wire as-is and needs a little-endian host"
#endif

namespace KtForwardSDK {

// One datagram, one ring slot, one record in a record file.
constexpr std::size_t kPacketSlotSize = 5800;
constexpr std::size_t kPacketHeaderSize = 256;
constexpr std::size_t kMaxPayloadSize = kPacketSlotSize - kPacketHeaderSize; // 5544
constexpr std::size_t kRingSlotCount = 12000;
// A frame can span every slot of the ring: 69,600,000 bytes.
constexpr std::size_t kFrameBufferSize = kPacketSlotSize * kRingSlotCount;

#pragma pack(push, 1)
struct packageInfo
{
    uint8_t packType;
    uint8_t dataWidth;
    uint32_t packTime1;
    uint16_t packTime2;
    uint16_t numPerRow;
    uint16_t numPerCol;
    uint16_t rowNumPerPack;
    uint16_t rowSerialNum;
    uint16_t packSerialNum;
    uint16_t packNumPerFrame;
    uint32_t frameSerialNum;
    uint8_t reserved24[8];
    char deviceName[15];
    uint8_t workMode;
    float acousticVelocity;
    uint32_t dataHeight;
    float maxDist;
    float distReso;
    float horAngleReso;
    float verAngleReso;
    float longitude;
    float latitude;
    float altitude;
    float status;
    float yaw;
    float pitch;
    float roll;
    float speed;
    float direction;
    uint8_t syncModel;
    float workCycle;
    uint8_t power;
    uint8_t sigModel;
    uint8_t TVGSet;
    uint32_t syncDelay;
    uint8_t windowFunc;
    float TVGA;
    float TVGB;
    float TVGC;
    uint8_t brightness;
    uint8_t dynImprove;
    uint8_t aesaMode;
    float press;
    float temp1;
    float temp2;
    uint64_t utcTime;
    uint8_t reserved156[12];
    float gamma;
    uint8_t reserved172[4];
    float doaFreq;
    float doaFregValue;
    float doa;
    float doaValue;
    float trx25DDirectionAngle;
    uint8_t reserved196[60];
};
#pragma pack(pop)

static_assert(sizeof(packageInfo) == kPacketHeaderSize);
static_assert(offsetof(packageInfo, packTime1) == 2);
static_assert(offsetof(packageInfo, packTime2) == 6);
static_assert(offsetof(packageInfo, numPerRow) == 8);
static_assert(offsetof(packageInfo, numPerCol) == 10);
static_assert(offsetof(packageInfo, rowNumPerPack) == 12);
static_assert(offsetof(packageInfo, rowSerialNum) == 14);
static_assert(offsetof(packageInfo, packSerialNum) == 16);
static_assert(offsetof(packageInfo, packNumPerFrame) == 18);
static_assert(offsetof(packageInfo, frameSerialNum) == 20);
static_assert(offsetof(packageInfo, deviceName) == 32);
static_assert(offsetof(packageInfo, workMode) == 47);
static_assert(offsetof(packageInfo, acousticVelocity) == 48);
static_assert(offsetof(packageInfo, dataHeight) == 52);
static_assert(offsetof(packageInfo, maxDist) == 56);
static_assert(offsetof(packageInfo, distReso) == 60);
static_assert(offsetof(packageInfo, horAngleReso) == 64);
static_assert(offsetof(packageInfo, verAngleReso) == 68);
static_assert(offsetof(packageInfo, longitude) == 72);
static_assert(offsetof(packageInfo, latitude) == 76);
static_assert(offsetof(packageInfo, altitude) == 80);
static_assert(offsetof(packageInfo, status) == 84);
static_assert(offsetof(packageInfo, yaw) == 88);
static_assert(offsetof(packageInfo, pitch) == 92);
static_assert(offsetof(packageInfo, roll) == 96);
static_assert(offsetof(packageInfo, speed) == 100);
static_assert(offsetof(packageInfo, direction) == 104);
static_assert(offsetof(packageInfo, syncModel) == 108);
static_assert(offsetof(packageInfo, workCycle) == 109);
static_assert(offsetof(packageInfo, power) == 113);
static_assert(offsetof(packageInfo, sigModel) == 114);
static_assert(offsetof(packageInfo, TVGSet) == 115);
static_assert(offsetof(packageInfo, syncDelay) == 116);
static_assert(offsetof(packageInfo, windowFunc) == 120);
static_assert(offsetof(packageInfo, TVGA) == 121);
static_assert(offsetof(packageInfo, TVGB) == 125);
static_assert(offsetof(packageInfo, TVGC) == 129);
static_assert(offsetof(packageInfo, brightness) == 133);
static_assert(offsetof(packageInfo, dynImprove) == 134);
static_assert(offsetof(packageInfo, aesaMode) == 135);
static_assert(offsetof(packageInfo, press) == 136);
static_assert(offsetof(packageInfo, temp1) == 140);
static_assert(offsetof(packageInfo, temp2) == 144);
static_assert(offsetof(packageInfo, utcTime) == 148);
static_assert(offsetof(packageInfo, gamma) == 168);
static_assert(offsetof(packageInfo, doaFreq) == 176);
static_assert(offsetof(packageInfo, doaFregValue) == 180);
static_assert(offsetof(packageInfo, doa) == 184);
static_assert(offsetof(packageInfo, doaValue) == 188);
static_assert(offsetof(packageInfo, trx25DDirectionAngle) == 192);

// Frame kinds carried in packType.
enum FrameKind : uint8_t {
    kBeamData = 0,
    kChannelData = 1,
    kFanImage = 2,
    kPngImage = 3,
    kJpegImage = 4,
    kDoaData = 5,
};

// Bytes per sample for a sample code (dataWidth); 0 for a code the system
// does not know, which makes the packet unusable.
constexpr int bytesPerSample(uint8_t sampleCode)
{
    switch (sampleCode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 8;
    case 16: return 2;
    case 17: return 4;
    case 18: return 8;
    case 19: return 16;
    case 48: return 2;
    case 49: return 4;
    case 50: return 8;
    default: return 0;
    }
}

// Payload bytes each packet of the frame carries (L), from its header;
// 0 when the sample code is unknown.
constexpr std::size_t packetPayloadSize(const packageInfo &h)
{
    return std::size_t(h.numPerRow) * std::size_t(h.rowNumPerPack)
        * std::size_t(bytesPerSample(h.dataWidth));
}

// The horizontal aperture in degrees: values below 3 are the beam spacing.
inline float horizontalAperture(const packageInfo &h)
{
    return h.horAngleReso < 3.0f ? h.horAngleReso * float(h.numPerRow) : h.horAngleReso;
}

} // namespace KtForwardSDK
