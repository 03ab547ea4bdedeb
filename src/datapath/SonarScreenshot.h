#pragma once

#include "DisplaySettings.h"
#include "sdk/packageInfo.h"

#include <QDateTime>
#include <QImage>
#include <QString>

// The two sonar screenshots: the frame image alone, mirrored as the display
// shows it, or with the sector mask and scale drawn at the image's own size.
// Both are saved as PNG files under "./VTShot" in the working directory.
class SonarScreenshot
{
public:
    static QImage onlySonar(const QImage &image, const KtForwardSDK::packageInfo &record,
                            const DisplaySettings &settings);
    static QImage withGrid(const QImage &image, const KtForwardSDK::packageInfo &record,
                           const DisplaySettings &settings);

    // "./VTShot/VTShot_<TimeFormat::fileStamp>.PNG": the moment in the display zone.
    static QString fileName(const QDateTime &localTime);
    // Creates the folder when needed; a second shot in the same millisecond
    // replaces the first. Returns the file name, or nothing when it failed.
    static QString save(const QImage &picture, const QDateTime &localTime);
};
