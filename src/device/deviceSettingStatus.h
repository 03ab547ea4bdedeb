#pragma once

// The device status record (100 bytes, packed, little-endian) that the reply
// channel can carry to the command layer. No reply form produces it yet; the
// layout is fixed so that the signal that carries it keeps its meaning.

#include <QMetaType>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct deviceSettingStatus {
    uint8_t reserved0[2];
    uint8_t syncMode;
    uint8_t power;
    float period;
    float minDis;
    float maxDis;
    uint8_t sigMode;
    uint8_t tvg;
    uint8_t dataSource;
    uint8_t winFunc;
    uint8_t reserved20[4];
    float speed;
    float tvgA;
    float tvgB;
    float tvgC;
    float horAngleReso;
    float disReso;
    uint8_t luminance;
    uint8_t startStatus;
    uint8_t ip[4]; // dotted order
    int16_t port;
    float phaseAngle;
    uint8_t phaseMode;
    uint8_t workMode;
    uint8_t reserved62[38];
};
#pragma pack(pop)

static_assert(sizeof(deviceSettingStatus) == 100);
static_assert(offsetof(deviceSettingStatus, syncMode) == 2);
static_assert(offsetof(deviceSettingStatus, period) == 4);
static_assert(offsetof(deviceSettingStatus, maxDis) == 12);
static_assert(offsetof(deviceSettingStatus, sigMode) == 16);
static_assert(offsetof(deviceSettingStatus, winFunc) == 19);
static_assert(offsetof(deviceSettingStatus, speed) == 24);
static_assert(offsetof(deviceSettingStatus, tvgC) == 36);
static_assert(offsetof(deviceSettingStatus, disReso) == 44);
static_assert(offsetof(deviceSettingStatus, luminance) == 48);
static_assert(offsetof(deviceSettingStatus, ip) == 50);
static_assert(offsetof(deviceSettingStatus, port) == 54);
static_assert(offsetof(deviceSettingStatus, phaseAngle) == 56);
static_assert(offsetof(deviceSettingStatus, workMode) == 61);

Q_DECLARE_METATYPE(deviceSettingStatus)
