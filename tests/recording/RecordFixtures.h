#pragma once

#include "sdk/packageInfo.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <vector>

// Packets and record files made by the recording tests: every packet carries
// its frame and packet numbers in the header and a payload derived from both,
// so a reordered, dropped or zero-filled record shows.
namespace RecordFixtures {

constexpr int kRecord = int(KtForwardSDK::kPacketSlotSize);

struct FrameSpec {
    uint32_t serial;
    int packets;
};

// One datagram of `length` bytes (the header, then the payload pattern).
inline QByteArray datagram(uint32_t frame, int packet, int packets, int length = kRecord,
    float workCycle = 0.05f, uint64_t utc = 0)
{
    KtForwardSDK::packageInfo h {};
    h.packType = KtForwardSDK::kBeamData;
    h.numPerRow = 64;
    h.rowNumPerPack = 50;
    h.dataHeight = 100;
    h.frameSerialNum = frame;
    h.packSerialNum = uint16_t(packet);
    h.packNumPerFrame = uint16_t(packets);
    h.workCycle = workCycle;
    h.utcTime = utc;
    QByteArray bytes(length, '\0');
    std::memcpy(bytes.data(), &h, std::min<std::size_t>(sizeof h, std::size_t(length)));
    for (int i = int(sizeof h); i < length; ++i)
        bytes[i] = char((frame * 31u + uint32_t(packet) * 7u + uint32_t(i)) & 0xff);
    return bytes;
}

// The record a datagram becomes: padded with zero bytes to the slot size.
inline QByteArray record(const QByteArray &datagram)
{
    QByteArray r = datagram;
    r.append(QByteArray(kRecord - int(datagram.size()), '\0'));
    return r;
}

inline std::vector<QByteArray> frames(const std::vector<FrameSpec> &specs, float workCycle = 0.05f)
{
    std::vector<QByteArray> out;
    for (const FrameSpec &f : specs)
        for (int k = 0; k < f.packets; ++k)
            out.push_back(datagram(f.serial, k, f.packets, kRecord, workCycle,
                uint64_t(f.serial) * uint64_t(workCycle * 1000)));
    return out;
}

inline QByteArray join(const std::vector<QByteArray> &records)
{
    QByteArray all;
    for (const QByteArray &r : records)
        all += record(r);
    return all;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline uint32_t serialOf(const char *record)
{
    uint32_t s = 0;
    std::memcpy(&s, record + offsetof(KtForwardSDK::packageInfo, frameSerialNum), 4);
    return s;
}

} // namespace RecordFixtures
