#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// The one rule for showing a time: frame times arrive from the head as UTC
// milliseconds and are kept so (records, EVD files); every text that shows a
// time to a person (status box, browser view, text burned into pictures,
// screenshot names, the tools) goes through here, in the zone chosen for
// display, with the zone named.
namespace TimeFormat {

enum class Zone {
    Local = 0, // the PC's time zone (default)
    Utc = 1,
    UtcPlus8 = 2, // the fixed zone of earlier versions
};

// "local", "utc", "utc+8" (letter case ignored) and the zone's number.
std::optional<Zone> zoneFromWord(const QString &word);
QString zoneWord(Zone zone);
std::optional<Zone> zoneFromNumber(int number);

// The zone used for display in this process; may be set from the GUI thread
// and read from any thread.
void setDisplayZone(Zone zone);
Zone displayZone();

// The zone's name at that moment: "UTC", "UTC+8", "UTC+1", "UTC-3:30".
QString zoneName(qint64 utcMs, Zone zone);

// "2026-12-17 13:57:40 UTC": ISO date, 24-hour time, the zone's name.
QString dateTime(uint64_t utcMs, Zone zone);
QString dateTime(uint64_t utcMs);

// For file names: "2026-12-17_13-57-40-123_UTC" (no colons, sorts by time
// within one zone).
QString fileStamp(qint64 utcMs, Zone zone);
QString fileStamp(qint64 utcMs);

// For exchange formats that define their times as ISO 8601 in UTC (GPX, KML,
// CSV tracks): "2026-12-17T13:57:40.123Z", whatever the display zone.
QString isoUtc(qint64 utcMs);

} // namespace TimeFormat
