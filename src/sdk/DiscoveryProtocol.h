#pragma once

// The UDP search: the request a host broadcasts to find sonars and the test
// a host applies to a datagram to take it as an answer. Shared by the
// viewer's device search and the simulated head.

#include "DeviceInfoRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace KtForwardSDK {
namespace Discovery {

constexpr uint16_t kSearchPort = 9001;
// "VTSearching" and its terminating NUL: 12 bytes on the wire.
constexpr std::array<uint8_t, 12> kSearchRequest{'V', 'T', 'S', 'e', 'a', 'r',
                                                 'c', 'h', 'i', 'n', 'g', 0};

constexpr bool isSearchRequest(const uint8_t *data, std::size_t size)
{
    if (size != kSearchRequest.size())
        return false;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != kSearchRequest[i])
            return false;
    }
    return true;
}

// An answer starts with 0xA0, or with 0x00 followed by 'V' and 'T'; a host's
// own request (first byte 'V') is not one.
constexpr bool isSearchAnswer(const uint8_t *data, std::size_t size)
{
    if (size >= 1 && data[0] == DeviceInfoRecord::kMarker)
        return true;
    return size >= 3 && data[0] == 0 && data[1] == 'V' && data[2] == 'T';
}

} // namespace Discovery
} // namespace KtForwardSDK
