#pragma once

#include <QSize>

#include <optional>

// Where the sonar lies in the image item and how many item pixels make a
// metre, for the scene's measuring tools. Follows the fitting rule of the
// sector scale, so the tools line up with the drawn picture.
struct SonarScreenGeometry
{
    double originX = 0;
    double originY = 0;
    double actualRatio = 0; // item pixels per metre

    // image: the frame image before mirroring; width x height: the item in
    // display units; aperture in degrees (360 is a full circle). Nothing for
    // an empty image.
    static std::optional<SonarScreenGeometry> compute(QSize image, double width, double height,
                                                      double margin, double aperture, double range,
                                                      bool mirrorVertical);
};
