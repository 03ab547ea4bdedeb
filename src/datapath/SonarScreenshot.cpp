/*
 * Makes screenshot pictures from a frame image and writes them to disk. onlySonar() and withGrid()
 * borrow the mirroring and palette rules of the main display, and save() stores the result under
 * the name fileName() builds. Channel frames skip the mirroring in both.
 */
#include "SonarScreenshot.h"

#include "ImageOverlay.h"
#include "SonarPictureComposer.h"
#include "core/TimeFormat.h"

#include <QDir>

using namespace KtForwardSDK;

namespace {

// Takes the image by value: setting the colour table detaches this copy and leaves the caller's
// frame as it was.
QImage coloured(QImage image, const packageInfo &record, const DisplaySettings &settings)
{
    SonarPictureComposer::colour(image, SonarPictureComposer::paletteFor(
                                            record, settings, SonarPictureComposer::Display::Main));
    return image;
}

} // namespace

QImage SonarScreenshot::onlySonar(const QImage &image, const packageInfo &record,
                                  const DisplaySettings &settings)
{
    // Channel frames are saved as they come, unmirrored.
    if (record.packType == kChannelData)
        return coloured(image, record, settings);
    return coloured(SonarPictureComposer::mirroredForDisplay(image, settings), record, settings);
}

QImage SonarScreenshot::withGrid(const QImage &image, const packageInfo &record,
                                 const DisplaySettings &settings)
{
    ImageOverlay::View view;
    view.margin = settings.margin;
    view.mirrorVertical = settings.mirrorVertical;
    view.mirrorHorizontal = settings.mirrorHorizontal;
    view.scaleOn = settings.scaleOn;
    if (record.packType == kChannelData) {
        // Saved unmirrored, so channel 0 is labelled on the left as it lies.
        view.mirrorHorizontal = false;
        QImage picture = coloured(image, record, settings);
        // Size and ratio come from the picture itself, at 1, so the labels fit the saved pixels
        // and not the window.
        ImageOverlay::fDrawHorScale(picture, record, picture.width(), picture.height(), 1, view);
        return picture;
    }
    // Coloured before the overlays, which then draw on the finished sonar colours.
    QImage picture
        = coloured(SonarPictureComposer::mirroredForDisplay(image, settings), record, settings);
    const QColor background = SonarPictureComposer::background();
    // The mask gets the same vertical flag as the mirroring above; with a different one the fan
    // would be cut upside down.
    ImageOverlay::fCutSectorFromMask(picture, record.maxDist, horizontalAperture(record),
                                     background, settings.mirrorVertical);
    ImageOverlay::fDrawSectorScale(picture, record, picture.width(), picture.height(), 1,
                                   background, view);
    return picture;
}

QString SonarScreenshot::fileName(const QDateTime &localTime)
{
    return QStringLiteral("./VTShot/VTShot_") + TimeFormat::fileStamp(localTime.toMSecsSinceEpoch())
        + QStringLiteral(".PNG");
}

QString SonarScreenshot::save(const QImage &picture, const QDateTime &localTime)
{
    // A null picture is turned away first, so it does not create the folder. mkpath() also
    // succeeds when the folder is already there.
    if (picture.isNull() || !QDir().mkpath(QStringLiteral("./VTShot")))
        return QString();
    const QString name = fileName(localTime);
    // An empty name is the only sign of a failed write.
    return picture.save(name, "PNG") ? name : QString();
}
