#pragma once

class InformationCenter;
class IniInfo;

// What the hub shows until a frame carries the head's own values: no frame
// (the status box shows "—" for its number and time), and the gamma and
// brightness that the station restores on connecting, or the defaults
// (gamma 1, the device's base brightness) where nothing is stored.
namespace BeforeFirstFrame {

constexpr float kDefaultGamma = 1.0f;

void apply(InformationCenter &hub, const IniInfo &settings);

} // namespace BeforeFirstFrame
