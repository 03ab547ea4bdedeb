/*
 * Builds each reply as a self-contained byte array, from protocol constants or from the settings
 * passed in; no state is kept. The parameter block starts as zeros and put() overwrites single
 * fields at the Status offsets, so bytes without a field stay zero. Period, range, angle and range
 * step come from the derived geometry, the other variable fields from the settings.
 */
#include "CommandReplies.h"

#include "sdk/CommandProtocol.h"

#include <cstring>

using namespace KtForwardSDK;

namespace CommandReplies {

namespace {
// T sets how many bytes are written, which is why the calls spell it out: a deduced wider type
// would spill into the next field. Bytes are in host order, and the field must lie inside the
// block.
template<typename T>
void put(QByteArray &block, int offset, T value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}
} // namespace

QByteArray acknowledgement()
{
    return QByteArray(reinterpret_cast<const char *>(kAcknowledgement.data()),
                      int(kAcknowledgement.size()));
}

QByteArray badReply()
{
    return QByteArray("ERR", 4); // with its NUL: four bytes, like the acknowledgement
}

QByteArray version(const QString &text)
{
    QByteArray reply(reinterpret_cast<const char *>(kVersionReplyPrefix.data()),
                     int(kVersionReplyPrefix.size()));
    reply += text.toUtf8();
    // The terminator QByteArray keeps by itself is not counted in its size, so the NUL has to be
    // appended to be sent.
    reply += '\0';
    return reply;
}

QByteArray result(uint8_t code, bool ok)
{
    // The zero fill supplies byte 1; the text starts at byte 2.
    QByteArray reply(int(kResultReplySize), '\0');
    reply[0] = char(code);
    const auto &tail = ok ? kResultOk : kResultError;
    std::memcpy(reply.data() + 2, tail.data(), tail.size());
    return reply;
}

QByteArray parameterBlock(const HeadSettings &s, const FrameGeometry &g)
{
    QByteArray block(int(kParamBlockSize), '\0');
    put<uint8_t>(block, Status::kSyncMode, s.syncMode);
    put<uint8_t>(block, Status::kPower, s.power);
    put<float>(block, Status::kPeriod, g.period);
    put<float>(block, Status::kMinRange, 0.0f);
    put<float>(block, Status::kMaxRange, g.range);
    put<uint8_t>(block, Status::kSignalMode, s.signalMode);
    put<uint8_t>(block, Status::kTvg, s.tvgPreset);
    put<uint8_t>(block, Status::kDataSource, s.dataSource);
    put<uint8_t>(block, Status::kWindow, s.windowFunction);
    put<float>(block, Status::kSyncDelay, s.syncDelay);
    put<float>(block, Status::kSoundSpeed, s.soundSpeed);
    put<float>(block, Status::kTvgA, s.tvgA);
    put<float>(block, Status::kTvgB, s.tvgB);
    put<float>(block, Status::kTvgC, s.tvgC);
    put<float>(block, Status::kAngle, g.angleField);
    put<float>(block, Status::kRangeStep, g.rangeStep);
    put<uint8_t>(block, Status::kBrightness, s.brightness);
    put<uint8_t>(block, Status::kStarted, s.started ? 1 : 0);
    std::memcpy(block.data() + Status::kIp, s.receiveIp.data(), 4);
    // The cast keeps the bit pattern: port 50000 is stored as -15536, and the same two bytes read
    // as unsigned give 50000 again.
    put<int16_t>(block, Status::kPort, int16_t(s.receivePort));
    put<uint8_t>(block, Status::kWorkMode, s.workMode);
    return block;
}

} // namespace CommandReplies
