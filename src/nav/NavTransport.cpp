/*
 * Picks the transport that fits the kind of a source address and hands it to the caller unopened.
 */
#include "NavTransport.h"

#include "NavSerialTransport.h"
#include "NavSourceAddress.h"
#include "NavTcpTransport.h"
#include "NavUdpTransport.h"

std::unique_ptr<NavTransport> NavTransport::create(const NavSourceAddress &address)
{
    switch (address.kind) {
    case NavSourceAddress::Kind::NmeaUdp:
    case NavSourceAddress::Kind::MavlinkUdp:
        return std::make_unique<NavUdpTransport>(address.port);
    case NavSourceAddress::Kind::NmeaTcp:
        return std::make_unique<NavTcpTransport>(address.host, address.port);
    case NavSourceAddress::Kind::NmeaSerial:
        return std::make_unique<NavSerialTransport>(address.device, address.baud);
    }
    // Reached only by a kind that no case names; the caller then gets null.
    return nullptr;
}
