#include "BeforeFirstFrame.h"

#include "InformationCenter.h"
#include "IniInfo.h"

#include <algorithm>

namespace BeforeFirstFrame {

void apply(InformationCenter &hub, const IniInfo &settings)
{
    hub.setHasFrame(false);
    // The same thresholds as the restore after a connection: what it would send.
    const double gamma = settings.gamma();
    hub.setGamma(gamma > 0.1 ? float(gamma) : kDefaultGamma);
    const int brightness
        = settings.brightness() != 0 ? settings.brightness() : hub.brightnessBase();
    hub.setBrightness(uint8_t(std::clamp(brightness, 0, 255)));
}

} // namespace BeforeFirstFrame
