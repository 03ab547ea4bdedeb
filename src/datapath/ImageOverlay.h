#pragma once

#include "sdk/packageInfo.h"

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QVector>

// The drawing steps that turn a coloured frame image into the picture the
// user sees: the sector mask, the sector and channel scales fitted into the
// display size, and the text block of video frames. Each step works on the
// image it is given and on read-only settings, so it can run in any thread.
class ImageOverlay
{
public:
    struct View
    {
        double margin = 0.08;        // fraction of the target kept free on each side
        bool mirrorVertical = false; // apex at the top when set
        bool mirrorHorizontal = false;
        bool scaleOn = true;         // rings, bearing lines and their labels
        bool videoMode = false;
    };

    // Hides everything outside the fan (aperture up to 180 degrees, or a full circle).
    static bool fCutSectorFromMask(QImage &image, double range, double aperture,
                                   const QColor &background, bool mirrorVertical);
    // Where a sector picture of imageSize lies in its canvas: the canvas is
    // the whole target (width x height display units at the pixel ratio), the
    // image is scaled into it keeping its proportions, inside the margin.
    struct Fit
    {
        QSize canvas;
        QSize scaled;      // the fitted image; its height is the fan radius
        double hpad = 0;   // left edge of the fitted image in the canvas
        double vpad = 0;   // top edge
    };
    // False before the target has a size.
    static bool fitSector(QSize imageSize, double width, double height, double pixelRatio,
                          double margin, Fit &fit);
    // The overlay of a fitted sector picture on its own: the background with a
    // transparent window where the fan shows (clipped to the fitted image),
    // and the outline, rings, bearing lines and labels on top. Composed over
    // the fitted frame image it gives what the mask and the scale draw.
    // A null image for apertures the mask does not handle.
    static QImage sectorLayer(const Fit &fit, const KtForwardSDK::packageInfo &record,
                              double pixelRatio, const QColor &background, const View &view);

    // Fits the image into width x height display units at the pixel ratio and
    // draws the outline, rings, bearing lines and labels.
    static bool fDrawSectorScale(QImage &image, const KtForwardSDK::packageInfo &record, double width,
                                 double height, double pixelRatio, const QColor &background,
                                 const View &view);
    // Stretches a channel image to the target and labels the channels.
    static bool fDrawHorScale(QImage &image, const KtForwardSDK::packageInfo &record, double width,
                              double height, double pixelRatio, const View &view);
    // Time, device name, frame number and mode in the top-left corner.
    static bool fDrawFrameInfoText(QImage &image, const KtForwardSDK::packageInfo &record);
    // Those four lines: the time in the display zone with the zone named, the
    // labels in the interface language in force.
    static QStringList frameInfoLines(const KtForwardSDK::packageInfo &record);

    // Which ticks of the channel scale get a number: every stride-th, the
    // smallest power of two that keeps labels `gap` apart.
    static int channelLabelStride(double tickPitch, double labelWidth, double gap);
    // The smallest step of the 1-2-5 series (…, 0.1, 0.2, 0.5, 1, 2, 5, 10, …)
    // that is at least `minimum`; 0 when there is none.
    static double roundStep(double minimum);
    // The distances of the inner range rings: multiples of a round step, at
    // least a sixth of the range and kMinRingPixels apart on a fan of
    // `radiusPixels` (ignored when not positive), short of the outer edge.
    static QVector<double> ringDistances(double range, double radiusPixels);
    // Their labels, with the decimals the step needs ("2.5m" never arises, "0.2m" does).
    static QStringList ringLabels(double range, double radiusPixels);
    static constexpr double kMinRingPixels = 48;
};
