#pragma once

// The colour-table choice of the display: which 256-entry palette colours the
// 8-bit sonar images. The state hub holds it and the settings files store it
// as a plain integer, so the values are fixed.

namespace ColorTable {

enum colorName : int {
    Grey = 0,
    Orange = 1,
    Red = 2,
    Green = 3,
    Blue = 4,
    BlueYellow = 5,
    BlackRedGreen = 6,
    // Used inside the processing pipeline only; the colour-table list offers 0 to 6.
    OrangeRedTop = 7,
};

} // namespace ColorTable
