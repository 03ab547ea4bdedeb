#pragma once

#include <cstddef>
#include <cstdint>

// Brightness and gamma applied to played-back frames: the head applies them
// itself to live frames, so a recording is corrected only while it plays.
struct PlaybackCorrection
{
    bool readingFile = false;
    double gammaOffset = 1.0;      // added to the recorded gamma
    double brightnessFactor = 1.0; // sqrt(2) per brightness step

    // Undoes the frame's recorded gamma, applies gamma + offset and the
    // brightness factor to every non-zero pixel; zero pixels stay zero.
    void fApplyPlaybackGamma(uint8_t *pixels, std::size_t n, float recordGamma) const;

    // sqrt(2) raised to the offset, by repeated multiplication or division.
    static double brightnessFactorFor(int offset);
};
