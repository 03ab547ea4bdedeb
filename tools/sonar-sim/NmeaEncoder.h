#pragma once

// Writes the NMEA 0183 sentences a GNSS compass sends (talker GP, HDT from
// HE): GGA, RMC, VTG, HDT, ZDA, each with its checksum and line end.

#include "SimTrack.h"

#include <QByteArray>

#include <cstdint>

class NmeaEncoder {
public:
    static QByteArray gga(const TrackPoint &p, int64_t utcMs, double altitude);
    static QByteArray rmc(const TrackPoint &p, int64_t utcMs);
    static QByteArray vtg(const TrackPoint &p);
    static QByteArray hdt(double heading);
    static QByteArray zda(int64_t utcMs);

    // "$" + body + "*hh\r\n".
    static QByteArray sentence(const QByteArray &body);
};
