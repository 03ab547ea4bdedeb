// Lines of a navigation sidecar file, which is read as untrusted input. A
// line that decodes must encode again and decode to the same entry.
#include "FuzzInput.h"
#include "nav/NavSidecarLine.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const QByteArray bytes
        = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &line : bytes.split('\n')) {
        const auto entry = NavSidecarLine::decode(line);
        if (!entry)
            continue;
        FUZZ_CHECK(entry->payload.size() <= NavSidecarLine::kMaxFrameLength);
        const QByteArray again = entry->encode();
        FUZZ_CHECK(!again.isEmpty() && again.size() <= NavSidecarLine::kMaxLineLength);
        const auto back = NavSidecarLine::decode(again.chopped(1));
        FUZZ_CHECK(back && back->utcMs == entry->utcMs && back->source == entry->source
            && back->kind == entry->kind && back->payload == entry->payload);
    }
    return 0;
}
