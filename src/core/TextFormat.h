#pragma once

#include <QString>

#include <cstdint>

// Number texts shared by the state hub and the picture overlays (times: TimeFormat).
namespace TextFormat {

// x in fixed notation with `precision` decimals, trailing zeros and a
// trailing decimal point removed: (12.5, 3) -> "12.5", (3.0, 2) -> "3".
// `hadDecimalPoint` tells whether the fixed text had a decimal point at all.
QString toFixedRemoveInvalidZeroAndDot(double x, int precision, bool *hadDecimalPoint = nullptr);

} // namespace TextFormat
