// Packet sequences into the frame assembler. Input: records of
// [u16 payload length][256-byte header][payload]; a record cut short by the
// end of the input is pushed with only the bytes present.
#include "FuzzInput.h"
#include "datapath/FrameAssembler.h"

#include <vector>

using namespace KtForwardSDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // A small frame buffer puts the end-of-buffer checks within the fuzzer's reach.
    constexpr std::size_t kFrameBuffer = 1 << 16;
    FrameAssembler assembler(kFrameBuffer);
    static std::vector<uint8_t> frame(kFrameBuffer);
    std::vector<uint8_t> slot(kPacketSlotSize);

    FuzzInput in(data, size);
    while (in.remaining() > 2) {
        const std::size_t payload = in.u16() % (kMaxPayloadSize + 1);
        std::fill(slot.begin(), slot.end(), 0);
        const std::size_t got = in.bytes(slot.data(), kPacketHeaderSize + payload);
        const std::size_t length = got < kPacketHeaderSize + payload ? got : kPacketSlotSize;
        const int result = assembler.pushPacket(slot.data(), length);
        FUZZ_CHECK(result >= -1 && result <= 1);
        for (bool complete = result == FrameAssembler::FrameCompleted; complete;
             complete = assembler.completePendingFrame()) {
            packageInfo header{};
            const std::size_t taken = assembler.takeFrame(header, frame.data());
            FUZZ_CHECK(taken <= kFrameBuffer);
            FUZZ_CHECK(taken == assembler.completedFrameSize());
        }
    }
    return 0;
}
