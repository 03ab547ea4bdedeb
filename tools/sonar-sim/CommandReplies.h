#pragma once

// The bytes the head answers with on the command connection.

#include "HeadState.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace CommandReplies {

QByteArray acknowledgement();
// Something that is not the acknowledgement, for clients that must cope with it.
QByteArray badReply();
// 'N', 0, the version text, NUL.
QByteArray version(const QString &text);
// The later result of a calibration or zeroing: code, 0, "OK\n" or "ERR".
QByteArray result(uint8_t code, bool ok);
// The 4096-byte parameter block: the head's status record (the 100-byte
// layout clients know from the status channel) followed by zeros.
QByteArray parameterBlock(const HeadSettings &s, const FrameGeometry &g);

// Offsets of the status record at the start of the parameter block.
namespace Status {
constexpr int kSyncMode = 2, kPower = 3, kPeriod = 4, kMinRange = 8, kMaxRange = 12;
constexpr int kSignalMode = 16, kTvg = 17, kDataSource = 18, kWindow = 19, kSyncDelay = 20;
constexpr int kSoundSpeed = 24, kTvgA = 28, kTvgB = 32, kTvgC = 36, kAngle = 40, kRangeStep = 44;
constexpr int kBrightness = 48, kStarted = 49, kIp = 50, kPort = 54, kWorkMode = 61;
constexpr int kSize = 100;
} // namespace Status

} // namespace CommandReplies
