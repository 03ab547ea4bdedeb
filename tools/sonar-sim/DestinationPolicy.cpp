/*
 * Decides which addresses data may be sent to. The constructor records the IPv4 subnets of the
 * bound address, or of all interfaces if none is fixed, and allows() checks against that list, so
 * later interface changes go unnoticed. Loopback is accepted before the list is consulted; an
 * address in no listed subnet is refused.
 */
#include "DestinationPolicy.h"

#include <QNetworkInterface>

DestinationPolicy::DestinationPolicy(const QHostAddress &bindAddress)
{
    const bool any = bindAddress.isNull() || bindAddress == QHostAddress::AnyIPv4;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (any || ip == bindAddress)
                m_subnets.append({ip, entry.prefixLength()});
        }
    }
}

bool DestinationPolicy::allows(const QHostAddress &destination) const
{
    if (destination.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    if (destination.isLoopback())
        return true;
    const quint32 d = destination.toIPv4Address();
    if (destination.isMulticast() || destination.isBroadcast() || d == 0)
        return false;
    for (const auto &subnet : m_subnets) {
        if (!destination.isInSubnet(subnet.first, subnet.second))
            continue;
        // Neither the subnet's own address nor its broadcast address.
        const int host = 32 - subnet.second;
        // For prefix 24, host is 8 and host parts 0 and 255 are refused. Shifting by 32 is
        // undefined, hence the special case; prefixes 31 and 32 have no such reserved addresses.
        const quint32 mask = host >= 32 ? 0 : (0xFFFFFFFFu >> host) << host;
        if (host >= 2 && ((d & ~mask) == 0 || (d & ~mask) == ~mask))
            return false;
        return true;
    }
    return false;
}
