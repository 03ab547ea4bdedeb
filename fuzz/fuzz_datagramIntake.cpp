// Datagrams through the receiver's intake into the ring, and from both read
// cursors into a frame assembler, as processing and the recorder take them.
// Input: records of [u16 datagram length][datagram bytes]; a length above the
// slot size stands for a datagram the socket reported longer than its buffer;
// one shorter than a packet header is refused.
#include "FuzzInput.h"
#include "datapath/DatagramIntake.h"
#include "datapath/FrameAssembler.h"
#include "datapath/LinkHealth.h"
#include "datapath/PacketRing.h"

#include <vector>

using namespace KtForwardSDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    constexpr std::size_t kFrameBuffer = 1 << 16;
    PacketRing ring(uint16_t(kPacketSlotSize), 8);
    LinkHealth health;
    DatagramIntake intake(ring, &health);
    FrameAssembler assembler(kFrameBuffer);
    static std::vector<uint8_t> frame(kFrameBuffer);
    std::vector<uint8_t> slot(kPacketSlotSize);

    FuzzInput in(data, size);
    bool fromRecorder = false;
    while (in.remaining() > 2) {
        const uint16_t length = in.u16();
        in.bytes(intake.buffer(), length < intake.capacity() ? length : intake.capacity());
        const int unreadBefore = ring.unreadCount();
        const bool pushed = intake.accept(long(length));
        FUZZ_CHECK(pushed == (length >= kPacketHeaderSize && length <= kPacketSlotSize));
        FUZZ_CHECK(ring.unreadCount() == unreadBefore + (pushed && unreadBefore < 7 ? 1 : 0));

        fromRecorder = !fromRecorder;
        const bool taken = fromRecorder ? ring.takeRecorderPacket(slot.data()) : ring.takePacket(slot.data());
        bool complete = taken && assembler.pushPacket(slot.data()) == FrameAssembler::FrameCompleted;
        for (; complete; complete = assembler.completePendingFrame()) {
            packageInfo header{};
            FUZZ_CHECK(assembler.takeFrame(header, frame.data()) <= kFrameBuffer);
        }
    }
    FUZZ_CHECK(health.value(LinkHealth::Datagrams)
               >= health.value(LinkHealth::RefusedShort) + health.value(LinkHealth::RefusedOversize));
    return 0;
}
