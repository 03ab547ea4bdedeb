// Navigation input: NMEA sentences per second (single sentences as UDP
// brings them, and a byte stream as a serial port or TCP brings them) and
// MAVLink frames per second from a stream.
#include "nav/MavlinkParser.h"
#include "nav/NmeaLineSplitter.h"
#include "nav/NmeaParser.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// BM_NmeaStream picks from this list by index modulo its size, so it must not be empty. With eight
// entries, its 64 lines go round the list eight times.
const std::vector<std::string> kSentences {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47",
    "$GNRMC,081836.75,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E,A*3D",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48",
    "$HEHDT,274.07,T*19",
    "$INTHS,77.52,A*20",
    "$HCHDG,98.3,0.6,E,12.6,W*51",
    "$GPZDA,201530.00,04,07,2002,00,00*60",
    "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
};

// Hex text, one whole frame per entry. BM_MavlinkStream expects exactly one message from each
// entry it appends, so a frame the parser rejects makes that benchmark end with an error.
const std::vector<const char *> kFrames {
    "fd1c000000010121000040e201002937daeba9bb205a2ccfffff48f4ffff6affe600fbff0f6b8ea1",
    "fd1c00000001011e000006120f00cdcc4c3d000000be666646c06f12833a6f1203bb0000003f7338",
    "fd1300000001014a00000000a03f000020400000a6c1000000bf67012d5666",
    "fd090000000101020000400247188029060037e757",
};

// Reads two digits at a time, so "fd1c" gives 0xfd, 0x1c. An odd last digit is dropped, and a pair
// that does not begin with a hex digit makes std::stoi throw.
std::vector<uint8_t> fromHex(const char *hex)
{
    std::vector<uint8_t> out;
    for (const char *p = hex; p[0] && p[1]; p += 2)
        out.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

} // namespace

static void BM_NmeaSentences(benchmark::State &state)
{
    // Parser and result live outside the loop, so their construction is not timed.
    NmeaParser parser;
    NmeaSentence sentence;
    for (auto _ : state) {
        for (const std::string &s : kSentences)
            benchmark::DoNotOptimize(parser.parse(s, sentence));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSentences.size()));
}
BENCHMARK(BM_NmeaSentences);

static void BM_NmeaStream(benchmark::State &state)
{
    std::string stream;
    for (int i = 0; i < 64; ++i)
        stream += kSentences[std::size_t(i) % kSentences.size()] + "\r\n";
    NmeaParser parser;
    NmeaSentence sentence;
    NmeaLineSplitter splitter;
    for (auto _ : state) {
        // The stream ends with a complete line, so the splitter, kept between iterations, begins
        // each pass at a sentence start. Lines are parsed inside the callback, while the view is
        // in use.
        splitter.feed(reinterpret_cast<const uint8_t *>(stream.data()), stream.size(),
            [&](std::string_view line) { benchmark::DoNotOptimize(parser.parse(line, sentence)); });
    }
    state.SetItemsProcessed(state.iterations() * 64);
    state.SetBytesProcessed(state.iterations() * int64_t(stream.size()));
}
BENCHMARK(BM_NmeaStream);

static void BM_MavlinkStream(benchmark::State &state)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < 64; ++i) {
        // Four frames in turn fill the 64 places, 16 times each.
        const auto f = fromHex(kFrames[std::size_t(i) % kFrames.size()]);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    MavlinkParser parser;
    int64_t frames = 0;
    for (auto _ : state) {
        parser.feed(stream.data(), stream.size(), [&](const MavlinkMessage &m) {
            benchmark::DoNotOptimize(m.messageId);
            ++frames;
        });
    }
    // The callback counts over all passes: 10 iterations must give 640 messages. Any other number
    // means the rate would not describe the whole stream.
    if (frames != state.iterations() * 64)
        state.SkipWithError("frames lost");
    state.SetItemsProcessed(frames);
    state.SetBytesProcessed(state.iterations() * int64_t(stream.size()));
}
BENCHMARK(BM_MavlinkStream);

BENCHMARK_MAIN();
