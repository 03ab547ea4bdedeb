/*
 * Turns a typed listening address into an endpoint, and an address with a port into the URL to
 * open. The parser matches the trimmed text against one pattern, then judges the address and the
 * port in turn. The first check that fails ends the work with its reason, so a caller gets a
 * complete endpoint or none.
 */
#include "ServeViewEndpoint.h"

#include <QRegularExpression>

std::optional<ServeViewEndpoint> ServeViewEndpoint::parse(
    const QString &text, QString *error, bool allowAnyPort)
{
    const auto fail = [error](const QString &why) -> std::optional<ServeViewEndpoint> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    // "[v6]:port", "v4:port" or "port"; the last colon splits, so a bare IPv6
    // address without brackets is refused rather than misread.
    static const QRegularExpression form(
        QStringLiteral("^(?:\\[([0-9A-Fa-f:.]+)\\]:|([^:\\[\\]]+):)?([0-9]{1,5})$"));
    const QRegularExpressionMatch match = form.match(trimmed);
    if (!match.hasMatch())
        return fail(QStringLiteral("--serve-view wants [ADDR:]PORT, not \"%1\"").arg(text));

    // Starts from the defaults, so a bare port such as "9000" keeps the loopback address.
    ServeViewEndpoint endpoint;
    const QString addressText = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    if (!addressText.isEmpty()) {
        QHostAddress address;
        // Only numeric addresses: a host name would need a lookup at start.
        if (!address.setAddress(addressText))
            return fail(
                QStringLiteral("--serve-view: \"%1\" is not an IP address").arg(addressText));
        if (!match.captured(1).isEmpty() && address.protocol() != QHostAddress::IPv6Protocol)
            return fail(QStringLiteral("--serve-view: brackets are for IPv6 addresses"));
        if (match.captured(1).isEmpty() && address.protocol() != QHostAddress::IPv4Protocol)
            return fail(QStringLiteral("--serve-view: write an IPv6 address in brackets"));
        if (address.isMulticast())
            return fail(
                QStringLiteral("--serve-view: \"%1\" is a multicast address").arg(addressText));
        endpoint.address = address;
    }
    // Five digits at most cannot overflow a uint. The range check must precede the cast to
    // quint16, which would turn 70000 into 4464.
    const uint port = match.captured(3).toUInt();
    if (port > 65535 || (port == 0 && !allowAnyPort))
        return fail(QStringLiteral("--serve-view: port %1 is outside 1 to 65535").arg(port));
    endpoint.port = quint16(port);
    return endpoint;
}

QString ServeViewEndpoint::url(quint16 boundPort) const
{
    const QString host = address.protocol() == QHostAddress::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
        : address.toString();
    return QStringLiteral("http://%1:%2/").arg(host).arg(boundPort);
}
