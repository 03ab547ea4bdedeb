#pragma once

#include "MavlinkMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Finds MAVLink 2 frames in a byte stream (UDP datagrams, or a serial or TCP
// stream) and decodes the messages the navigation reads. A frame counts only
// when its X.25 checksum, seeded with its message's CRC_EXTRA, matches: a
// frame of a message not known here cannot be checked, so it is passed over
// byte by byte like garbage, and so is a frame whose checksum fails; the
// search goes on from the byte after its start, so garbage never costs a
// good frame that follows it. Memory is one buffer of two frames: input is
// taken as fast as frames are found in it.
//
// In a byte stream a false frame start that claims a long payload holds the
// frames behind it until enough bytes have come to check it. A datagram
// never splits a frame, so feedDatagram settles every start at the
// datagram's end and a good frame is never held back.
class MavlinkParser {
public:
    static constexpr std::size_t kHeaderLength = 10;
    static constexpr std::size_t kSignatureLength = 13;
    static constexpr uint8_t kMagic = 0xFD;
    static constexpr uint8_t kSignedFlag = 0x01;

    enum class Count {
        Decoded,
        BadCrc,
        UnknownMessage, // a frame start with a message id not read here
        IncompatibleFlags, // a checked frame with a flag this reader does not understand
        Truncated, // a frame start cut off by the end of a datagram
        SkippedBytes, // bytes outside any frame
    };
    static constexpr int kCountKinds = int(Count::SkippedBytes) + 1;

    // Feeds bytes; calls onMessage(const MavlinkMessage &) for every decoded frame.
    template<class OnMessage>
    void feed(const uint8_t *data, std::size_t size, OnMessage &&onMessage)
    {
        while (size > 0) {
            const std::size_t taken = take(data, size);
            data += taken;
            size -= taken;
            while (next(m_message, false))
                onMessage(static_cast<const MavlinkMessage &>(m_message));
        }
    }

    // Feeds one whole datagram: nothing of it waits for the next one.
    template<class OnMessage>
    void feedDatagram(const uint8_t *data, std::size_t size, OnMessage &&onMessage)
    {
        feed(data, size, onMessage);
        while (next(m_message, true))
            onMessage(static_cast<const MavlinkMessage &>(m_message));
    }

    uint64_t count(Count kind) const { return m_counts[std::size_t(kind)]; }

    // The CRC_EXTRA of a message read here and its payload length with every
    // extension field; false for other messages.
    static bool messageInfo(uint32_t messageId, uint8_t &crcExtra, std::size_t &maxLength);
    // CRC-16/MCRF4XX (X.25) as MAVLink uses it, continuing from `crc`.
    static uint16_t crc16(const uint8_t *data, std::size_t size, uint16_t crc = 0xFFFF);

private:
    // Copies as much input as the buffer holds; returns how much.
    std::size_t take(const uint8_t *data, std::size_t size);
    // The next decoded frame in the buffer, if a whole one is there. With
    // `settle`, a frame start that is not whole is dropped, not waited for.
    bool next(MavlinkMessage &out, bool settle);
    void drop(std::size_t bytes);
    static void decode(uint32_t messageId, const uint8_t *payload, MavlinkMessage &out);

    std::array<uint8_t, 2 * MavlinkMessage::kMaxFrameLength> m_buffer {};
    std::size_t m_length = 0;
    std::array<uint64_t, kCountKinds> m_counts {};
    MavlinkMessage m_message;
};
