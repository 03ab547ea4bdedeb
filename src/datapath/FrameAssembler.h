#pragma once

#include "sdk/packageInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Collects the packets of one frame into a contiguous frame buffer. Double
// buffered: one slot collects the frame in progress while the other holds the
// last completed frame until the next packet is pushed. Packets that never
// arrive read as zero. Single-threaded.
class FrameAssembler
{
public:
    enum PushResult { Rejected = -1, Accepted = 0, FrameCompleted = 1 };

    // The frame buffers hold a whole ring's worth of packets unless told
    // otherwise. When they cannot be allocated the assembler is not valid and
    // rejects every packet; its owner checks isValid() before use.
    explicit FrameAssembler(std::size_t frameBufferSize = KtForwardSDK::kFrameBufferSize);
    FrameAssembler(const FrameAssembler &) = delete;
    FrameAssembler &operator=(const FrameAssembler &) = delete;

    // packet: one packet slot; at most `size` bytes of it are read. A packet
    // is rejected when its sample code is unknown, its payload does not fit
    // the slot or lies beyond the frame buffer, or its header claims a frame
    // (packets x payload bytes) larger than the frame buffer.
    int pushPacket(const uint8_t *packet, std::size_t size = KtForwardSDK::kPacketSlotSize);

    // Copies the completed frame's header and its data (packets x payload bytes,
    // from that header, at most frameBufferSize()) into the caller's record and
    // buffer, which holds frameBufferSize() bytes. Returns the bytes copied.
    std::size_t takeFrame(KtForwardSDK::packageInfo &header, uint8_t *data) const;

    // The last packet of a frame (a one-packet frame, or the only packet of a
    // frame that survived a burst loss) arriving while an earlier frame is
    // still collecting completes two frames with one push: the push reports
    // the older one, and this completes the newer one for a second takeFrame. Returns
    // whether there was such a frame; call it after every FrameCompleted.
    bool completePendingFrame();

    // Forgets the frame in progress and the last completed frame, as at
    // construction: a reader that starts another source (a file to convert
    // after the live stream or another file) gets nothing of the old one.
    void reset();

    // The frame size a header claims: its packets x payload bytes per packet.
    static std::size_t claimedFrameSize(const KtForwardSDK::packageInfo &header);
    // The size takeFrame copies for the completed frame.
    std::size_t completedFrameSize() const;
    std::size_t frameBufferSize() const { return m_frameBufferSize; }
    bool isValid() const;

private:
    struct FreeDeleter { void operator()(uint8_t *p) const; };
    struct Slot
    {
        KtForwardSDK::packageInfo header{};
        std::unique_ptr<uint8_t[], FreeDeleter> data;
        // Bytes from the start of data that may be non-zero; clearing stops here.
        std::size_t dirtyEnd = 0;
    };

    void store(Slot &slot, const KtForwardSDK::packageInfo &header, const uint8_t *payload,
               std::size_t offset, std::size_t length);
    void completeFrame();

    const std::size_t m_frameBufferSize;
    Slot m_slots[2];
    int m_collecting = 0;
    bool m_pendingComplete = false;
};
