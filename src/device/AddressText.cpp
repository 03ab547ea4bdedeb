/*
 * Turns typed IPv4 and port texts into numbers. Only ASCII digits pass, so signs, blanks and empty
 * groups are refused before conversion.
 */
#include "AddressText.h"

#include <QStringList>

namespace AddressText {

namespace {
bool allDigits(const QString &text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}
} // namespace

bool parseIPv4(const QString &text, std::array<uint8_t, 4> &octets)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &part = parts[i];
        if (part.size() > 3 || !allDigits(part))
            return false;
        const int value = part.toInt();
        if (value > 255)
            return false;
        octets[std::size_t(i)] = uint8_t(value);
    }
    return true;
}

bool parsePort(const QString &text, uint16_t &port)
{
    // Five digits cannot overflow toInt.
    if (text.size() > 5 || !allDigits(text))
        return false;
    const int value = text.toInt();
    if (value > 65535)
        return false;
    port = uint16_t(value);
    return true;
}

} // namespace AddressText
