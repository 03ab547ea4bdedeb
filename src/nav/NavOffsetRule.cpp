/*
 * Checks the text entered for a mounting offset and words the range to show when it is refused.
 * check() picks the limit by key and takes its refusal text from limits(); both rest on the same
 * two key tests.
 */
#include "NavOffsetRule.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace {

bool isAngleKey(const QString &key)
{
    return key == QLatin1String("headingOffset");
}

bool isKnownKey(const QString &key)
{
    return isAngleKey(key) || key == QLatin1String("forward") || key == QLatin1String("starboard")
        || key == QLatin1String("down");
}

} // namespace

QString NavOffsetRule::limits(const QString &key)
{
    if (!isKnownKey(key))
        return QCoreApplication::translate("NavOffsetRule", "未知的设置");
    if (isAngleKey(key))
        return QString::fromUtf8("−180 – 180°");
    // Written out by hand: changing kMaxMetres does not change this text.
    return QString::fromUtf8("−100 – 100 m");
}

std::optional<double> NavOffsetRule::check(
    const QString &key, const QString &text, QString *problem)
{
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)\\s*$"));
    const double limit = isAngleKey(key) ? kMaxDegrees : kMaxMetres;
    bool parsed = false;
    const double value = text.trimmed().toDouble(&parsed);
    if (!isKnownKey(key) || !decimal.match(text).hasMatch() || !parsed || !std::isfinite(value)
        || std::abs(value) > limit) {
        if (problem)
            *problem = limits(key);
        return std::nullopt;
    }
    if (problem)
        problem->clear();
    return value;
}
