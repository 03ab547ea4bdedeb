#pragma once

#include "PlaybackCorrection.h"

#include <QSizeF>

// What the pipeline needs to know about the display for one frame. The GUI
// thread keeps it up to date from the state hub; the worker copies it once
// per frame, so it never reads the hub itself.
struct DisplaySettings
{
    int colorTable = 1;
    bool mirrorHorizontal = false;
    bool mirrorVertical = false; // apex at the top when set
    bool scaleOn = true;
    double margin = 0.08;        // fraction of the target kept free around the fan
    bool plusUser = false;       // developer level: damaged frames are shown
    PlaybackCorrection playback;

    // Analyses of channel frames and of the targets in compressed images.
    bool demodulation = false; // channel frames resampled into a fan
    bool sumDemodulation = false; // strongest channel searched
    bool chartOn = false; // demodulation chart curves built
    bool avoidCollision = false; // obstacle targets read

    // The main image item, in display units, and its device pixel ratio.
    double targetWidth = 0;
    double targetHeight = 0;
    double pixelRatio = 1.0;

    bool screenProjection = false;
    double projectionWidth = 0;
    double projectionHeight = 0;
    double projectionPixelRatio = 1.0;
};
