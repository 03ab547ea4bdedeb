#pragma once

#include <QString>

#include <cstdint>

// Number and time texts shared by the state hub and the picture overlays.
namespace TextFormat {

// x in fixed notation with `precision` decimals, trailing zeros and a
// trailing decimal point removed: (12.5, 3) -> "12.5", (3.0, 2) -> "3".
// `hadDecimalPoint` tells whether the fixed text had a decimal point at all.
QString toFixedRemoveInvalidZeroAndDot(double x, int precision, bool *hadDecimalPoint = nullptr);

// The time utcMs milliseconds after 1970-01-01 00:00 UTC at UTC+8, whatever
// the computer's time zone, as "yy/MM/dd hh:mm:ss".
QString beiJingTimeFromUtc(uint64_t utcMs);

} // namespace TextFormat
