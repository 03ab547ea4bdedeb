#pragma once

#include "RecordTrack.h"

#include <QIODevice>

// A track as CSV (RFC 4180: CRLF line ends, a field quoted when it holds a
// comma, a quote or a line break), one line per placed frame, then one per
// pin, under the header
//   frame,number,utc,latitude,longitude,altitude,heading,source,kind,text
// frame: the index counted from 0 over the whole recording; utc: ISO 8601
// with milliseconds (empty when the head sent no time); degrees with seven
// decimals; altitude (metres) and heading (degrees true) empty when unknown;
// source: head, nmea or mavlink; kind: "frame", text empty. A pin's line has
// kind "pin", its number, the time it was dropped, its place and its text,
// and nothing in frame, altitude, heading and source.
class CsvTrackWriter {
public:
    // False when `out` refused a write.
    static bool write(QIODevice &out, const RecordTrack::Result &track);
    // The field as RFC 4180 writes it.
    static QByteArray field(const QString &text);
};
