#pragma once

#include "sdk/ColorTable.h"

#include <QList>
#include <QRgb>

// The display palettes that colour the 8-bit sonar images, chosen by the
// state hub's colorTable. Built once, on first use, from any thread.
namespace ColorTable {

constexpr int kPaletteCount = 8;

// 256 opaque colours; a value outside 0..7 gives the default orange palette.
const QList<QRgb> &palette(int colorTable);

} // namespace ColorTable
