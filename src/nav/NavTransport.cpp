#include "NavTransport.h"

#include "NavSerialTransport.h"
#include "NavSourceSpec.h"
#include "NavTcpTransport.h"
#include "NavUdpTransport.h"

std::unique_ptr<NavTransport> NavTransport::create(const NavSourceSpec &spec)
{
    switch (spec.kind) {
    case NavSourceSpec::Kind::NmeaUdp:
    case NavSourceSpec::Kind::MavlinkUdp:
        return std::make_unique<NavUdpTransport>(spec.port);
    case NavSourceSpec::Kind::NmeaTcp:
        return std::make_unique<NavTcpTransport>(spec.host, spec.port);
    case NavSourceSpec::Kind::NmeaSerial:
        return std::make_unique<NavSerialTransport>(spec.device, spec.baud);
    }
    return nullptr;
}
