#pragma once

#include <QString>

#include <optional>

// The one rule of each mounting offset the viewer takes: a plain decimal
// (no exponent) within its limits. Keys are those of the settings panel:
// "forward", "starboard", "down" (metres) and "headingOffset" (degrees).
class NavOffsetRule {
public:
    static constexpr double kMaxMetres = 100;
    static constexpr double kMaxDegrees = 180;

    // The value of `text` for `key`, or nothing with the limits in `problem`.
    static std::optional<double> check(
        const QString &key, const QString &text, QString *problem = nullptr);
    // "−100 – 100 m": what the panel's tip shows for a refused text.
    static QString limits(const QString &key);
};
