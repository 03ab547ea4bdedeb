#pragma once

#include "sdk/packageInfo.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

// Sonar data packets made by the tests: a frame's header and data, cut into
// 5800-byte packets as the head sends them.
namespace SonarFrames {

using KtForwardSDK::packageInfo;

// The packets of one frame; packNumPerFrame and packSerialNum are set here.
inline std::vector<QByteArray> packets(packageInfo header, const QByteArray &data)
{
    const std::size_t payload = KtForwardSDK::packetPayloadSize(header);
    const std::size_t count = std::max<std::size_t>(1, (std::size_t(data.size()) + payload - 1) / payload);
    header.packNumPerFrame = uint16_t(count);
    std::vector<QByteArray> result;
    for (std::size_t k = 0; k < count; ++k) {
        header.packSerialNum = uint16_t(k);
        QByteArray packet(int(KtForwardSDK::kPacketSlotSize), '\0');
        std::memcpy(packet.data(), &header, sizeof header);
        const QByteArray slice = data.mid(qsizetype(k * payload), qsizetype(payload));
        std::memcpy(packet.data() + KtForwardSDK::kPacketHeaderSize, slice.constData(),
                    std::size_t(slice.size()));
        result.push_back(packet);
    }
    return result;
}

// Beam data (kind 0), 8-bit, up to 50 rows a packet (two packets for 100 samples of 64 beams).
struct Beams
{
    int beams = 64;
    int samples = 100;
    float aperture = 120;
    float range = 10;
    uint32_t serial = 1;
    uint8_t brightness = 17;
    float gamma = 0;
};

inline std::vector<QByteArray> beamFrame(const Beams &b, const std::function<uint8_t(int beam)> &value)
{
    packageInfo h{};
    h.packType = KtForwardSDK::kBeamData;
    h.dataWidth = 0;
    h.numPerRow = uint16_t(b.beams);
    h.rowNumPerPack = uint16_t(std::min<std::size_t>(50, KtForwardSDK::kMaxPayloadSize / std::size_t(b.beams)));
    h.frameSerialNum = b.serial;
    h.dataHeight = uint32_t(b.samples);
    h.maxDist = b.range;
    h.distReso = b.range / float(b.samples);
    h.horAngleReso = b.aperture;
    h.brightness = b.brightness;
    h.gamma = b.gamma;
    QByteArray data(b.beams * b.samples, '\0');
    for (int r = 0; r < b.samples; ++r)
        for (int k = 0; k < b.beams; ++k)
            data[r * b.beams + k] = char(value(k));
    return packets(h, data);
}

inline std::vector<QByteArray> uniformBeamFrame(uint8_t value, uint32_t serial = 1)
{
    Beams b;
    b.serial = serial;
    return beamFrame(b, [value](int) { return value; });
}

// A frame of another kind whose data is one byte stream in packets of
// `payload` bytes (numPerRow = payload, one 8-bit row per packet).
inline std::vector<QByteArray> streamFrame(uint8_t kind, const QByteArray &data, uint32_t serial,
                                           uint32_t dataHeight, uint16_t payload = 1000,
                                           float aperture = 120)
{
    packageInfo h{};
    h.packType = kind;
    h.dataWidth = 0;
    h.numPerRow = payload;
    h.rowNumPerPack = 1;
    h.frameSerialNum = serial;
    h.dataHeight = dataHeight;
    h.maxDist = 10;
    h.horAngleReso = aperture;
    h.brightness = 17;
    return packets(h, data);
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A PNG (kind 3) or JPEG (kind 4) frame: the file, then an obstacle-target
// record with no targets, padded to `packetCount` packets.
inline std::vector<QByteArray> compressedFrame(uint8_t kind, const QByteArray &file,
                                               uint32_t serial, uint16_t payload,
                                               int packetCount)
{
    QByteArray data = file;
    data.append(3, '\0');
    data.append(qsizetype(payload) * packetCount - data.size(), '\0');
    return streamFrame(kind, data, serial, uint32_t(file.size()), payload);
}

} // namespace SonarFrames
