#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

// Where the live-view service listens: "[ADDR:]PORT" from "--serve-view" or
// the display setting. Without an address it keeps to the loopback
// interface, so nothing is offered to the network unless the user names an
// address.
struct ServeViewEndpoint {
    static constexpr quint16 kDefaultPort = 8080;

    QHostAddress address { QHostAddress::LocalHost };
    quint16 port = kDefaultPort;

    // "8080", "127.0.0.1:8080", "0.0.0.0:8080", "[::1]:8080"; a port of 0
    // (any free one) only with allowAnyPort (tests). Empty on anything else,
    // with the reason in *error.
    static std::optional<ServeViewEndpoint> parse(
        const QString &text, QString *error = nullptr, bool allowAnyPort = false);

    // "http://127.0.0.1:8080/" (IPv6 in brackets).
    QString url(quint16 boundPort) const;
};
