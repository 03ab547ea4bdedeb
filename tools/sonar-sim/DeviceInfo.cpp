/*
 * Packs a device description into the fixed-size byte record of the discovery answer, each field
 * at its offset from DeviceInfoRecord.
 */
#include "DeviceInfo.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>

using namespace KtForwardSDK;

DeviceInfoBytes buildDeviceInfoRecord(const DeviceDescription &device)
{
    namespace R = DeviceInfoRecord;
    // Zeroed first, so the unused end of the name field and the unfilled mode slots read as 0.
    DeviceInfoBytes record{};
    uint8_t *r = record.data();
    r[R::kMarkerOffset] = R::kMarker;

    // The name field has no terminator of its own when all 15 bytes are used.
    const QByteArray name = device.name.toUtf8().left(int(R::kNameSize));
    std::memcpy(r + R::kNameOffset, name.constData(), std::size_t(name.size()));

    R::write<uint32_t>(r, R::kCapabilityOffset, device.capability);
    // A description with more modes than the record has slots is cut, and the count written
    // matches the modes stored.
    const std::size_t modes = std::min(device.modes.size(), R::kWorkModeCount);
    r[R::kModeCountOffset] = uint8_t(modes);
    r[R::kBaseBrightnessOffset] = device.baseBrightness;
    for (std::size_t i = 0; i < modes; ++i) {
        r[R::kSelectableModeOffset + i] = device.modes[i].selectable ? 1 : 0;
        R::write<float>(r, R::frequencyOffset(i), device.modes[i].frequencyHz);
        R::write<float>(r, R::maxRangeOffset(i), device.modes[i].maxRange);
    }
    r[R::k25DModeFlagOffset] = device.has25DMode ? 1 : 0;
    r[R::kTransmitModeFlagOffset] = device.hasTransmitModes ? 1 : 0;
    return record;
}
