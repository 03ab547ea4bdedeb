#include "CurveRangeText.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// A part as a number; one that does not parse reads as 0, as the window
// always did. Out-of-range values come back infinite so the caller refuses them.
double partValue(const QString &part)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    if (ok || std::isinf(value) || std::isnan(value))
        return value;
    return 0;
}

bool isFiniteFloat(double value)
{
    return std::isfinite(value) && std::abs(value) <= double(std::numeric_limits<float>::max());
}

} // namespace

std::optional<CurveRangeText> CurveRangeText::parse(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    CurveRangeText range;
    const double minimum = partValue(parts[0]);
    const double maximum = partValue(parts[1]);
    if (!isFiniteFloat(minimum) || !isFiniteFloat(maximum))
        return std::nullopt;
    range.minimum = double(float(minimum));
    range.maximum = double(float(maximum));
    if (parts.size() >= 3) {
        const double ticks = std::trunc(partValue(parts[2]));
        if (!std::isfinite(ticks) || ticks < kMinTicks || ticks > kMaxTicks)
            return std::nullopt;
        range.tickCount = int(ticks);
    }
    return range;
}
