#pragma once

// Cuts the byte stream of the command connection into command frames. Frames
// carry no length: the code decides it. Bytes that do not start a frame are
// skipped up to the next "CMD", so a client that sends a frame of the wrong
// length loses only that frame. Firmware images are counted, not kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ParsedCommand
{
    enum Kind {
        Setting,       // a frame of known length; `frame` holds it whole
        FirmwareImage, // a whole firmware image frame was consumed
        Unknown,       // a code whose frame length is unknown; its header was dropped
        BadImage,      // a firmware header with an impossible length; its header was dropped
    };
    Kind kind = Setting;
    uint8_t code = 0;
    std::array<uint8_t, 16> frame{}; // Setting: the frame bytes
    std::size_t length = 0;          // Setting: frame length; FirmwareImage: total length

    // Parameter bytes of a Setting frame, read little-endian and unaligned.
    uint8_t u8(std::size_t offset) const { return frame[offset]; }
    uint16_t u16(std::size_t offset) const;
    uint32_t u32(std::size_t offset) const;
    uint64_t u64(std::size_t offset) const;
    float f32(std::size_t offset) const;
};

class CommandParser
{
public:
    // Appends the commands completed by these bytes to `out`.
    void feed(const uint8_t *data, std::size_t size, std::vector<ParsedCommand> &out);
    void reset();
    // Bytes dropped while looking for the start of a frame.
    std::size_t skippedBytes() const { return m_skipped; }
    // True while the bytes of a firmware image are being consumed.
    bool inImage() const { return m_imageRemaining > 0; }

private:
    void dropTo(std::size_t count);
    bool resync();

    std::array<uint8_t, 16> m_pending{};
    std::size_t m_pendingSize = 0;
    uint8_t m_imageCode = 0;
    uint32_t m_imageLength = 0;
    uint32_t m_imageRemaining = 0;
    std::size_t m_skipped = 0;
};
