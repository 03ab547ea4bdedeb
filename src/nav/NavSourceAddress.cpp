/*
 * Turns a source text such as "nmea-tcp:[::1]:10110" into a checked address and back. parse() cuts
 * the type off at the first colon, splits what follows by the rules of that type and hands each
 * part to its own check; the first part that fails ends the parse through refuse(). toString()
 * writes the serial rate even where the text left it out, so both spellings of one source give the
 * same text.
 */
#include "NavSourceAddress.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace {

// Only these rates pass parse(); 14400 is a valid number but is refused.
const int kBaudRates[]
    = { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600 };

// Lets parse() set the reason and leave in one statement; callers that want no reason pass a null
// error.
std::optional<NavSourceAddress> refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

bool parsePort(const QString &text, quint16 &port)
{
    // The pattern bars a sign, which toInt() would accept, and five digits cannot overflow an int:
    // 99999 converts and then fails the range check. The port is written only on success.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int value = text.toInt();
    if (value < 1 || value > 65535)
        return false;
    port = quint16(value);
    return true;
}

// Checks the form only; nothing is looked up. Each label of a name is one letter or digit and up
// to 62 more characters, which gives the DNS limit of 63, and 253 is the limit for the entire
// name.
bool validHost(const QString &host)
{
    // A name or IPv4 address, or an IPv6 address in brackets.
    static const QRegularExpression name(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"));
    static const QRegularExpression ipv6(QStringLiteral("^\\[[0-9A-Fa-f:.]{2,45}\\]$"));
    if (host.size() > 253)
        return false;
    return name.match(host).hasMatch() || ipv6.match(host).hasMatch();
}

bool validDevice(const QString &device)
{
    static const QRegularExpression path(QStringLiteral("^/dev/[A-Za-z0-9._/-]+$"));
    if (device.size() > 200 || !path.match(device).hasMatch())
        return false;
    // The pattern allows dots within names, so a step upwards has to be caught part by part:
    // "/dev/../etc/x" matches the pattern but is refused here, while "/dev/a..b" passes.
    for (const QString &part : device.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

std::optional<NavSourceAddress> NavSourceAddress::parse(const QString &text, QString *error)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return refuse(error,
            QStringLiteral(
                "expected TYPE:..., one of nmea-udp, nmea-tcp, nmea-serial, mavlink-udp"));
    const QString type = text.left(colon);
    const QString rest = text.mid(colon + 1);
    NavSourceAddress address;
    if (type == QLatin1String("nmea-udp") || type == QLatin1String("mavlink-udp")) {
        address.kind = type == QLatin1String("nmea-udp") ? Kind::NmeaUdp : Kind::MavlinkUdp;
        if (!parsePort(rest, address.port))
            return refuse(error, QStringLiteral("port must be a number from 1 to 65535: ") + rest);
        return address;
    }
    if (type == QLatin1String("nmea-tcp")) {
        address.kind = Kind::NmeaTcp;
        // Splits at the last colon because an IPv6 host has colons of its own: "[::1]:10110" gives
        // "[::1]" and "10110".
        const qsizetype last = rest.lastIndexOf(QLatin1Char(':'));
        if (last < 0)
            return refuse(error, QStringLiteral("expected nmea-tcp:HOST:PORT"));
        address.host = rest.left(last);
        if (!validHost(address.host))
            return refuse(error, QStringLiteral("not a host name or address: ") + address.host);
        if (!parsePort(rest.mid(last + 1), address.port))
            return refuse(error,
                QStringLiteral("port must be a number from 1 to 65535: ") + rest.mid(last + 1));
        return address;
    }
    if (type == QLatin1String("nmea-serial")) {
        address.kind = Kind::NmeaSerial;
        const qsizetype last = rest.lastIndexOf(QLatin1Char(':'));
        // Without a colon the rate stays at kDefaultBaud. A colon with nothing after it is refused
        // below, since an empty rate is no number.
        address.device = last < 0 ? rest : rest.left(last);
        if (!validDevice(address.device))
            return refuse(
                error, QStringLiteral("not a serial device under /dev: ") + address.device);
        if (last >= 0) {
            bool ok = false;
            const QString baud = rest.mid(last + 1);
            address.baud = baud.toInt(&ok);
            if (!ok
                || std::find(std::begin(kBaudRates), std::end(kBaudRates), address.baud)
                    == std::end(kBaudRates))
                return refuse(error, QStringLiteral("not a serial rate: ") + baud);
        }
        return address;
    }
    return refuse(error, QStringLiteral("unknown source type: ") + type);
}

QString NavSourceAddress::toString() const
{
    switch (kind) {
    case Kind::NmeaUdp:
        return QStringLiteral("nmea-udp:%1").arg(port);
    case Kind::MavlinkUdp:
        return QStringLiteral("mavlink-udp:%1").arg(port);
    case Kind::NmeaTcp:
        return QStringLiteral("nmea-tcp:%1:%2").arg(host).arg(port);
    case Kind::NmeaSerial:
        return QStringLiteral("nmea-serial:%1:%2").arg(device).arg(baud);
    }
    return {};
}

// Compares even the fields that the kind does not use. parse() leaves those at their defaults, so
// they do not set two equal sources apart.
bool NavSourceAddress::operator==(const NavSourceAddress &other) const
{
    return kind == other.kind && host == other.host && port == other.port && device == other.device
        && baud == other.baud;
}
