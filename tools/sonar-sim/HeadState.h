#pragma once

// The head's settings, shared between the command service (which applies
// commands) and the data stream (which copies them once per frame). One
// mutex, held only to copy or change the settings.

#include "HeadSettings.h"
#include "SimConfig.h"

#include <QString>

#include <mutex>

struct ParsedCommand;

// What a frame looks like under the current settings.
struct FrameGeometry
{
    uint16_t beams = 0;
    uint16_t rows = 0;      // range samples
    float range = 0;        // metres
    float rangeStep = 0;    // metres per sample (the header's distReso)
    float aperture = 0;     // degrees, at most 360
    float angleField = 0;   // the header's horAngleReso
    float period = 0;       // seconds per frame actually used
    bool fullCircle() const { return aperture >= 359.99f; }
};

class HeadState
{
public:
    // Frames never get more range samples than this.
    static constexpr uint16_t kMaxRows = 4096;
    static constexpr uint16_t kMinRows = 16;
    // Time the head spends between the last echo and the next ping.
    static constexpr float kProcessingSeconds = 0.01f;

    explicit HeadState(const SimConfig &config);

    HeadSettings snapshot() const;
    // Applies a command frame at system time `nowMs` (ms since 1970) and
    // measured depth `depth`; returns a line for the log.
    QString apply(const ParsedCommand &command, int64_t nowMs, float depth);
    // Changes without a command (start-up options, firmware upload).
    void setStarted(bool started);
    void setReceiveAddress(const std::array<uint8_t, 4> &ip, uint16_t port);

    static FrameGeometry geometry(const HeadSettings &s, const SimConfig &config);
    // The settings a factory reset restores.
    static HeadSettings defaults(const SimConfig &config);

private:
    float maxRangeOf(uint8_t mode) const;
    QString applyLocked(const ParsedCommand &command, int64_t nowMs, float depth);

    const SimConfig m_config;
    mutable std::mutex m_mutex;
    HeadSettings m_settings;
    HeadSettings m_saved;
};

// Gain-curve coefficients of a TVG preset: A (dB), B (dB per metre, one
// way), C (dB per decade of range).
struct TvgCoefficients
{
    float a, b, c;
};
TvgCoefficients tvgPresetCoefficients(uint8_t preset);
