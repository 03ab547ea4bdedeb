// Frame assembly of a 512-beam x 1000-sample 16-bit frame (200 packets of
// 5 rows), including the copy out of the completed frame.
#include "datapath/FrameAssembler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace KtForwardSDK;

// Times the assembler on packets prepared beforehand, once with complete frames and once with the
// last packet of each frame missing. Each iteration pushes one frame packet by packet and takes a
// frame out whenever the assembler reports one completed. Two prebuilt frames with serial numbers
// 1 and 2 alternate, so consecutive iterations never push the same number.
static std::vector<std::vector<uint8_t>> makeFrame(uint32_t frame, uint16_t beams, uint16_t samples,
                                                   uint16_t rowsPerPacket)
{
    // Rounds up, so a partly filled last packet still counts: (1000 + 4) / 5 = 200, and 1001
    // samples would need 201.
    const uint16_t packets = uint16_t((samples + rowsPerPacket - 1) / rowsPerPacket);
    std::vector<std::vector<uint8_t>> slots;
    for (uint16_t k = 0; k < packets; ++k) {
        // The slot is filled with the low byte of its packet number, then the header is copied
        // over its start.
        std::vector<uint8_t> slot(kPacketSlotSize, uint8_t(k));
        packageInfo h{};
        h.packType = kBeamData;
        h.dataWidth = 1;
        h.numPerRow = beams;
        h.rowNumPerPack = rowsPerPacket;
        h.packSerialNum = k;
        h.packNumPerFrame = packets;
        h.frameSerialNum = frame;
        h.dataHeight = samples;
        std::memcpy(slot.data(), &h, sizeof h);
        slots.push_back(std::move(slot));
    }
    return slots;
}

static void BM_AssembleFrame512x1000x16(benchmark::State &state)
{
    FrameAssembler assembler;
    std::vector<uint8_t> frameData(kFrameBufferSize);
    const auto even = makeFrame(1, 512, 1000, 5);
    const auto odd = makeFrame(2, 512, 1000, 5);
    packageInfo header{};
    bool flip = false;
    for (auto _ : state) {
        const auto &frame = flip ? odd : even;
        flip = !flip;
        for (const auto &slot : frame) {
            if (assembler.pushPacket(slot.data()) == FrameAssembler::FrameCompleted)
                benchmark::DoNotOptimize(assembler.takeFrame(header, frameData.data()));
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Counts sample bytes only, 1024000 per frame, without headers or unused slot space.
    state.SetBytesProcessed(state.iterations() * int64_t(512 * 1000 * 2));
}
BENCHMARK(BM_AssembleFrame512x1000x16)->Unit(benchmark::kMicrosecond);

// A frame with its last packet lost is completed by the next frame's first packet.
static void BM_AssembleFrameLostLastPacket(benchmark::State &state)
{
    FrameAssembler assembler;
    std::vector<uint8_t> frameData(kFrameBufferSize);
    auto even = makeFrame(1, 512, 1000, 5);
    auto odd = makeFrame(2, 512, 1000, 5);
    // 199 packets remain, while their headers still announce 200, so the count alone cannot
    // complete the frame.
    even.pop_back();
    odd.pop_back();
    packageInfo header{};
    bool flip = false;
    for (auto _ : state) {
        const auto &frame = flip ? odd : even;
        flip = !flip;
        // The first slot of an iteration completes the frame pushed by the previous one. The very
        // first iteration therefore takes nothing, and the last frame stays in the assembler.
        for (const auto &slot : frame) {
            if (assembler.pushPacket(slot.data()) == FrameAssembler::FrameCompleted)
                benchmark::DoNotOptimize(assembler.takeFrame(header, frameData.data()));
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AssembleFrameLostLastPacket)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
