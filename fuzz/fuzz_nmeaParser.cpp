// Bytes from a navigation source's TCP or serial stream, cut into sentences
// and parsed, and the whole input parsed as one line (a UDP datagram).
// Accepted values must lie in their ranges, and so must what is read from them.
#include "FuzzInput.h"
#include "NavReadingCheck.h"
#include "nav/NavReadingFrom.h"
#include "nav/NmeaLineSplitter.h"
#include "nav/NmeaParser.h"

#include <cmath>
#include <string_view>

namespace {

void checkAccepted(const NmeaSentence &s)
{
    if (s.latitude)
        FUZZ_CHECK(std::abs(*s.latitude) <= 90.0);
    if (s.longitude)
        FUZZ_CHECK(std::abs(*s.longitude) <= 180.0);
    if (s.headingTrue)
        FUZZ_CHECK(*s.headingTrue >= 0.0 && *s.headingTrue <= 360.0);
    if (s.utcMsOfDay)
        FUZZ_CHECK(*s.utcMsOfDay >= 0 && *s.utcMsOfDay <= 86400999);
    if (s.month)
        FUZZ_CHECK(*s.month >= 1 && *s.month <= 12);
    if (s.type == NmeaSentence::Type::GGA)
        FUZZ_CHECK(s.fixQuality > 0 && s.latitude && s.longitude);
    checkNavReading(NavReadingFrom::nmea(s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    NmeaParser parser;
    NmeaSentence sentence;
    NmeaLineSplitter splitter;
    uint64_t lines = 0;
    splitter.feed(data, size, [&](std::string_view line) {
        FUZZ_CHECK(line.size() <= NmeaLineSplitter::kMaxLineLength - 2 && line[0] == '$');
        ++lines;
        if (parser.parse(line, sentence) == NmeaParser::Outcome::Accepted)
            checkAccepted(sentence);
    });
    if (parser.parse(std::string_view(reinterpret_cast<const char *>(data), size), sentence)
        == NmeaParser::Outcome::Accepted)
        checkAccepted(sentence);
    uint64_t counted = 0;
    for (int i = 0; i < NmeaParser::kOutcomeCount; ++i)
        counted += parser.count(NmeaParser::Outcome(i));
    FUZZ_CHECK(counted == lines + 1);
    return 0;
}
