/*
 * Parses the range text of a chart axis into bounds and an optional tick count, refusing whatever
 * an axis could not show.
 */
#include "CurveRangeText.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// A part as a number; one that is no number, or out of range, comes back
// as NaN or infinite so that the caller refuses it.
double partValue(const QString &part)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    // A failed conversion returns 0, which would pass as a valid bound. An overflow returns
    // infinity, which the callers refuse anyway.
    if (ok || std::isinf(value) || std::isnan(value))
        return value;
    return std::numeric_limits<double>::quiet_NaN();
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
    // Checked before the casts below, since converting a double beyond float range is undefined.
    if (!isFiniteFloat(minimum) || !isFiniteFloat(maximum))
        return std::nullopt;
    range.minimum = double(float(minimum));
    range.maximum = double(float(maximum));
    // Compared after rounding to float: 16777216 and 16777217 both become 16777216, so that range
    // is refused as empty.
    if (!(range.minimum < range.maximum))
        return std::nullopt;
    if (parts.size() >= 3) {
        // The fraction is cut before the limits apply, so 5.9 gives 5 ticks and 1.9 is refused.
        const double ticks = std::trunc(partValue(parts[2]));
        if (!std::isfinite(ticks) || ticks < kMinTicks || ticks > kMaxTicks)
            return std::nullopt;
        range.tickCount = int(ticks);
    }
    return range;
}

QString CurveRangeText::limitsText()
{
    return QCoreApplication::translate(
        "CurveRangeText", "最小值,最大值[,刻度数]：最小值小于最大值，刻度数 2 – 100");
}
