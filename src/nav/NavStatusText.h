#pragma once

#include "NavGeodesy.h"
#include "NavReading.h"
#include "NavSourceChoice.h"

#include <QString>

#include <cstdint>
#include <optional>

// The status box's lines on where the sonar is, in the interface language.
// A stale value is never shown as if it were live: its line says so before
// the last value. Positions in degrees and decimal minutes (the marine
// form, 30°12.345′N 122°05.678′E) or in decimal degrees.
class NavStatusText {
public:
    using Freshness = NavSourceChoice::Freshness;
    using Origin = NavSourceChoice::Origin;
    enum class PositionFormat { DegreesMinutes, Degrees };
    // A fix as a source gives it (0.001′, 0.00001°: about 2 m and 1 m), or a
    // point marked on the fan, one digit finer so that a mark is found again
    // where it was set.
    enum class Precision { Fix, Mark };

    // The coordinates alone, rounded in the shown unit (59.9995′ is the next degree).
    static QString coordinates(const NavGeodesy::Point &point, PositionFormat format,
        Precision precision = Precision::Fix);
    // "位置：…", "位置：无定位", "位置：定位过时 …".
    static QString position(
        const std::optional<NavGeodesy::Point> &point, Freshness freshness, PositionFormat format);
    // "航向：87.3° (NMEA HDT)" with the input's name where known, stale
    // marked, "—" without one.
    static QString heading(std::optional<double> degrees, Origin origin, Freshness freshness,
        const char *input = nullptr);
    // "定位质量：RTK 固定"; "—" without a stated quality or a position.
    static QString fixQuality(std::optional<NavReading::FixQuality> quality, Freshness freshness);
    // Speed over ground in knots, from metres per second.
    static QString speed(std::optional<double> metresPerSecond, Freshness freshness);
    // How long ago the last fix came.
    static QString age(std::optional<int64_t> ageMs);
};
