#pragma once

#include <cstdint>
#include <optional>

// What one accepted NMEA 0183 sentence says. Only the quantities its type
// carries are set; an empty field of the sentence leaves its value unset.
struct NmeaSentence {
    enum class Type { GGA, RMC, VTG, HDT, THS, HDG, ZDA };

    Type type = Type::GGA;
    char talker[3] = {}; // "GP", "GN", "HE", ... (zero-terminated)

    // GGA, RMC: degrees, north and east positive.
    std::optional<double> latitude;
    std::optional<double> longitude;
    // GGA: metres above mean sea level; the geoid separation beside it.
    std::optional<double> altitude;
    std::optional<double> geoidSeparation;
    // GGA: fix quality (1 GPS, 2 DGPS, 4 RTK fixed, 5 RTK float, 6 dead reckoning, ...).
    int fixQuality = 0;
    std::optional<int> satellites;
    std::optional<double> hdop;

    // GGA, RMC, ZDA: UTC time of day in milliseconds since midnight.
    std::optional<int64_t> utcMsOfDay;
    // RMC, ZDA: UTC date.
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    // ZDA: local zone offset from UTC in minutes, as the sender states it.
    std::optional<int> localZoneMinutes;

    // RMC, VTG: course over ground in degrees true; speed over ground in knots.
    std::optional<double> courseTrue;
    std::optional<double> speedKnots;
    // VTG: speed over ground in km/h, as sent.
    std::optional<double> speedKmh;

    // HDT, THS, and HDG when it carries a variation: heading in degrees true.
    std::optional<double> headingTrue;
    // HDG: the magnetic sensor heading, its deviation and the magnetic
    // variation (degrees, east positive).
    std::optional<double> headingMagneticSensor;
    std::optional<double> deviation;
    std::optional<double> variation;
    // THS: mode indicator (A autonomous, E estimated, M manual, S simulator).
    char mode = 0;
};
