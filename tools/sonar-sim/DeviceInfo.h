#pragma once

// The device information record the head sends in its discovery answer.

#include "SimConfig.h"
#include "sdk/DeviceInfoRecord.h"

#include <array>
#include <cstdint>

using DeviceInfoBytes = std::array<uint8_t, KtForwardSDK::DeviceInfoRecord::kSize>;

DeviceInfoBytes buildDeviceInfoRecord(const DeviceDescription &device);
