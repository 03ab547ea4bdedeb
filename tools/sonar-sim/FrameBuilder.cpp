/*
 * Turns a copy of the head's settings into one frame: a filled header and a block of data ready to
 * be cut into packets. build() derives the geometry, fills the fields common to all kinds, then
 * renders the data for the chosen kind and sets the fields that describe its layout. Channel data
 * and images start from 8-bit beams in m_beams8, while the finished data ends up in m_frame. The
 * returned frame points into m_frame, so it must be used before the next build().
 */
#include "FrameBuilder.h"

#include "SimTrack.h"

#include "ChannelSynthesiser.h"
#include "sdk/ObstacleTargetRecord.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace KtForwardSDK;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr uint16_t kMaxObstacleTargets = 64;

// Takes the largest need among the frame kinds, because the settings can switch kind between
// frames while m_frame keeps its size. It allows 2 bytes per beam sample, 4 per channel sample and
// 16 per DOA bin.
std::size_t frameCapacity(const SimConfig &c)
{
    const std::size_t rows = HeadState::kMaxRows;
    const std::size_t beams = std::size_t(c.format.beams) * rows * 2;
    const std::size_t channels = std::size_t(c.format.channels) * rows * 4;
    // A compressed image is rarely larger than its pixels; twice that is a safe bound.
    const std::size_t image = FanImageFormer::kMaxPixels * 2
        + ObstacleTargetRecord::recordSize(kMaxObstacleTargets);
    const std::size_t doa = std::size_t(c.format.doaBins) * 16;
    return std::max({beams, channels, image, doa});
}

} // namespace

// Keeps references to config and scene, so both must outlive the builder.
FrameBuilder::FrameBuilder(const SimConfig &config, const SceneModel &scene)
    : m_config(config)
    , m_scene(scene)
    , m_telemetry(config.seed, SceneModel::kAltitude)
    , m_echo(scene, config.format.beams, config.device.baseBrightness)
    , m_doa(config.seed)
    , m_frame(frameCapacity(config))
    , m_beams8(std::size_t(config.format.beams) * HeadState::kMaxRows)
    , m_image(FanImageFormer::kMaxPixels)
{
    m_targets.reserve(16);
    m_placed.reserve(1);
    if (config.nav.target.set)
        m_worldTarget.emplace(config.nav.target.latitude, config.nav.target.longitude);
    // The name is cut by bytes, not characters. A shorter one stays padded with the zeros
    // m_deviceName starts with; one that fills the field has no terminator.
    const QByteArray name = config.device.name.toUtf8().left(int(m_deviceName.size()));
    std::memcpy(m_deviceName.data(), name.constData(), std::size_t(name.size()));
}

uint8_t FrameBuilder::frameKind(const HeadSettings &s, const SimConfig &config)
{
    const auto &modes = config.device.modes;
    // The DOA work mode counts only if the configured device offers it; it then overrides the data
    // source.
    const bool doaDevice = modes.size() > kDoaWorkMode && modes[kDoaWorkMode].selectable;
    if (doaDevice && s.workMode == kDoaWorkMode)
        return kDoaData;
    // HeadState stores whatever data source the client sends, so values above kJpegImage are
    // turned into beam data here.
    return s.dataSource <= kJpegImage ? s.dataSource : uint8_t(kBeamData);
}

uint16_t FrameBuilder::rowsPerPacket(std::size_t rowBytes, std::size_t rows, bool exact)
{
    // Zero means that not even one row fits in a packet, or that the row is empty; build() then
    // gives up the frame.
    if (rowBytes == 0 || rowBytes > kMaxPayloadSize)
        return 0;
    std::size_t most = kMaxPayloadSize / rowBytes;
    if (exact) {
        // If 7 rows fit and there are 600, 600 % 7 leaves 5, so the result drops to 6, which
        // divides evenly. The search ends at 1 at the latest.
        while (most > 1 && rows % most != 0)
            --most;
    }
    return uint16_t(std::min<std::size_t>(most, 65535));
}

float FrameBuilder::frequencyOf(const HeadSettings &s) const
{
    const auto &modes = m_config.device.modes;
    if (s.centreFrequency > 0)
        return s.centreFrequency;
    // The initial work mode is not checked against the mode list, hence the fallback of 720 kHz.
    return s.workMode < modes.size() ? modes[s.workMode].frequencyHz : 720000.0f;
}

void FrameBuilder::fillHeader(packageInfo &h, const HeadSettings &s, const FrameGeometry &g,
                              uint32_t frameNumber, double t, uint64_t utcMs) const
{
    // The simulated sensors come first, the track then replaces position, heading and speed, and a
    // missing head fix clears the result last. Changing this order would let position or attitude
    // through on a head without sensors.
    const TelemetrySample sensors = m_telemetry.at(t);
    h.packTime1 = uint32_t(utcMs / 1000);
    h.packTime2 = uint16_t(utcMs % 1000);
    h.numPerCol = g.rows;
    h.frameSerialNum = frameNumber;
    std::memcpy(h.deviceName, m_deviceName.data(), sizeof h.deviceName);
    h.workMode = s.workMode;
    h.acousticVelocity = s.soundSpeed;
    h.maxDist = g.range;
    h.distReso = g.rangeStep;
    h.horAngleReso = g.angleField;
    h.verAngleReso = s.verticalAngle;
    h.longitude = sensors.longitude;
    h.latitude = sensors.latitude;
    h.altitude = sensors.altitude;
    h.status = 0;
    h.yaw = sensors.yaw;
    h.pitch = sensors.pitch;
    h.roll = sensors.roll;
    h.speed = sensors.speed;
    h.direction = sensors.direction;
    if (m_config.nav.trackOn()) {
        const TrackPoint p = SimTrack(m_config.nav.track).at(t);
        h.latitude = float(p.latitude);
        h.longitude = float(p.longitude);
        h.yaw = float(p.course);
        // Metres per second to knots: 2 m/s gives 7200 / 1852, about 3.89.
        h.speed = float(p.speed * 3600.0 / 1852.0);
        h.direction = float(p.course);
    }
    if (!m_config.nav.headFix) {
        // A head without its own position and attitude sensors.
        h.latitude = h.longitude = h.yaw = h.pitch = h.roll = 0;
    }
    h.syncModel = s.syncMode;
    h.workCycle = g.period;
    h.power = s.power;
    h.sigModel = s.signalMode;
    h.TVGSet = s.tvgPreset;
    // Seconds to whole microseconds. Rounding matters because 0.0025 as a float lies just below
    // its decimal value and would be truncated to 2499 instead of 2500.
    h.syncDelay = uint32_t(std::lround(double(s.syncDelay) * 1e6));
    h.windowFunc = s.windowFunction;
    h.TVGA = s.tvgA;
    h.TVGB = s.tvgB;
    h.TVGC = s.tvgC;
    h.brightness = s.brightness;
    h.dynImprove = s.dynamicImprove;
    h.aesaMode = s.transmitMode;
    // Pressure in hundredths of a metre of water, less the zero point.
    h.press = (sensors.depth - s.depthOffset) * 100.0f;
    h.temp1 = sensors.temp1;
    h.temp2 = sensors.temp2;
    h.utcTime = utcMs;
    h.gamma = s.gamma;
    h.trx25DDirectionAngle = s.direction25D;
}

std::size_t FrameBuilder::writeObstacleTargets(const HeadSettings &s, const FrameGeometry &g,
                                               double t, uint8_t *out)
{
    m_targets.clear();
    m_scene.targetsAt(t, m_targets);
    ObstacleTargetRecord::Target found[kMaxObstacleTargets];
    uint16_t count = 0;
    // Ranges scale with the sound speed the client has set: a target 30 m away in the scene is
    // reported at 31 m when the setting is 1550 m/s.
    const float scale = s.soundSpeed / 1500.0f;
    for (const SceneTarget &target : m_targets) {
        const float range = std::hypot(target.x, target.y) * scale;
        // Bearing 0 lies along y and grows towards x, hence the swapped atan2 arguments.
        const float bearing = std::atan2(target.x, target.y) * 180.0f / kPi;
        // Tenths of a decibel in one byte: 12 dB becomes 120, and anything above 25.5 dB stays at
        // 255. The detection threshold is compared in the same unit.
        const int strength = std::clamp(int(target.strengthDb * 10.0f), 0, 255);
        // An aperture of 120 degrees accepts bearings up to 60 on either side; a full circle needs
        // no such test. Once the table is full, further targets are dropped.
        if (range > g.range || (!g.fullCircle() && std::abs(bearing) > 0.5f * g.aperture)
            || strength < s.detectionThreshold || count == kMaxObstacleTargets)
            continue;
        const float b = bearing * kPi / 180.0f;
        found[count++] = {range * std::sin(b), range * std::cos(b), uint8_t(strength)};
    }
    ObstacleTargetRecord::write(out, found, count);
    return ObstacleTargetRecord::recordSize(count);
}

// Refills the shared m_placed on each call; the list is empty when no world target is configured.
const std::vector<Scatterer> &FrameBuilder::placedAt(double t)
{
    m_placed.clear();
    if (m_worldTarget)
        m_placed.push_back(m_worldTarget->seenFrom(SimTrack(m_config.nav.track).at(t)));
    return m_placed;
}

BuiltFrame FrameBuilder::build(const HeadSettings &s, uint32_t frameNumber, double t,
                               uint64_t utcMs)
{
    BuiltFrame frame;
    packageInfo &h = frame.header;
    const FrameGeometry g = HeadState::geometry(s, m_config);
    fillHeader(h, s, g, frameNumber, t, utcMs);
    h.packType = frameKind(s, m_config);
    const float frequency = frequencyOf(s);
    const FrameFormat &format = m_config.format;
    uint8_t *data = m_frame.data();

    switch (h.packType) {
    case kBeamData: {
        h.dataWidth = format.beamSampleCode;
        h.numPerRow = g.beams;
        h.dataHeight = g.rows;
        m_echo.render(
            s, g, frequency, t, frameNumber, format.beamSampleCode, true, data, placedAt(t));
        const std::size_t rowBytes
            = std::size_t(g.beams) * std::size_t(bytesPerSample(h.dataWidth));
        h.rowNumPerPack = rowsPerPacket(rowBytes, g.rows, false);
        frame.size = rowBytes * g.rows;
        break;
    }
    case kChannelData: {
        // The receiver scales channel data by the brightness itself.
        m_echo.render(s, g, frequency, t, frameNumber, 0, false, m_beams8.data(), placedAt(t));
        h.dataWidth = format.channelSampleCode;
        h.numPerRow = format.channels;
        h.dataHeight = g.rows;
        ChannelSynthesiser::synthesise(g, m_beams8.data(), format.channels,
                                       format.channelSampleCode, data);
        const std::size_t rowBytes = std::size_t(format.channels)
            * std::size_t(ChannelSynthesiser::sampleBytes(format.channelSampleCode));
        // The receiver takes every row the packets carry, so none may be padding.
        h.rowNumPerPack = rowsPerPacket(rowBytes, g.rows, true);
        frame.size = rowBytes * g.rows;
        break;
    }
    case kFanImage:
    case kPngImage:
    case kJpegImage: {
        m_echo.render(s, g, frequency, t, frameNumber, 0, true, m_beams8.data(), placedAt(t));
        // A raw fan image is formed directly in the frame buffer. PNG and JPEG need their pixels
        // elsewhere, because the encoded bytes go into that buffer.
        uint8_t *pixels = h.packType == kFanImage ? data : m_image.data();
        const ImageSize size = m_fan.form(g, m_beams8.data(), pixels);
        h.dataWidth = 0;
        h.numPerRow = uint16_t(size.width);
        if (h.packType == kFanImage) {
            h.dataHeight = uint32_t(size.height);
            h.rowNumPerPack
                = rowsPerPacket(std::size_t(size.width), std::size_t(size.height), false);
            frame.size = std::size_t(size.width) * std::size_t(size.height);
            break;
        }
        const QByteArray &encoded = m_encoder.encode(pixels, size, h.packType == kPngImage);
        // Room for the largest target record is held back, so the record written behind the image
        // fits however many targets are found.
        const std::size_t room = m_frame.size()
            - ObstacleTargetRecord::recordSize(kMaxObstacleTargets);
        if (encoded.isEmpty() || std::size_t(encoded.size()) > room)
            return BuiltFrame{};
        std::memcpy(data, encoded.constData(), std::size_t(encoded.size()));
        // For compressed images this is the number of encoded bytes, not of pixel rows, and so
        // marks where the target record begins.
        h.dataHeight = uint32_t(encoded.size());
        const std::size_t record = writeObstacleTargets(s, g, t, data + encoded.size());
        // The encoded bytes are cut as if they were rows of the image's width; the row count of 0
        // plays no part without `exact`.
        h.rowNumPerPack = rowsPerPacket(std::size_t(size.width), 0, false);
        frame.size = std::size_t(encoded.size()) + record;
        break;
    }
    case kDoaData: {
        const DoaSummary doa = m_doa.synthesise(format.doaBins, s.passiveFrequency, t,
                                                frameNumber, data);
        h.dataWidth = 2; // f32 values
        h.numPerRow = format.doaBins;
        h.dataHeight = 4;
        // Four rows of f32 values, so packets carry 4, 2 or 1 rows; if 3 would fit, 2 are sent.
        h.rowNumPerPack = rowsPerPacket(std::size_t(format.doaBins) * 4, 4, true);
        h.doaFreq = doa.peakFrequency;
        h.doaFregValue = doa.frequencyPeakToMean;
        h.doa = doa.angle;
        h.doaValue = doa.anglePeakToMean;
        frame.size = std::size_t(format.doaBins) * 16;
        break;
    }
    }
    // A row too long for a packet ends here for every kind, as an empty frame of size 0.
    if (h.rowNumPerPack == 0)
        return BuiltFrame{};
    frame.data = data;
    return frame;
}
