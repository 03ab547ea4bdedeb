/*
 * Adds up the refusals of the protocol in use and passes checked messages to NavReadingFrom for
 * their meaning.
 */
#include "NavInputDecoder.h"

#include "NavReadingFrom.h"

uint64_t NavInputDecoder::refusedCount() const
{
    if (m_protocol == Protocol::Nmea)
        return m_nmea.refusedCount() + m_splitter.overlongCount();
    using C = MavlinkParser::Count;
    // UnknownMessage and SkippedBytes stay out: they count messages not read here and bytes
    // outside frames, not refused inputs.
    return m_mavlink.count(C::BadCrc) + m_mavlink.count(C::IncompatibleFlags)
        + m_mavlink.count(C::Truncated);
}

NavReading NavInputDecoder::readingOf(const NmeaSentence &sentence)
{
    return NavReadingFrom::nmea(sentence);
}

NavReading NavInputDecoder::readingOf(const MavlinkMessage &message)
{
    return NavReadingFrom::mavlink(message);
}
