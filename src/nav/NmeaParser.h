#pragma once

#include "NmeaSentence.h"

#include <array>
#include <cstdint>
#include <string_view>

// Parses one NMEA 0183 sentence ("$GPGGA,...*hh", with or without its line
// end) from any talker. Sentences are untrusted input: one longer than the
// standard's 82 characters, without a valid checksum, with a field count the
// type does not have, or whose own status says its data is not valid is
// refused, counted by reason, and never yields a value. Sentence types this
// parser does not read are counted as ignored.
class NmeaParser {
public:
    // Including "$" and the line end "\r\n".
    static constexpr std::size_t kMaxSentenceLength = 82;

    enum class Outcome {
        Accepted,
        Ignored, // a well-formed sentence of a type not read here
        TooLong,
        Malformed, // no "$", no "*hh", a character outside printable ASCII
        BadChecksum,
        WrongFieldCount,
        InvalidStatus, // GGA quality 0, RMC status V, THS mode V, mode indicator N
        BadField, // a field that does not read as its type or lies out of range
    };
    static constexpr int kOutcomeCount = int(Outcome::BadField) + 1;

    // Parses `line`; on Accepted, `out` holds the sentence (else it is left
    // in an unspecified state). Every call counts its outcome.
    Outcome parse(std::string_view line, NmeaSentence &out);

    uint64_t count(Outcome outcome) const { return m_counts[std::size_t(outcome)]; }
    uint64_t refusedCount() const;
    static const char *outcomeName(Outcome outcome);

private:
    Outcome parseChecked(std::string_view line, NmeaSentence &out);

    std::array<uint64_t, kOutcomeCount> m_counts {};
};
