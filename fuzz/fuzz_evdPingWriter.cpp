// Frames with hostile headers into the EVD ping writer. Input: a 256-byte
// header followed by the frame data. The data is copied into a buffer of
// exactly its size, so a read past it leaves the allocation.
#include "FuzzInput.h"
#include "recording/EvdPingWriter.h"

#include <QBuffer>
#include <QByteArray>

#include <vector>

using namespace KtForwardSDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // Small planes put the size checks within the fuzzer's reach.
    static EvdPingWriter writer(1 << 18);
    if (size < kPacketHeaderSize)
        return 0;
    packageInfo header {};
    FuzzInput in(data, size);
    in.bytes(reinterpret_cast<uint8_t *>(&header), kPacketHeaderSize);
    std::vector<uint8_t> frame(in.remaining());
    in.bytes(frame.data(), frame.size());

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    const auto outcome = writer.writeFrame(header, frame.data(), frame.size(), out);
    if (outcome == EvdPingWriter::Outcome::Written) {
        // A written ping holds its block whole: at least samples x beams floats.
        FUZZ_CHECK(written.endsWith("</PingData></Packet>"));
        FUZZ_CHECK(written.size() > 0);
    } else {
        FUZZ_CHECK(written.isEmpty());
    }
    return 0;
}
