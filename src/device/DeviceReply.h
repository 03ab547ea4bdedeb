#pragma once

// Tells apart the kinds of bytes that one receive on the command connection
// can bring after a command was acknowledged. Pure and allocation-free: it
// only looks inside the bytes it is given, whatever they hold.

#include <cstddef>
#include <cstdint>
#include <cstring>

struct DeviceReply {
    enum Kind {
        Ignored, // nothing worth a look: two bytes or fewer
        Result, // exactly five bytes: the delayed result of an earlier command
        Version, // 'N', 0, then the version text up to the first NUL
        Other, // anything else, only logged
    };
    Kind kind = Ignored;
    // Version: where the text lies in the received bytes.
    std::size_t textOffset = 0;
    std::size_t textLength = 0;
};

constexpr std::size_t kDeviceResultLength = 5;

inline DeviceReply parseDeviceReply(const uint8_t *data, std::size_t length)
{
    DeviceReply reply;
    if (!data || length <= 2)
        return reply;
    // Five bytes are a result even when they start like a version answer.
    if (length == kDeviceResultLength) {
        reply.kind = DeviceReply::Result;
        return reply;
    }
    if (data[0] != 'N' || data[1] != 0) {
        reply.kind = DeviceReply::Other;
        return reply;
    }
    reply.kind = DeviceReply::Version;
    reply.textOffset = 2;
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data + 2, 0, length - 2));
    reply.textLength = nul ? std::size_t(nul - (data + 2)) : length - 2;
    return reply;
}
