#pragma once

// Checks the address texts that the panels pass to the address settings:
// a sonar must never be sent an address that was only half typed.

#include <QString>

#include <array>
#include <cstdint>

namespace AddressText {

// Four dot-separated decimal groups of one to three digits, each at most 255.
bool parseIPv4(const QString &text, std::array<uint8_t, 4> &octets);
// A decimal port number from 0 to 65535.
bool parsePort(const QString &text, uint16_t &port);

} // namespace AddressText
