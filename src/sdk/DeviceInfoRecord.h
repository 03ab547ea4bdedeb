#pragma once

// The device information record a sonar sends in its discovery answer: a
// 128-byte head followed by eight 96-byte work-mode entries, little-endian.
// Shared by the viewer (reading) and the simulated head (writing).

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KtForwardSDK {
namespace DeviceInfoRecord {

constexpr std::size_t kSize = 896;
// A discovery answer is at most this long; its first kSize bytes are the record.
constexpr std::size_t kMaxAnswerSize = 1024;
constexpr std::size_t kWorkModeCount = 8;

constexpr std::size_t kMarkerOffset = 0; // 0xA0, or 0x00 followed by 'V', 'T'
constexpr uint8_t kMarker = 0xA0;
constexpr std::size_t kNameOffset = 1;
constexpr std::size_t kNameSize = 15;
constexpr std::size_t kCapabilityOffset = 24;      // uint32
constexpr std::size_t kModeCountOffset = 28;       // uint8
constexpr std::size_t kBaseBrightnessOffset = 29;  // uint8
constexpr std::size_t kSelectableModeOffset = 30;  // uint8 per mode 0..7
constexpr std::size_t kDoaModeFlagOffset = 33;     // the selectable flag of mode 3
constexpr std::size_t k25DModeFlagOffset = 38;     // uint8
constexpr std::size_t kTransmitModeFlagOffset = 39; // uint8
constexpr std::size_t kWorkModeTableOffset = 128;
constexpr std::size_t kWorkModeEntrySize = 96;
constexpr std::size_t kFrequencyInEntry = 0; // float, Hz
constexpr std::size_t kMaxRangeInEntry = 56; // float, metres

constexpr std::size_t frequencyOffset(std::size_t mode)
{
    return kWorkModeTableOffset + kWorkModeEntrySize * mode + kFrequencyInEntry;
}
constexpr std::size_t maxRangeOffset(std::size_t mode)
{
    return kWorkModeTableOffset + kWorkModeEntrySize * mode + kMaxRangeInEntry;
}
static_assert(frequencyOffset(0) == 128 && maxRangeOffset(0) == 184);
static_assert(maxRangeOffset(kWorkModeCount - 1) + 4 <= kSize);

// Unaligned little-endian access within a record of kSize bytes.
template<typename T>
T read(const uint8_t *record, std::size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}
template<typename T>
void write(uint8_t *record, std::size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

} // namespace DeviceInfoRecord
} // namespace KtForwardSDK
