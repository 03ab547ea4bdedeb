#pragma once

#include "MavlinkParser.h"
#include "NavReading.h"
#include "NmeaLineSplitter.h"
#include "NmeaParser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Cuts what one navigation source sends into inputs and reads each one:
// NMEA sentences or MAVLink 2 frames, from datagrams (each one whole) or
// from a byte stream. Every input that checks out is handed on with its
// bytes as received and what it says; the rest is counted. One thread.
class NavInputDecoder {
public:
    enum class Protocol { Nmea, Mavlink };

    explicit NavInputDecoder(Protocol protocol)
        : m_protocol(protocol)
    {
    }

    Protocol protocol() const { return m_protocol; }

    // onInput(std::string_view bytes, const NavReading &reading) for every
    // accepted input; the bytes are valid during the call only (an NMEA
    // sentence without its line end, or a whole MAVLink frame).
    template<class OnInput>
    void feedDatagram(const uint8_t *data, std::size_t size, OnInput &&onInput)
    {
        feed(data, size, true, onInput);
    }
    template<class OnInput>
    void feedStream(const uint8_t *data, std::size_t size, OnInput &&onInput)
    {
        feed(data, size, false, onInput);
    }

    // Inputs read and handed on; inputs refused (a bad checksum, a sentence
    // too long or malformed, a frame cut off).
    uint64_t acceptedCount() const { return m_accepted; }
    uint64_t refusedCount() const;

private:
    template<class OnInput>
    void feed(const uint8_t *data, std::size_t size, bool datagram, OnInput &onInput)
    {
        if (m_protocol == Protocol::Nmea) {
            auto onLine = [&](std::string_view line) {
                NmeaSentence sentence;
                if (m_nmea.parse(line, sentence) != NmeaParser::Outcome::Accepted)
                    return;
                ++m_accepted;
                onInput(line, readingOf(sentence));
            };
            m_splitter.feed(data, size, onLine);
            // A datagram holds whole sentences; the last may come without its line end.
            if (datagram) {
                static constexpr uint8_t kLineEnd = '\n';
                m_splitter.feed(&kLineEnd, 1, onLine);
            }
            return;
        }
        auto onMessage = [&](const MavlinkMessage &message) {
            ++m_accepted;
            onInput(std::string_view(
                        reinterpret_cast<const char *>(message.frame.data()), message.frameLength),
                readingOf(message));
        };
        if (datagram)
            m_mavlink.feedDatagram(data, size, onMessage);
        else
            m_mavlink.feed(data, size, onMessage);
    }
    static NavReading readingOf(const NmeaSentence &sentence);
    static NavReading readingOf(const MavlinkMessage &message);

    const Protocol m_protocol;
    NmeaLineSplitter m_splitter;
    NmeaParser m_nmea;
    MavlinkParser m_mavlink;
    uint64_t m_accepted = 0;
};
