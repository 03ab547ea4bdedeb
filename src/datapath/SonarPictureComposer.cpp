/*
 * Builds a display's picture from a frame image in a fixed order: mirror, colour, then overlays
 * chosen by the frame's kind. compose() runs the whole chain for one display, while the mirroring,
 * palette and colouring steps also stand alone for callers that need just those. No state is kept
 * between calls.
 */
#include "SonarPictureComposer.h"

#include "ColorPalettes.h"
#include "ImageOverlay.h"

#include <QDebug>

using namespace KtForwardSDK;

QImage SonarPictureComposer::mirroredForDisplay(const QImage &image,
                                                const DisplaySettings &settings)
{
    // The vertical setting is negated because the unmirrored view already needs a top-bottom flip.
    return image.mirrored(settings.mirrorHorizontal, !settings.mirrorVertical);
}

// The projection keeps the plain orange table even at the developer level, so the two displays can
// differ for the same channel frame.
int SonarPictureComposer::paletteFor(const packageInfo &record, const DisplaySettings &settings,
                                     Display display)
{
    // At the developer level saturated channel samples show in red on the orange table.
    if (display == Display::Main && settings.plusUser && record.packType == kChannelData
        && settings.colorTable == ColorTable::Orange)
        return ColorTable::OrangeRedTop;
    return settings.colorTable;
}

// Images that are not indexed pass through unchanged, since they have no colour table to replace.
void SonarPictureComposer::colour(QImage &image, int palette)
{
    // An image that has the palette already is left alone: setting it again
    // would copy an image that is shared.
    if (image.format() == QImage::Format_Indexed8
        && image.colorTable() != ColorTable::palette(palette))
        image.setColorTable(ColorTable::palette(palette));
}

QImage SonarPictureComposer::compose(const QImage &image, const packageInfo &record,
                                     const DisplaySettings &settings, Display display)
{
    QImage picture = mirroredForDisplay(image, settings);
    colour(picture, paletteFor(record, settings, display));

    const bool main = display == Display::Main;
    const double width = main ? settings.targetWidth : settings.projectionWidth;
    const double height = main ? settings.targetHeight : settings.projectionHeight;
    const double ratio = main ? settings.pixelRatio : settings.projectionPixelRatio;
    // The picture is already mirrored; the flags tell the overlay code which way it now lies, so
    // they must match the ones used above.
    ImageOverlay::View view;
    view.margin = settings.margin;
    view.mirrorVertical = settings.mirrorVertical;
    view.mirrorHorizontal = settings.mirrorHorizontal;
    view.scaleOn = settings.scaleOn;

    switch (record.packType) {
    case kBeamData:
    case kFanImage:
    case kPngImage:
    case kJpegImage:
        // The fan is cut before the scale is drawn, so the cut works on the bare picture and not
        // on lines and labels.
        ImageOverlay::fCutSectorFromMask(picture, record.maxDist, horizontalAperture(record),
                                         background(), settings.mirrorVertical);
        ImageOverlay::fDrawSectorScale(picture, record, width, height, ratio, background(), view);
        break;
    case kChannelData:
        ImageOverlay::fDrawHorScale(picture, record, width, height, ratio, view);
        break;
    case kDoaData:
        // Direction-of-arrival frames carry scales of their own, not the fan's.
        break;
    // An unknown kind is only logged; the caller still gets the mirrored, coloured picture without
    // overlays.
    default:
        qDebug() << "未出来该类型的图像数据，不进行任何处理"
                 << (main ? "Processing::fUpdate" : "Processing::fUpdateScreenProjectionPixmap");
        break;
    }
    return picture;
}
