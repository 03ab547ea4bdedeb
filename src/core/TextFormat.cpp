#include "TextFormat.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace TextFormat {

QString toFixedRemoveInvalidZeroAndDot(double x, int precision, bool *hadDecimalPoint)
{
    QString text = QString::number(x, 'f', precision);
    const bool hasPoint = text.contains(QLatin1Char('.'));
    if (hadDecimalPoint)
        *hadDecimalPoint = hasPoint;
    if (hasPoint) {
        static const QRegularExpression trailingZeros(QStringLiteral("0*$"));
        text.remove(trailingZeros);
    }
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString beiJingTimeFromUtc(uint64_t utcMs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(qint64(utcMs), QTimeZone::utc());
    return utc.addSecs(28800).toString(QStringLiteral("yy/MM/dd hh:mm:ss"));
}

} // namespace TextFormat
