/*
 * Checks typed settings against one table of rules and words the limits for the operator. A key is
 * looked up with find, then effective puts in the head's own maximum range; check and limitsText
 * both work on that adjusted rule, so the text shown matches the limit applied. check first tests
 * the form of the text, then its value. The only state is m_maxRange.
 */
#include "SettingRules.h"

#include "AddressText.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

using Kind = SettingRules::Kind;
// An infinite bound means no limit on that side; limitsOf recognises it with isfinite and leaves
// it out of the text.
constexpr double kInf = SettingRules::kUnbounded;
// The head reports the synchronisation delay as whole microseconds in 32 bits.
constexpr double kMaxSyncDelaySeconds = 4294.967295;

// Keys are those of the panel rows; the range's maximum is the head's own.
constexpr std::array<SettingRules::Rule, 25> kRules { {
    { "range", Kind::Decimal, 1, SettingRules::kDefaultMaxRange, false, "m" },
    { "power", Kind::Power, 0, 255, false, "" },
    { "brightness", Kind::Integer, 0, 255, false, "" },
    { "gamma", Kind::Decimal, 0, kInf, true, "" },
    { "syncDelay", Kind::Decimal, 0, kMaxSyncDelaySeconds, false, "s" },
    { "soundSpeed", Kind::Decimal, 1300, 1700, false, "m/s" },
    { "frequency", Kind::Decimal, 0, kInf, true, "kHz" },
    { "doaFrequency", Kind::Decimal, 0, kInf, true, "kHz" },
    { "angle", Kind::Decimal, 0, 360, true, "°" },
    { "firN", Kind::Integer, 0, 65535, false, "" },
    { "tvg", Kind::Decimal, -kInf, kInf, false, "" },
    { "distReso", Kind::Decimal, 0, kInf, true, "mm" },
    { "cycle", Kind::Decimal, 0, kInf, false, "s" },
    { "threshold", Kind::Decimal, 0, 255, false, "" },
    { "verticalAngle", Kind::Decimal, 0, 180, false, "°" },
    { "direction25D", Kind::Decimal, -90, 90, false, "°" },
    { "sonarIp", Kind::Address, 0, 0, false, "" },
    { "receiveIp", Kind::Address, 0, 0, false, "" },
    { "receivePort", Kind::Integer, 1, 65535, false, "" },
    { "sonarAddress", Kind::Address, 0, 0, false, "" },
    { "transmitMode", Kind::Integer, 0, 2, false, "" },
    // The sonar's mounting from the navigation source's antenna.
    { "forward", Kind::Decimal, -100, 100, false, "m" },
    { "starboard", Kind::Decimal, -100, 100, false, "m" },
    { "down", Kind::Decimal, -100, 100, false, "m" },
    { "headingOffset", Kind::Decimal, -180, 180, false, "°" },
} };

QString numberText(double value)
{
    // Ten significant digits show 4294.967295 in full, where the default six would give 4294.97;
    // 'g' adds no trailing zeros, so 1300 stays "1300".
    return QString::number(value, 'g', 10);
}

QString withUnit(const QString &number, const char *unit)
{
    return *unit ? number + QLatin1Char(' ') + QString::fromUtf8(unit) : number;
}

bool isDecimalText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)\\s*$"));
    return pattern.match(text).hasMatch();
}

bool isIntegerText(const QString &text)
{
    // No sign is allowed, not even "+5".
    static const QRegularExpression pattern(QStringLiteral("^\\s*[0-9]+\\s*$"));
    return pattern.match(text).hasMatch();
}

bool isPowerText(const QString &text)
{
    // Unlike the other patterns this one allows no spaces around the number. "0", "99", "100" and
    // "255" pass; "07", "101" and "254" do not.
    static const QRegularExpression pattern(QStringLiteral("^(100|[1-9]?[0-9]|255)$"));
    return pattern.match(text).hasMatch();
}

bool inLimits(const SettingRules::Rule &rule, double value)
{
    // A magnitude above the largest float, about 3.4e38, is refused even where the rule itself has
    // no bound.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    // With an exclusive minimum the bound itself is refused: 0 fails for "gamma" but passes for
    // "cycle".
    if (rule.minimumExclusive ? value <= rule.minimum : value < rule.minimum)
        return false;
    return value <= rule.maximum;
}

} // namespace

// The result points into the constant table, so it stays valid; null means an unknown key.
const SettingRules::Rule *SettingRules::find(const QString &key)
{
    for (const Rule &rule : kRules) {
        if (key == QLatin1String(rule.key))
            return &rule;
    }
    return nullptr;
}

void SettingRules::setMaxRange(double metres)
{
    // Zero, negative, infinite and NaN values fall back to the default; NaN fails the first
    // comparison.
    m_maxRange = metres > 0 && std::isfinite(metres) ? metres : kDefaultMaxRange;
}

SettingRules::Rule SettingRules::effective(const Rule &rule) const
{
    Rule out = rule;
    if (QLatin1String(rule.key) == QLatin1String("range"))
        out.maximum = m_maxRange;
    return out;
}

SettingRules::Check SettingRules::check(const QString &key, const QString &text) const
{
    const Rule *found = find(key);
    if (!found)
        return { std::nullopt, QCoreApplication::translate("SettingRules", "未知的设置") };
    const Rule rule = effective(*found);
    // Prepared once for every refusal below, so the operator reads the limits whether the form or
    // the value was wrong.
    Check refused { std::nullopt, limitsOf(rule) };
    switch (rule.kind) {
    case Kind::Address: {
        std::array<uint8_t, 4> octets {};
        // An address of one host: not "this network" (0.x) and not the
        // multicast and reserved blocks from 224 on.
        if (!AddressText::parseIPv4(text, octets) || octets[0] < 1 || octets[0] > 223)
            return refused;
        return { double(octets[0]), QString() };
    }
    case Kind::Power:
        if (!isPowerText(text))
            return refused;
        // Returns without inLimits, since the pattern has already confined the value to 0 – 100 or
        // 255; the table's 0 to 255 alone would let 150 through.
        return { text.toDouble(), QString() };
    case Kind::Integer:
        if (!isIntegerText(text))
            return refused;
        break;
    case Kind::Decimal:
        if (!isDecimalText(text))
            return refused;
        break;
    }
    bool parsed = false;
    const double value = text.trimmed().toDouble(&parsed);
    // The form alone is not enough: "70000" is a proper integer but exceeds the maximum of
    // "receivePort", and a very long row of digits overflows the conversion.
    if (!parsed || !inLimits(rule, value))
        return refused;
    return { value, QString() };
}

QString SettingRules::limitsText(const QString &key) const
{
    const Rule *found = find(key);
    return found ? limitsOf(effective(*found))
                 : QCoreApplication::translate("SettingRules", "未知的设置");
}

// Takes a rule that effective has already adjusted; given the bare table entry, "range" would show
// the default maximum.
QString SettingRules::limitsOf(const Rule &rule)
{
    switch (rule.kind) {
    case Kind::Address:
        return QCoreApplication::translate(
            "SettingRules", "IPv4 地址，如 192.168.1.100：首段 1 – 223，其余 0 – 255");
    case Kind::Power:
        return QCoreApplication::translate("SettingRules", "整数 0 – 100，或 255（自动）");
    case Kind::Integer:
        return QCoreApplication::translate("SettingRules", "整数 %1 – %2")
            .arg(numberText(rule.minimum), withUnit(numberText(rule.maximum), rule.unit));
    case Kind::Decimal:
        break;
    }
    const bool lower = std::isfinite(rule.minimum);
    const bool upper = std::isfinite(rule.maximum);
    // Decimal rules are worded by which bounds are finite: "tvg" has none and reads as any number,
    // "gamma" has only an exclusive minimum, "cycle" only an inclusive one.
    if (!lower && !upper)
        return QCoreApplication::translate("SettingRules", "数字");
    if (!upper) {
        const QString bound = withUnit(numberText(rule.minimum), rule.unit);
        return rule.minimumExclusive
            ? QCoreApplication::translate("SettingRules", "大于 %1").arg(bound)
            : QCoreApplication::translate("SettingRules", "不小于 %1").arg(bound);
    }
    // Only the upper number carries the unit: "angle" reads as greater than 0, at most 360 °.
    if (rule.minimumExclusive)
        return QCoreApplication::translate("SettingRules", "大于 %1，不大于 %2")
            .arg(numberText(rule.minimum), withUnit(numberText(rule.maximum), rule.unit));
    return QStringLiteral("%1 – %2").arg(
        numberText(rule.minimum), withUnit(numberText(rule.maximum), rule.unit));
}
