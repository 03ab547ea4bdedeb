#pragma once

#include <QString>

#include <optional>

// What one range text of the chart window asks of its axis: "min,max" or
// "min,max,ticks", empty parts dropped.
struct CurveRangeText {
    double minimum = 0;
    double maximum = 0;
    std::optional<int> tickCount;

    static constexpr int kMinTicks = 2;
    static constexpr int kMaxTicks = 100;

    // Nothing when the axis stays as it is: fewer than two parts, a part
    // that is no number, a bound that is not a finite 32-bit float, a minimum
    // not below the maximum (an empty axis hides its curve), or a tick count
    // that is not a whole number of 2 to 100 (a huge count would stall the
    // chart's layout).
    static std::optional<CurveRangeText> parse(const QString &text);
    // What parse takes, as shown beside a refused input.
    static QString limitsText();
};
