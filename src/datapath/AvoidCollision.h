#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Turns the obstacle targets that follow the compressed image of a PNG or
// JPEG frame into the text the scene's target views read:
// "x,y,strength;x,y,strength" with x and y in metres to two decimals.
namespace AvoidCollision {

// `frameData` holds the frame's `frameSize` bytes; the record starts at
// `dataHeight`. Reads never pass the end of the frame: a record past it
// gives the empty text, and a count larger than the bytes hold is cut to
// the whole targets there.
QString fTargetsToText(const uint8_t *frameData, std::size_t frameSize, uint32_t dataHeight);

} // namespace AvoidCollision
