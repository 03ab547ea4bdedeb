// Frames of every analysed kind with hostile headers into the frame readers
// of the analysis views. Input: [256-byte frame record][frame data]; the
// record's packType picks the reader: 5 the DOA waterfall, 3 and 4 the
// obstacle targets, 1 the channel analyses (strongest channel, chart curves
// for a selection taken from frameSerialNum, fan resampling).
#include "FuzzInput.h"
#include "datapath/AvoidCollision.h"
#include "datapath/ChannelFanResampler.h"
#include "datapath/ColorPalettes.h"
#include "datapath/DemodulationChartCurves.h"
#include "datapath/DoaWaterfall.h"
#include "datapath/StrongestChannel.h"
#include "sdk/packageInfo.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace KtForwardSDK;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < kPacketHeaderSize)
        return 0;
    packageInfo record;
    std::memcpy(&record, data, sizeof record);
    // The frame data in a buffer of its exact size, so a read past it is caught.
    const std::vector<uint8_t> frame(data + kPacketHeaderSize, data + size);
    const uint8_t *bytes = frame.empty() ? nullptr : frame.data();

    switch (record.packType) {
    case kDoaData: {
        static DoaWaterfall waterfall;
        const auto limits = waterfall.addFrame(
            bytes, frame.size(), record.numPerRow, record.acousticVelocity, record.maxDist);
        FUZZ_CHECK(!limits
            || (limits->minFrequency <= limits->maxFrequency
                && limits->minAngle <= limits->maxAngle));
        const QImage image = waterfall.image();
        FUZZ_CHECK(image.isNull() || image.width() == 2 * record.numPerRow);
        break;
    }
    case kPngImage:
    case kJpegImage: {
        const QString text = AvoidCollision::fTargetsToText(bytes, frame.size(), record.dataHeight);
        // Every target needs 9 bytes of the record and gives at most one ";".
        FUZZ_CHECK(std::size_t(text.count(QLatin1Char(';'))) <= frame.size() / 9);
        break;
    }
    case kChannelData: {
        // The 8-bit channel values as processing keeps them, for a frame
        // small enough to fuzz quickly.
        const int channels = record.numPerRow;
        const std::size_t rows = std::size_t(record.packNumPerFrame) * record.rowNumPerPack;
        if (channels == 0 || rows * std::size_t(channels) > (1u << 18))
            break;
        std::vector<uint8_t> values(rows * std::size_t(channels), 0);
        std::copy_n(frame.begin(), std::min(frame.size(), values.size()), values.begin());
        const int strongest = StrongestChannel::fFindStrongestChannel(
            values.empty() ? nullptr : values.data(), int(rows), channels);
        FUZZ_CHECK(strongest >= 0 && strongest < std::max(channels, 1));
        const int channel = int(int16_t(record.frameSerialNum & 0xffff));
        const int row = int(int16_t(record.frameSerialNum >> 16));
        const auto curves = DemodulationChartCurves::fUpdateDemodulatingChart(
            values.empty() ? nullptr : values.data(), int(rows), channels, record.dataWidth, bytes,
            frame.size(), channel, row);
        FUZZ_CHECK(curves.contrast.size() == (rows ? channels : 0));
        FUZZ_CHECK(std::size_t(curves.phase.size()) <= frame.size() / 4);
        static const ChannelFanResampler resampler;
        const QImage fan = resampler.resample(values.empty() ? nullptr : values.data(), int(rows),
            channels, record.horAngleReso, ColorTable::palette(record.windowFunc));
        FUZZ_CHECK(fan.width() == ChannelFanResampler::kWidth);
        break;
    }
    default:
        break;
    }
    return 0;
}
