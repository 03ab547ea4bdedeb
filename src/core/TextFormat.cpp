/*
 * Formats a number with fixed decimals and strips what adds no value.
 */
#include "TextFormat.h"

#include <QRegularExpression>

namespace TextFormat {

QString toFixedRemoveInvalidZeroAndDot(double x, int precision, bool *hadDecimalPoint)
{
    QString text = QString::number(x, 'f', precision);
    const bool hasPoint = text.contains(QLatin1Char('.'));
    if (hadDecimalPoint)
        *hadDecimalPoint = hasPoint;
    // Zeros go only after a decimal point: 10.50 becomes 10.5, but 100 without decimals must not
    // shrink to 1.
    if (hasPoint) {
        static const QRegularExpression trailingZeros(QStringLiteral("0*$"));
        text.remove(trailingZeros);
    }
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace TextFormat
