#pragma once

// The head's current settings as the command service changes them and the
// data stream reads them. A plain value: the stream works on a copy.

#include <array>
#include <cstdint>

struct HeadSettings
{
    bool started = false;
    bool udpUpload = true;
    bool hasReceiveAddress = false;
    std::array<uint8_t, 4> receiveIp{}; // dotted order
    uint16_t receivePort = 0;

    float range = 0;           // metres
    float period = 0;          // seconds per frame; 0 = automatic
    uint8_t workMode = 0;
    uint8_t power = 80;        // 0..100, 255 = automatic
    uint8_t signalMode = 0;
    uint8_t tvgPreset = 3;
    float tvgA = 0, tvgB = 0, tvgC = 0;
    uint8_t windowFunction = 0;
    uint8_t syncMode = 0;
    float syncDelay = 0;       // seconds
    float soundSpeed = 1500.0f;
    uint8_t dataSource = 0;
    uint8_t brightness = 16;
    uint8_t dynamicImprove = 0;
    float gamma = 1.0f;
    float rangeResolution = 0; // metres; 0 = from the sample count
    float angleSetting = 120;  // aperture (>= 3) or beam spacing (< 3), degrees
    float verticalAngle = 20;
    float direction25D = 0;
    uint8_t transmitMode = 0;
    uint8_t medianFilter = 0;
    uint8_t staticIp = 0;
    uint32_t defaultIp = 0;    // o1 in the top byte
    uint8_t passiveDetection = 0;
    float passiveFrequency = 37500.0f; // Hz
    uint8_t detectionThreshold = 0;
    uint16_t firN = 64;
    float centreFrequency = 0; // Hz; 0 = the work mode's frequency
    int64_t clockOffsetMs = 0; // head clock minus system clock
    float depthOffset = 0;     // metres subtracted from the measured depth
};
