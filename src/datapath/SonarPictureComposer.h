#pragma once

#include "DisplaySettings.h"
#include "sdk/packageInfo.h"

#include <QColor>
#include <QImage>

// Turns a frame image (coloured or not, unmirrored, without overlays) into
// the picture a display shows: mirrored as the user asked, coloured with the
// selected palette, masked to the fan and scaled with its range and bearing
// scale, or labelled by channel for channel frames. Pure: safe in any thread.
class SonarPictureComposer
{
public:
    enum class Display { Main, Projection };

    static QColor background() { return QColor(0x00, 0x1d, 0x41); }

    // The picture for the main image item or for the projection window, at
    // that display's size and pixel ratio from the settings.
    static QImage compose(const QImage &image, const KtForwardSDK::packageInfo &record,
                          const DisplaySettings &settings, Display display);

    // Mirrored as the display mirrors: left-right on request, top-bottom unless
    // asked (frames are formed with the apex at the top).
    static QImage mirroredForDisplay(const QImage &image, const DisplaySettings &settings);
    // The palette for an indexed image of this frame.
    static int paletteFor(const KtForwardSDK::packageInfo &record, const DisplaySettings &settings,
                          Display display);
    static void colour(QImage &image, int palette);
};
