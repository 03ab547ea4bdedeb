/*
 * Collects incoming bytes in a 16-byte buffer until they form a frame, then hands the frame out as
 * a ParsedCommand. feed() adds one byte at a time, and resync() strips the front until it matches
 * the magic, after which the code byte selects the frame length. The body of a firmware image
 * bypasses the buffer and only lowers a counter. All progress lives in members, so a frame split
 * over several reads is completed by a later feed(); reset() is needed before bytes of another
 * stream.
 */
#include "CommandParser.h"

#include "sdk/CommandProtocol.h"

#include <algorithm>
#include <cstring>

using namespace KtForwardSDK;

// Offsets count from the start of the frame, magic included, and nothing checks them: offset plus
// the value's size must stay within the 16 bytes.
uint16_t ParsedCommand::u16(std::size_t offset) const
{
    uint16_t v;
    std::memcpy(&v, frame.data() + offset, sizeof v);
    return v;
}

uint32_t ParsedCommand::u32(std::size_t offset) const
{
    uint32_t v;
    std::memcpy(&v, frame.data() + offset, sizeof v);
    return v;
}

uint64_t ParsedCommand::u64(std::size_t offset) const
{
    uint64_t v;
    std::memcpy(&v, frame.data() + offset, sizeof v);
    return v;
}

float ParsedCommand::f32(std::size_t offset) const
{
    float v;
    std::memcpy(&v, frame.data() + offset, sizeof v);
    return v;
}

void CommandParser::reset()
{
    // The image code and length may stay stale, as they are read only while m_imageRemaining is
    // above zero.
    m_pendingSize = 0;
    m_imageRemaining = 0;
    m_skipped = 0;
}

void CommandParser::dropTo(std::size_t count)
{
    // The ranges can overlap, hence memmove. `count` must not exceed m_pendingSize, or the
    // unsigned subtraction wraps.
    std::memmove(m_pending.data(), m_pending.data() + count, m_pendingSize - count);
    m_pendingSize -= count;
}

// Drops leading bytes until the pending bytes could be the start of "CMD".
// Returns whether a whole header (magic and code) is pending.
bool CommandParser::resync()
{
    while (m_pendingSize > 0) {
        // Only the bytes present are compared, so a lone "CM" is kept to wait for its "D". For
        // "CCMD", the second C mismatches, one byte is dropped and counted, and the rest grows
        // into a valid magic.
        const std::size_t n = std::min(m_pendingSize, kFrameMagic.size());
        if (std::equal(m_pending.begin(), m_pending.begin() + n, kFrameMagic.begin()))
            break;
        dropTo(1);
        ++m_skipped;
    }
    return m_pendingSize >= kFrameHeaderSize;
}

void CommandParser::feed(const uint8_t *data, std::size_t size, std::vector<ParsedCommand> &out)
{
    std::size_t i = 0;
    while (i < size) {
        if (m_imageRemaining > 0) {
            // An image may span many reads: with 1000 bytes left and 300 at hand, 700 remain and
            // the command is emitted by a later call.
            const uint32_t take = uint32_t(std::min<std::size_t>(m_imageRemaining, size - i));
            m_imageRemaining -= take;
            i += take;
            if (m_imageRemaining == 0) {
                ParsedCommand done;
                done.kind = ParsedCommand::FirmwareImage;
                done.code = m_imageCode;
                done.length = m_imageLength;
                out.push_back(done);
            }
            continue;
        }
        m_pending[m_pendingSize++] = data[i++];

        // One byte can complete a frame, and dropping a bad header can expose another.
        while (resync()) {
            const uint8_t code = m_pending[3];
            if (code == AppUpgrade || code == ReceiverUpgrade) {
                if (m_pendingSize < kImageFrameHeaderSize)
                    break;
                uint32_t total;
                std::memcpy(&total, m_pending.data() + kFrameHeaderSize, sizeof total);
                if (total < kMinImageFrameLength || total > kMaxImageFrameLength) {
                    ParsedCommand bad;
                    bad.kind = ParsedCommand::BadImage;
                    bad.code = code;
                    bad.length = total;
                    out.push_back(bad);
                    // Only magic and code go. The length bytes stay pending and are searched for a
                    // new magic like other stray bytes.
                    dropTo(kFrameHeaderSize);
                    continue;
                }
                m_imageCode = code;
                m_imageLength = total;
                // The transmitted length covers the header too, so only the difference is still to
                // come.
                m_imageRemaining = total - uint32_t(kImageFrameHeaderSize);
                // Bytes are taken one at a time up to here, so none of the image is pending yet.
                m_pendingSize = 0;
                break;
            }
            const std::size_t length = commandFrameLength(code);
            if (length == 0) {
                ParsedCommand unknown;
                unknown.kind = ParsedCommand::Unknown;
                unknown.code = code;
                out.push_back(unknown);
                dropTo(kFrameHeaderSize);
                continue;
            }
            // An incomplete frame stays in m_pending. Each known frame length has to fit its 16
            // bytes, since the append above has no bound check.
            if (m_pendingSize < length)
                break;
            ParsedCommand command;
            command.code = code;
            command.length = length;
            std::memcpy(command.frame.data(), m_pending.data(), length);
            out.push_back(command);
            dropTo(length);
        }
    }
}
