#pragma once

// Decides where the head may send its data stream. The receive address comes
// from whoever holds the command connection, so it is limited to unicast
// addresses on the head's own links (loopback, or a subnet of an address the
// head is bound to): a client cannot point the stream at a host elsewhere.

#include <QHostAddress>
#include <QList>
#include <QPair>

class DestinationPolicy
{
public:
    // Allows the subnets of bindAddress's interface, or of every interface
    // when bindAddress is null or the any-address.
    explicit DestinationPolicy(const QHostAddress &bindAddress);

    bool allows(const QHostAddress &destination) const;

private:
    QList<QPair<QHostAddress, int>> m_subnets;
};
