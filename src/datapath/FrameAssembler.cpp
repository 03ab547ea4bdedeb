#include "FrameAssembler.h"

#include <cstdlib>
#include <cstring>

using namespace KtForwardSDK;

void FrameAssembler::FreeDeleter::operator()(uint8_t *p) const
{
    std::free(p);
}

FrameAssembler::FrameAssembler(std::size_t frameBufferSize)
    : m_frameBufferSize(frameBufferSize)
{
    for (Slot &slot : m_slots) {
        // calloc: the frame buffers start zero without touching their pages.
        slot.data.reset(static_cast<uint8_t *>(std::calloc(m_frameBufferSize, 1)));
    }
}

bool FrameAssembler::isValid() const
{
    return m_slots[0].data && m_slots[1].data;
}

int FrameAssembler::pushPacket(const uint8_t *packet, std::size_t size)
{
    if (size < kPacketHeaderSize || !isValid())
        return Rejected;
    packageInfo header;
    std::memcpy(&header, packet, kPacketHeaderSize);

    if (bytesPerSample(header.dataWidth) == 0)
        return Rejected;
    const std::size_t length = packetPayloadSize(header);
    // A payload longer than a packet can carry would read past the slot.
    if (length > kMaxPayloadSize || kPacketHeaderSize + length > size)
        return Rejected;
    const std::size_t offset = std::size_t(header.packSerialNum) * length;
    if (offset + length > m_frameBufferSize)
        return Rejected;
    // A frame that claims more than the buffer holds is a lie or a fault:
    // taken, it would hand out (and have drawn and exported) a buffer's
    // worth of zeros for one datagram.
    if (claimedFrameSize(header) > m_frameBufferSize)
        return Rejected;

    // A pending frame its caller did not take is completed now, as it would
    // otherwise be lost under the new packet.
    if (m_pendingComplete)
        completePendingFrame();
    const uint8_t *payload = packet + kPacketHeaderSize;
    Slot &collecting = m_slots[m_collecting];
    const uint16_t expected = collecting.header.packNumPerFrame;

    if (expected == 0) {
        store(collecting, header, payload, offset, length);
        if (header.packNumPerFrame == 1) {
            completeFrame();
            return FrameCompleted;
        }
        return Accepted;
    }
    if (header.frameSerialNum == collecting.header.frameSerialNum) {
        store(collecting, header, payload, offset, length);
        if (header.packSerialNum != expected - 1)
            return Accepted;
        completeFrame();
        return FrameCompleted;
    }
    // A packet of another frame: the frame in progress lost its last packet.
    // The frame number decides, not the serial: after a burst loss the next
    // frame's last packet would otherwise close this frame under its header.
    completeFrame();
    store(m_slots[m_collecting], header, payload, offset, length);
    // A packet that is the last of its frame (a one-packet frame, or the only
    // survivor of a burst) has completed that frame too; left in the
    // collecting slot it would be taken for the start of the next and overwritten.
    m_pendingComplete = header.packSerialNum + 1 == header.packNumPerFrame;
    return FrameCompleted;
}

bool FrameAssembler::completePendingFrame()
{
    if (!m_pendingComplete)
        return false;
    m_pendingComplete = false;
    completeFrame();
    return true;
}

void FrameAssembler::reset()
{
    m_pendingComplete = false;
    for (Slot &slot : m_slots) {
        slot.header = packageInfo{};
        if (slot.data)
            std::memset(slot.data.get(), 0, slot.dirtyEnd);
        slot.dirtyEnd = 0;
    }
    m_collecting = 0;
}

void FrameAssembler::store(Slot &slot, const packageInfo &header, const uint8_t *payload,
                           std::size_t offset, std::size_t length)
{
    slot.header = header;
    std::memcpy(slot.data.get() + offset, payload, length);
    if (offset + length > slot.dirtyEnd)
        slot.dirtyEnd = offset + length;
}

void FrameAssembler::completeFrame()
{
    m_collecting ^= 1;
    Slot &next = m_slots[m_collecting];
    next.header = packageInfo{};
    // Only what the frame before last wrote can be non-zero.
    std::memset(next.data.get(), 0, next.dirtyEnd);
    next.dirtyEnd = 0;
}

std::size_t FrameAssembler::claimedFrameSize(const packageInfo &header)
{
    return std::size_t(header.packNumPerFrame) * packetPayloadSize(header);
}

std::size_t FrameAssembler::completedFrameSize() const
{
    if (!isValid())
        return 0;
    const std::size_t size = claimedFrameSize(m_slots[m_collecting ^ 1].header);
    return size < m_frameBufferSize ? size : m_frameBufferSize;
}

std::size_t FrameAssembler::takeFrame(packageInfo &header, uint8_t *data) const
{
    const Slot &completed = m_slots[m_collecting ^ 1];
    header = completed.header;
    const std::size_t size = completedFrameSize();
    if (size == 0)
        return 0;
    std::memcpy(data, completed.data.get(), size);
    return size;
}
