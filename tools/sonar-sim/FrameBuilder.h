#pragma once

// Builds one frame under the current settings: picks the frame kind (data
// source, or DOA data in the DOA work mode), renders its data and fills the
// frame header with the settings and the head's sensor readings. The packet
// fields of the header (serial numbers, packet count) are left to the
// packetiser. All buffers are allocated once.

#include "DoaSynthesiser.h"
#include "EchoRenderer.h"
#include "FanImageFormer.h"
#include "HeadState.h"
#include "ImageEncoder.h"
#include "SceneModel.h"
#include "SimConfig.h"
#include "Telemetry.h"
#include "WorldTarget.h"
#include "sdk/packageInfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct BuiltFrame
{
    KtForwardSDK::packageInfo
        header {}; // numPerRow, rowNumPerPack and dataWidth give the payload length
    const uint8_t *data = nullptr;
    std::size_t size = 0; // 0: nothing to send this time
};

class FrameBuilder
{
public:
    FrameBuilder(const SimConfig &config, const SceneModel &scene);

    static uint8_t frameKind(const HeadSettings &s, const SimConfig &config);
    // Rows per packet for rows of `rowBytes`: as many as a packet holds; with
    // `exact`, the most that divide `rows`, so no packet carries padding rows.
    static uint16_t rowsPerPacket(std::size_t rowBytes, std::size_t rows, bool exact);

    // t: scene seconds; utcMs: the head's clock.
    BuiltFrame build(const HeadSettings &s, uint32_t frameNumber, double t, uint64_t utcMs);

private:
    void fillHeader(KtForwardSDK::packageInfo &h, const HeadSettings &s, const FrameGeometry &g,
                    uint32_t frameNumber, double t, uint64_t utcMs) const;
    float frequencyOf(const HeadSettings &s) const;
    std::size_t writeObstacleTargets(const HeadSettings &s, const FrameGeometry &g, double t,
                                     uint8_t *out);
    // The objects fixed in the world, seen from where the head is at time t.
    const std::vector<Scatterer> &placedAt(double t);

    const SimConfig &m_config;
    const SceneModel &m_scene;
    Telemetry m_telemetry;
    EchoRenderer m_echo;
    FanImageFormer m_fan;
    DoaSynthesiser m_doa;
    ImageEncoder m_encoder;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_beams8; // 8-bit beam data behind channel data and images
    std::vector<uint8_t> m_image;
    std::vector<SceneTarget> m_targets;
    std::optional<WorldTarget> m_worldTarget;
    std::vector<Scatterer> m_placed;
    std::array<char, sizeof(KtForwardSDK::packageInfo::deviceName)> m_deviceName{};
};
