#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Cuts a byte stream (TCP, serial port) into NMEA sentences: each begins at
// "$" and ends at a line end. Memory is bounded by the longest sentence the
// standard allows: a sentence that grows past it is dropped whole (counted)
// and the bytes up to the next "$" or line end are skipped. Bytes between
// sentences (noise, a half sentence after a reconnect) are skipped.
class NmeaLineSplitter {
public:
    static constexpr std::size_t kMaxLineLength = 82;

    // Feeds bytes; calls onLine(std::string_view) for every complete sentence,
    // without its line end. The view is valid during the call only.
    template<class OnLine> void feed(const uint8_t *data, std::size_t size, OnLine &&onLine)
    {
        for (std::size_t i = 0; i < size; ++i) {
            if (take(char(data[i])))
                onLine(std::string_view(m_line.data(), m_length));
        }
    }

    uint64_t overlongCount() const { return m_overlong; }

private:
    // One byte; true when it completed a sentence.
    bool take(char c);

    enum class State { Between, InLine, Skipping };
    State m_state = State::Between;
    std::array<char, kMaxLineLength> m_line {};
    std::size_t m_length = 0;
    uint64_t m_overlong = 0;
};
