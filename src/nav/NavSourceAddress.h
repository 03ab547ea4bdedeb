#pragma once

#include <QString>

#include <optional>

// One navigation source as the command line names it (--nav SOURCE):
//   nmea-udp:PORT               NMEA sentences in UDP datagrams to PORT
//   nmea-tcp:HOST:PORT          NMEA sentences from a TCP server (HOST may be [IPv6])
//   nmea-serial:DEVICE[:BAUD]   NMEA sentences from a serial port under /dev
//   mavlink-udp:PORT            MAVLink 2 frames in UDP datagrams to PORT
// The text comes from the user: every part is checked before it can reach a
// socket or a path; a device must be a plain path under /dev.
struct NavSourceAddress {
    enum class Kind { NmeaUdp, NmeaTcp, NmeaSerial, MavlinkUdp };
    static constexpr int kDefaultBaud = 4800; // the NMEA 0183 rate

    Kind kind = Kind::NmeaUdp;
    QString host;
    quint16 port = 0;
    QString device;
    int baud = kDefaultBaud;

    // The source, or nothing with the reason in `error`.
    static std::optional<NavSourceAddress> parse(const QString &text, QString *error = nullptr);
    // The canonical text, which parse reads back to the same source.
    QString toString() const;
    bool operator==(const NavSourceAddress &other) const;
};
