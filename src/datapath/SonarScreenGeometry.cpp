#include "SonarScreenGeometry.h"

std::optional<SonarScreenGeometry> SonarScreenGeometry::compute(QSize image, double width,
                                                                double height, double margin,
                                                                double aperture, double range,
                                                                bool mirrorVertical)
{
    if (image.isEmpty())
        return std::nullopt;
    const double w = image.width();
    const double h = image.height();
    // Wider than the image: the image fills the height less the margins.
    const bool heightBound = width / height > w / h;
    // A range of zero would give an infinite ratio; the tools then measure nothing.
    auto perMetre = [range](double pixels) { return range > 0 ? pixels / range : 0.0; };

    SonarScreenGeometry g;
    g.originX = width / 2;
    if (aperture == 360) {
        g.originY = height / 2;
        g.actualRatio
            = perMetre((heightBound ? height - 2 * margin * height : width - 2 * margin * width) / 2);
        return g;
    }
    const double fitted = heightBound ? height - 2 * margin * height
                                      : (width - 2 * margin * width) / w * h;
    const double top = heightBound ? margin * height : (height - fitted) / 2;
    g.originY = mirrorVertical ? top : top + fitted;
    g.actualRatio = perMetre(fitted);
    return g;
}
