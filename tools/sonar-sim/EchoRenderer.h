#pragma once

// Renders the beam data of one ping: for every range sample and beam the echo
// level of the scene, with transmission loss, the transmit power and pulse,
// beam sidelobes by window function, speckle and receiver noise, then the
// head's TVG, brightness and gamma. The seabed part depends only on the
// geometry and is kept until that changes; per frame only the moving objects
// are drawn over it. Buffers are allocated once, for the largest frame.

#include "HeadSettings.h"
#include "HeadState.h"
#include "SceneModel.h"

#include <array>
#include <cstdint>
#include <vector>

class EchoRenderer
{
public:
    // Brightness settings above baseBrightness brighten the picture, below it darken it.
    EchoRenderer(const SceneModel &scene, uint16_t maxBeams, uint8_t baseBrightness);

    // Writes g.rows x g.beams samples, range-major (row 0 nearest), as 8-bit
    // (sampleCode 0) or 16-bit (1) values on a scale where 255 is full
    // brightness. withBrightness false leaves the brightness to the receiver.
    // `placed` are scatterers the scene does not hold (objects fixed in the
    // world, already seen from the head), drawn like the scene's own.
    void render(const HeadSettings &s, const FrameGeometry &g, float frequencyHz, double t,
        uint32_t frameNumber, uint8_t sampleCode, bool withBrightness, uint8_t *out,
        const std::vector<Scatterer> &placed = {});

    // Bearing of a beam's centre, degrees, 0 straight ahead, negative to the left.
    static float beamBearing(const FrameGeometry &g, int beam);

private:
    struct BackgroundKey
    {
        uint16_t beams = 0, rows = 0;
        float rangeStep = 0, aperture = 0, soundSpeed = 0, verticalAngle = 0;
        bool operator==(const BackgroundKey &o) const;
    };

    void buildBackground(const BackgroundKey &key);
    void drawScatterers(const HeadSettings &s, const FrameGeometry &g, double t,
        const std::vector<Scatterer> &placed);
    void drawHullShadow(const HeadSettings &s, const FrameGeometry &g, double t);
    void buildRowGains(const HeadSettings &s, const FrameGeometry &g, float frequencyHz,
                       bool withBrightness);
    void buildOutputTable(float gamma);
    template<typename T>
    void finish(const HeadSettings &s, const FrameGeometry &g, uint32_t frameNumber, T *out,
                const uint16_t *table);
    template<typename T>
    static void medianAlongRange(const FrameGeometry &g, T *data, T *rowScratch);

    const SceneModel &m_scene;
    const std::size_t m_capacity;
    std::vector<float> m_background; // dB, range-major
    std::vector<float> m_work;
    BackgroundKey m_backgroundKey;
    std::vector<Scatterer> m_scatterers;
    std::vector<float> m_echoGain; // per row
    std::vector<float> m_noise;    // per row
    std::vector<float> m_rxGain;   // per row
    std::vector<uint8_t> m_medianScratch;
    const uint8_t m_baseBrightness;

    // Display level (dB above black) in steps of 1/kTableSteps dB to sample value.
    static constexpr int kTableSteps = 4;
    static constexpr int kTableSize = 130 * kTableSteps;
    std::array<uint16_t, kTableSize> m_table{};
    float m_tableGamma = -1;
    std::array<float, 256> m_logAdd{};      // 10 log10(1 + 10^(-d/10)) in quarter dB steps
    std::array<float, 256> m_speckle{};     // Rayleigh amplitudes in dB
    std::array<float, 256> m_calmSpeckle{}; // the same with the dynamic improvement
    std::array<float, 1024>
        m_sidelobeFalloff {}; // dB below the first sidelobe, by quarter mainlobes
};
