#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One line of a navigation sidecar ("NAME.DB.nav"): one input as it
// arrived, with its receive time and its source.
//
//   <utc ms>␉<source>␉N␉<NMEA sentence>     a sentence without its line end
//   <utc ms>␉<source>␉M␉<hex>               a MAVLink frame, bytes in hex
//
// The file begins with kHeader. Sources are short names of where an input
// came from ("nmea-udp:10110", "mavlink-udp:14550"); any character outside
// [A-Za-z0-9._:/@-] is written as "_".
struct NavSidecarLine {
    static constexpr char kHeader[] = "# vantorviewer navigation 1\n";
    static constexpr int kMaxSourceLength = 64;
    static constexpr int kMaxSentenceLength = 82;
    static constexpr int kMaxFrameLength = 280;
    // The longest well-formed line, its line end included.
    static constexpr int kMaxLineLength = 20 + 1 + kMaxSourceLength + 3 + 2 * kMaxFrameLength + 1;

    enum class Kind : char { Nmea = 'N', Mavlink = 'M' };

    qint64 utcMs = 0;
    QString source;
    Kind kind = Kind::Nmea;
    // The sentence's characters, or the frame's bytes.
    QByteArray payload;

    // The line with its line end; empty when the entry cannot be written
    // (a payload too long, or a sentence with a character outside printable ASCII).
    QByteArray encode() const;
    // A line without its line end; nothing when it is not a well-formed line.
    static std::optional<NavSidecarLine> decode(const QByteArray &line);
    static QString cleanSource(const QString &source);
};
