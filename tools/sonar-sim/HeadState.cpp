/*
 * Keeps the head's settings behind a mutex, changes them as commands arrive and derives the frame
 * geometry from them. apply() takes the lock and applyLocked() edits m_settings, returning a line
 * of text that says what happened. Readers take a copy with snapshot() and work on that, so a
 * command cannot change a frame halfway through. geometry() uses only its arguments and needs no
 * lock.
 */
#include "HeadState.h"

#include "CommandParser.h"
#include "sdk/CommandProtocol.h"

#include <algorithm>
#include <cmath>

using namespace KtForwardSDK;

namespace {

QString dotted(const std::array<uint8_t, 4> &ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip[0]).arg(ip[1]).arg(ip[2]).arg(ip[3]);
}

bool finite(float v)
{
    return std::isfinite(v);
}

} // namespace

// Presets 0 to 5 form pairs that share c (20, 30, 40) and differ in b, 0.02 against 0.15; 6 and 7
// have no b term. An unknown preset gets the coefficients of preset 3.
TvgCoefficients tvgPresetCoefficients(uint8_t preset)
{
    // Fresh water absorbs far less than sea water; deeper presets add gain with range.
    switch (preset) {
    case 0: return {0, 0.02f, 20};
    case 1: return {0, 0.15f, 20};
    case 2: return {0, 0.02f, 30};
    case 3: return {0, 0.15f, 30};
    case 4: return {0, 0.02f, 40};
    case 5: return {0, 0.15f, 40};
    case 6: return {0, 0, 15};
    case 7: return {0, 0, 30};
    default: return {0, 0.15f, 30};
    }
}

// Serves both the constructor and the factory reset, so a reset returns to the configured start
// values and not to a saved configuration.
HeadSettings HeadState::defaults(const SimConfig &config)
{
    HeadSettings s;
    const auto &modes = config.device.modes;
    s.workMode = config.initial.workMode;
    // A mode outside the list yields 0, which stands for no limit. With a limit of 50 m, a
    // configured range of 80 becomes 50, and so does an unset one.
    const float modeMax = s.workMode < modes.size() ? modes[s.workMode].maxRange : 0;
    s.range = config.initial.range > 0 ? config.initial.range : modeMax;
    if (modeMax > 0)
        s.range = std::min(s.range, modeMax);
    s.period = config.initial.period;
    s.dataSource = config.initial.dataSource;
    s.power = config.initial.power;
    s.brightness = config.initial.brightness;
    s.gamma = config.initial.gamma;
    s.tvgPreset = config.initial.tvgPreset;
    // The coefficients are stored beside the preset number so that an advanced TVG command can
    // replace them on their own.
    const TvgCoefficients tvg = tvgPresetCoefficients(s.tvgPreset);
    s.tvgA = tvg.a;
    s.tvgB = tvg.b;
    s.tvgC = tvg.c;
    s.angleSetting = config.format.aperture;
    return s;
}

// m_saved copies m_settings, so m_settings must be declared before it in the class.
HeadState::HeadState(const SimConfig &config)
    : m_config(config)
    , m_settings(defaults(config))
    , m_saved(m_settings)
{
}

// The copy is made while the lock is held, so related fields such as address and port belong
// together.
HeadSettings HeadState::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void HeadState::setStarted(bool started)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.started = started;
}

// Address, port and flag change under one lock, so no snapshot pairs a new address with an old
// port.
void HeadState::setReceiveAddress(const std::array<uint8_t, 4> &ip, uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.receiveIp = ip;
    m_settings.receivePort = port;
    m_settings.hasReceiveAddress = true;
}

// Reads only the configuration and takes no lock, which lets applyLocked() call it while the mutex
// is held.
float HeadState::maxRangeOf(uint8_t mode) const
{
    const auto &modes = m_config.device.modes;
    return mode < modes.size() ? modes[mode].maxRange : 0;
}

// The mutex is not recursive: code reached from applyLocked() must not call snapshot() or another
// method that locks it.
QString HeadState::apply(const ParsedCommand &command, int64_t nowMs, float depth)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return applyLocked(command, nowMs, depth);
}

// Values a head cannot use (not finite, out of range) are acknowledged and
// ignored, as the wire offers no way to refuse them.
QString HeadState::applyLocked(const ParsedCommand &c, int64_t nowMs, float depth)
{
    HeadSettings &s = m_settings;
    // v and x read the same payload bytes as two types; each case uses the one that fits its
    // command, and the other is meaningless there.
    const uint8_t v = c.u8(4);
    const float x = c.f32(4);
    switch (c.code) {
    case SetRecvAddress: {
        // The octets travel reversed.
        s.receiveIp = reversedOctets({c.u8(4), c.u8(5), c.u8(6), c.u8(7)});
        s.receivePort = c.u16(8);
        s.hasReceiveAddress = true;
        return QStringLiteral("receive address %1:%2").arg(dotted(s.receiveIp)).arg(s.receivePort);
    }
    case SyncMode:
        s.syncMode = v;
        return QStringLiteral("sync mode %1").arg(v);
    case Period:
        // Zero is valid and hands the choice of period to geometry().
        if (!finite(x) || x < 0)
            return QStringLiteral("period %1 ignored").arg(x);
        s.period = x;
        return x == 0 ? QStringLiteral("period automatic") : QStringLiteral("period %1 s").arg(x);
    case WorkMode: {
        if (v >= m_config.device.modes.size() || !m_config.device.modes[v].selectable)
            return QStringLiteral("work mode %1 ignored: not offered").arg(v);
        s.workMode = v;
        const float max = maxRangeOf(v);
        // The range is only ever lowered here: going from 80 m to a mode limited to 50 m gives 50,
        // and returning to the longer mode leaves it at 50.
        if (max > 0 && s.range > max)
            s.range = max;
        return QStringLiteral("work mode %1").arg(v);
    }
    case Start:
        s.started = v != 0;
        return s.started ? QStringLiteral("started") : QStringLiteral("stopped");
    case Range: {
        if (!finite(x) || x <= 0)
            return QStringLiteral("range %1 ignored").arg(x);
        const float max = maxRangeOf(s.workMode);
        // Too long a range is shortened rather than ignored, and the text reports the value
        // actually set.
        s.range = max > 0 ? std::min(x, max) : x;
        return QStringLiteral("range %1 m").arg(s.range);
    }
    case PassiveDetection:
        s.passiveDetection = v;
        return QStringLiteral("passive detection %1").arg(v);
    case PassiveFrequency:
        if (!finite(x) || x <= 0)
            return QStringLiteral("passive frequency %1 ignored").arg(x);
        s.passiveFrequency = x;
        return QStringLiteral("passive frequency %1 Hz").arg(x);
    case TxPower:
        s.power = v;
        return QStringLiteral("transmit power %1").arg(v);
    case SignalMode:
        s.signalMode = v;
        return QStringLiteral("signal mode %1").arg(v);
    case TvgPreset: {
        s.tvgPreset = v;
        // Selecting a preset discards coefficients set earlier by an advanced TVG command.
        const TvgCoefficients tvg = tvgPresetCoefficients(v);
        s.tvgA = tvg.a;
        s.tvgB = tvg.b;
        s.tvgC = tvg.c;
        return QStringLiteral("TVG preset %1").arg(v);
    }
    case SyncDelay:
        if (!finite(x) || x < 0)
            return QStringLiteral("sync delay %1 ignored").arg(x);
        s.syncDelay = x;
        return QStringLiteral("sync delay %1 s").arg(x);
    case SoundSpeed:
        // geometry() divides by the sound speed, so this check also keeps zero out of that
        // division.
        if (!finite(x) || x < 1000 || x > 2000)
            return QStringLiteral("sound speed %1 ignored").arg(x);
        s.soundSpeed = x;
        return QStringLiteral("sound speed %1 m/s").arg(x);
    case DataSource:
        s.dataSource = v;
        return QStringLiteral("data source %1").arg(v);
    case WindowFunction:
        s.windowFunction = v;
        return QStringLiteral("window function %1").arg(v);
    case AdvancedTvg: {
        const float a = c.f32(4), b = c.f32(8), cc = c.f32(12);
        // All three are checked before the first is stored, so one bad value leaves the old set
        // complete. The preset number does not change with them, and the frame header goes on
        // reporting it.
        if (!finite(a) || !finite(b) || !finite(cc))
            return QStringLiteral("advanced TVG ignored");
        s.tvgA = a;
        s.tvgB = b;
        s.tvgC = cc;
        return QStringLiteral("advanced TVG %1 %2 %3").arg(a).arg(b).arg(cc);
    }
    case Brightness:
        s.brightness = v;
        return QStringLiteral("brightness %1").arg(v);
    case CompassCalibration:
        return QStringLiteral("compass calibration started");
    case RangeResolution:
        if (!finite(x) || x < 0)
            return QStringLiteral("range resolution %1 ignored").arg(x);
        s.rangeResolution = x;
        return QStringLiteral("range resolution %1 m").arg(x);
    case AngleResolution:
        // One field carries two meanings: geometry() reads values below 3 as beam spacing and the
        // rest as aperture.
        if (!finite(x) || x <= 0 || x > 360)
            return QStringLiteral("angle setting %1 ignored").arg(x);
        s.angleSetting = x;
        return QStringLiteral("angle setting %1 deg").arg(x);
    case TimeService:
        // Storing the difference instead of the time lets the head's clock run on with the system
        // clock: 5000 received at 3000 gives an offset of 2000 ms.
        s.clockOffsetMs = int64_t(c.u64(4)) - nowMs;
        return QStringLiteral("time set, offset %1 ms").arg(s.clockOffsetMs);
    case DynamicImprove:
        s.dynamicImprove = v;
        return QStringLiteral("dynamic improvement %1").arg(v);
    case PressureZero:
        // The current depth becomes the new zero. Zeroed at 12.5 m, a later depth of 14 m goes
        // into the frame header as 1.5 m, that is 150.
        s.depthOffset = depth;
        return QStringLiteral("pressure zeroed at %1 m").arg(depth);
    case UdpUpload:
        s.udpUpload = v != 0;
        return QStringLiteral("UDP upload %1").arg(v);
    case SaveConfig:
        m_saved = s;
        return QStringLiteral("configuration saved");
    case FactoryReset: {
        // The connection-related state survives: the client keeps its stream.
        HeadSettings fresh = defaults(m_config);
        fresh.started = s.started;
        fresh.hasReceiveAddress = s.hasReceiveAddress;
        fresh.receiveIp = s.receiveIp;
        fresh.receivePort = s.receivePort;
        fresh.clockOffsetMs = s.clockOffsetMs;
        s = fresh;
        return QStringLiteral("factory configuration restored");
    }
    case DefaultIp:
        // The first octet is in the top byte, so shifting by 24, 16 and 8 prints dotted order
        // without a reversal.
        s.defaultIp = c.u32(4);
        return QStringLiteral("default IP %1.%2.%3.%4")
            .arg(s.defaultIp >> 24)
            .arg((s.defaultIp >> 16) & 0xFF)
            .arg((s.defaultIp >> 8) & 0xFF)
            .arg(s.defaultIp & 0xFF);
    case Gamma:
        if (!finite(x) || x <= 0 || x > 10)
            return QStringLiteral("gamma %1 ignored").arg(x);
        s.gamma = x;
        return QStringLiteral("gamma %1").arg(x);
    case StaticIpEnable:
        s.staticIp = v;
        return QStringLiteral("static IP %1").arg(v);
    case DetectionThreshold:
        s.detectionThreshold = v;
        return QStringLiteral("detection threshold %1").arg(v);
    case VerticalAngle:
        if (!finite(x) || x <= 0 || x > 90)
            return QStringLiteral("vertical angle %1 ignored").arg(x);
        s.verticalAngle = x;
        return QStringLiteral("vertical angle %1 deg").arg(x);
    case DirectionAngle25D:
        if (!finite(x))
            return QStringLiteral("2.5D direction ignored");
        s.direction25D = x;
        return QStringLiteral("2.5D direction %1 deg").arg(x);
    case TransmitMode:
        s.transmitMode = v;
        return QStringLiteral("transmit mode %1").arg(v);
    case MedianFilter:
        s.medianFilter = v;
        return QStringLiteral("median filter %1").arg(v);
    case FirN:
        s.firN = c.u16(4);
        return QStringLiteral("FIR length %1").arg(s.firN);
    case CentreFrequency:
        if (!finite(x) || x < 0)
            return QStringLiteral("centre frequency %1 ignored").arg(x);
        s.centreFrequency = x;
        return QStringLiteral("centre frequency %1 Hz").arg(x);
    // The heartbeat and the two queries change no setting here and yield only their text.
    case Heartbeat:
        return QStringLiteral("heartbeat");
    case VersionQuery:
        return QStringLiteral("version query");
    case ParamQuery:
        return QStringLiteral("parameter query");
    default:
        return QStringLiteral("code %1 acknowledged, no effect").arg(c.code);
    }
}

FrameGeometry HeadState::geometry(const HeadSettings &s, const SimConfig &config)
{
    FrameGeometry g;
    g.beams = config.format.beams;
    // A range of 0, possible when neither the configuration nor the mode gives one, becomes 1 m,
    // so that the range step stays above zero.
    g.range = s.range > 0 ? s.range : 1.0f;
    if (s.rangeResolution > 0) {
        // 50 m at 0.05 m gives 1000 rows. The limits are applied while the value is still a float,
        // because converting one too large for uint16_t is undefined.
        const float wanted = std::round(g.range / s.rangeResolution);
        g.rows = uint16_t(std::clamp(wanted, float(kMinRows), float(kMaxRows)));
    } else {
        g.rows = config.format.samples;
    }
    // The requested resolution is echoed unless the sample count had to be limited.
    const bool exact = s.rangeResolution > 0
        && std::abs(g.rows * s.rangeResolution - g.range) <= s.rangeResolution;
    g.rangeStep = exact ? s.rangeResolution : g.range / float(g.rows);
    g.angleField = s.angleSetting;
    // A setting of 0.5 with 256 beams spans 128 degrees; 2 would span 512 and is held to 360.
    // angleField keeps the setting as it was sent.
    g.aperture
        = std::min(360.0f, s.angleSetting < 3.0f ? s.angleSetting * g.beams : s.angleSetting);
    // Time for sound to reach the range and return, plus processing: 75 m at 1500 m/s takes 0.1 s
    // before the processing time is added.
    const float automatic = 2.0f * g.range / s.soundSpeed + kProcessingSeconds;
    // A period set by the client is used even if it is shorter than the travel time, but never
    // below 1 ms.
    g.period = s.period > 0 ? std::max(s.period, 0.001f) : automatic;
    return g;
}
