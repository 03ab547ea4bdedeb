/*
 * Builds the status lines from values handed in and holds no state between calls. The labelled
 * lines start with a translated label, show a placeholder for a missing value or Freshness::None,
 * and put a mark before a stale value; age() takes no freshness and simply goes on counting.
 * Coordinates become a whole number of last-digit units before they are split into parts.
 */
#include "NavStatusText.h"

#include "NavReadingFrom.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The Chinese text is both key and fallback: translate() returns it unchanged when it finds no
// translation in this context.
QString tr(const char *text)
{
    return QCoreApplication::translate("NavStatusText", text);
}

const QString kDegree = QString::fromUtf8("°");
const QString kMinute = QString::fromUtf8("′");

// One coordinate, rounded in its last shown digit so that rounding carries
// into minutes and degrees. `fine` shows one digit more.
QString coordinate(double value, bool latitude, NavStatusText::PositionFormat format, bool fine)
{
    const bool dm = format == NavStatusText::PositionFormat::DegreesMinutes;
    const int decimals = (dm ? 3 : 5) + (fine ? 1 : 0);
    int64_t perUnit = 1; // last-digit units per minute (dm) or per degree
    for (int i = 0; i < decimals; ++i)
        perUnit *= 10;
    // Units per degree. In minutes form with 3 decimals this is 60000, so 30.20575° is 1812345
    // units: 30 degrees and a rest of 12345, which reads 12.345′.
    const int64_t scale = dm ? 60 * perUnit : perUnit;
    // Rounded once, before the split: 29.9999999° in minutes form gives 1800000 units and shows
    // 30°00.000′, not 29°60.000′.
    const int64_t units = std::llround(std::abs(value) * double(scale));
    // A value that rounds to zero takes N or E whatever its sign: at five decimals, -0.000001 is 0
    // units and shows no S or W.
    const QChar hemisphere
        = units == 0 || value >= 0 ? (latitude ? u'N' : u'E') : (latitude ? u'S' : u'W');
    const int64_t degrees = units / scale;
    const int64_t rest = units % scale;
    if (dm) {
        // The zero padding holds the decimal places: a rest of 5 thousandths must read .005, not
        // .5.
        return QStringLiteral("%1%2%3.%4%5%6")
            .arg(degrees)
            .arg(kDegree)
            .arg(rest / perUnit, 2, 10, QLatin1Char('0'))
            .arg(rest % perUnit, decimals, 10, QLatin1Char('0'))
            .arg(kMinute)
            .arg(hemisphere);
    }
    return QStringLiteral("%1.%2%3%4")
        .arg(degrees)
        .arg(rest, decimals, 10, QLatin1Char('0'))
        .arg(kDegree)
        .arg(hemisphere);
}

QString staleMark()
{
    return tr("过时");
}

} // namespace

QString NavStatusText::coordinates(
    const NavGeodesy::Point &point, PositionFormat format, Precision precision)
{
    const bool fine = precision == Precision::Mark;
    return coordinate(point.latitude, true, format, fine) + QLatin1Char(' ')
        + coordinate(point.longitude, false, format, fine);
}

QString NavStatusText::position(
    const std::optional<NavGeodesy::Point> &point, Freshness freshness, PositionFormat format)
{
    const QString label = tr("位置：");
    if (!point || freshness == Freshness::None)
        return label + tr("无定位");
    if (freshness == Freshness::Stale)
        return label + tr("定位过时") + QLatin1Char(' ') + coordinates(*point, format);
    return label + coordinates(*point, format);
}

QString NavStatusText::heading(
    std::optional<double> degrees, Origin origin, Freshness freshness, const char *input)
{
    const QString label = tr("航向：");
    if (!degrees || freshness == Freshness::None)
        return label + QStringLiteral("—");
    // 359.96 shows as 0.0, not 360.0.
    double shown = std::round(*degrees * 10) / 10;
    if (shown >= 360)
        shown -= 360;
    QString source = origin == Origin::Head ? tr("声纳") : NavSourceChoice::originName(origin);
    // Without an input name the origin stands alone in the brackets.
    if (input)
        source += QLatin1Char(' ') + QLatin1String(input);
    const QString text = QString::number(shown, 'f', 1) + kDegree + QStringLiteral(" (") + source
        + QLatin1Char(')');
    if (freshness == Freshness::Stale)
        return label + staleMark() + QLatin1Char(' ') + text;
    return label + text;
}

QString NavStatusText::fixQuality(
    std::optional<NavReading::FixQuality> quality, Freshness freshness)
{
    using Q = NavReading::FixQuality;
    const QString label = tr("定位质量：");
    if (!quality || freshness == Freshness::None)
        return label + QStringLiteral("—");
    QString text;
    // There is no default, so a compiler that checks switches over enums can point out an
    // enumerator added later; a value without a case leaves the text empty.
    switch (*quality) {
    case Q::Gps2d:
        text = QStringLiteral("GPS 2D");
        break;
    case Q::Gps:
        text = QStringLiteral("GPS");
        break;
    case Q::Dgps:
        text = QStringLiteral("DGPS");
        break;
    case Q::Pps:
        text = QStringLiteral("PPS");
        break;
    case Q::RtkFloat:
        text = tr("RTK 浮动");
        break;
    case Q::RtkFixed:
        text = tr("RTK 固定");
        break;
    case Q::DeadReckoning:
        text = tr("推算");
        break;
    case Q::Manual:
        text = tr("手动输入");
        break;
    case Q::Simulated:
        text = tr("模拟");
        break;
    case Q::Static:
        text = tr("静态");
        break;
    case Q::Ppp:
        text = QStringLiteral("PPP");
        break;
    }
    if (freshness == Freshness::Stale)
        return label + staleMark() + QLatin1Char(' ') + text;
    return label + text;
}

QString NavStatusText::speed(std::optional<double> metresPerSecond, Freshness freshness)
{
    const QString label = tr("航速：");
    if (!metresPerSecond || freshness == Freshness::None)
        return label + QStringLiteral("—");
    // kKnot is one knot in metres per second, so 5.144 m/s shows as 10.0 kn.
    const QString text
        = QString::number(*metresPerSecond / NavReadingFrom::kKnot, 'f', 1) + QStringLiteral(" kn");
    if (freshness == Freshness::Stale)
        return label + staleMark() + QLatin1Char(' ') + text;
    return label + text;
}

QString NavStatusText::age(std::optional<int64_t> ageMs)
{
    const QString label = tr("定位时间：");
    if (!ageMs)
        return label + QStringLiteral("—");
    // A negative age counts as 0. The divisions drop the remainder, so 59999 ms is 59 seconds, 119
    // s is 1 minute and 7199 s is 1 hour.
    const int64_t seconds = std::max<int64_t>(0, *ageMs) / 1000;
    if (seconds < 60)
        return label + tr("%1 秒前").arg(seconds);
    if (seconds < 3600)
        return label + tr("%1 分钟前").arg(seconds / 60);
    return label + tr("%1 小时前").arg(seconds / 3600);
}
