/*
 * Turns the command line into a SimConfig and tells the caller whether to run, to show help or the
 * version, or to stop with a message. parse() registers the options, lets Qt split the arguments
 * and then copies the values over group by group. Plain numbers go through one NumberReader, which
 * shares the parser and a single error string with parse(); lists and addresses go through helpers
 * that return false and leave the wording to parse(). The error string decides the outcome only at
 * the end, so after Error the config may be partly filled and must not be used. Order matters
 * where one setting is checked against another, as the initial work mode is against the mode list.
 */
#include "SimOptions.h"

#include "sdk/packageInfo.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// Holds references only, so the parser and the error string must outlive it. Because error is
// shared, a failure noted by parse() itself also stops the reads that come after it.
struct NumberReader
{
    // The parser must have parsed the arguments already, since isSet() and value() answer from
    // that result.
    QCommandLineParser &parser;
    QString &error;

    // Reads option `name` into `value` when it is set and lies within [lo, hi].
    template<typename T>
    void read(const QString &name, T &value, double lo, double hi)
    {
        // An option that is not set leaves value alone, which is how the defaults already in the
        // config survive. A name that was never registered also counts as not set, so the names
        // here must match the add() calls in parse().
        if (!error.isEmpty() || !parser.isSet(name))
            return;
        bool ok = false;
        // If the option is given more than once, value() returns the last one.
        const double v = parser.value(name).toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < lo || v > hi) {
            error = QStringLiteral("--%1: expected a number from %2 to %3, got \"%4\"")
                        .arg(name)
                        .arg(lo)
                        .arg(hi)
                        .arg(parser.value(name));
            return;
        }
        // The range check comes first because converting a double that does not fit into T is
        // undefined. For an integer T the fraction is cut off, so 8.9 is stored as 8.
        value = T(v);
    }
};

// Reads decimal codes such as "3, 17" into the list, or sets the all flag and leaves the list as
// it is. Codes are appended as they are read, so a bad entry can leave the ones before it in the
// list; the false result has to be treated as final.
bool parseCodes(const QString &text, CodeSet &codes)
{
    if (text.trimmed() == QLatin1String("all")) {
        codes.all = true;
        return true;
    }
    // Empty parts are skipped, so "3,,17" gives two codes, while text made only of commas gives
    // none and fails at the end.
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint code = part.trimmed().toUInt(&ok);
        // The limit keeps the cast to uint8_t exact; without it 256 would turn into code 0.
        if (!ok || code > 255)
            return false;
        codes.codes.push_back(uint8_t(code));
    }
    return !codes.codes.empty();
}

// Replaces the whole mode list, so the position of a pair in the text becomes its mode number.
// With "720:120,1200:40", mode 0 gets 720000 Hz and 120 m, and mode 1 gets 1200000 Hz and 40 m. On
// failure the list holds just the pairs read so far.
bool parseModes(const QString &text, std::vector<WorkModeEntry> &modes)
{
    modes.clear();
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(':'));
        bool okF = false, okR = false;
        if (fields.size() != 2)
            return false;
        const double kHz = fields[0].toDouble(&okF);
        const double range = fields[1].toDouble(&okR);
        // Zero and negative values are refused along with infinities and NaN, which the sign tests
        // alone would let through.
        if (!okF || !okR || kHz <= 0 || range <= 0 || !std::isfinite(kHz) || !std::isfinite(range))
            return false;
        modes.push_back({float(kHz * 1000.0), float(range), true});
    }
    // The count is tested after the loop, so a list of nine valid pairs is read to the end and
    // then refused.
    return !modes.empty() && modes.size() <= 8;
}

// Makes work mode 3 the passive DOA mode, with modes that do not exist yet as unselectable fillers.
void addDoaMode(std::vector<WorkModeEntry> &modes)
{
    // Pads until the index exists. With two modes, entry 2 becomes a filler and entry 3 is added
    // and then overwritten below; with four or more modes nothing is added and the existing mode 3
    // is replaced.
    while (modes.size() <= kDoaWorkMode)
        modes.push_back({0.0f, 0.0f, false});
    modes[kDoaWorkMode] = {37500.0f, 100.0f, true};
}

bool parseHostPort(const QString &text, QHostAddress &host, uint16_t &port)
{
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    // Covers both a missing colon (-1) and an empty host (0).
    if (colon <= 0)
        return false;
    bool ok = false;
    const uint p = text.mid(colon + 1).toUInt(&ok);
    host = QHostAddress(text.left(colon));
    // QHostAddress takes literal addresses and does no name lookup, so a host name ends up without
    // the IPv4 protocol and is refused here, as an IPv6 address is.
    if (!ok || p == 0 || p > 65535 || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    port = uint16_t(p);
    return true;
}

} // namespace

// The list must begin with the program name, because QCommandLineParser skips the first element.
// message is left alone for Run and ShowVersion, and snapshotPath may be null when the caller has
// no use for it.
SimOptions::Outcome SimOptions::parse(const QStringList &arguments, SimConfig &config,
                                      QString &message, QString *snapshotPath)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Simulated forward-looking multibeam sonar head. Answers the UDP search (port 9001),\n"
        "serves the TCP command channel (port 5007) and streams frames over UDP to the\n"
        "address the receive-address command (or --stream-to) gives.\n"
        "Run it inside scripts/netns-run: by default it then serves on every address of the\n"
        "private namespace; elsewhere it keeps to 127.0.0.1 unless --bind says otherwise.\n"
        "Probabilities are numbers from 0 to 1; code lists are comma-separated codes or \"all\"."));
    const QCommandLineOption help = p.addHelpOption();
    const QCommandLineOption version = p.addVersionOption();
    // An empty value name makes the option a plain switch; any other makes it take an argument.
    // The help text is built from these same calls, so a default quoted in a description has to be
    // kept in step with SimConfig by hand.
    auto add = [&p](const QString &name, const QString &description, const QString &value = {}) {
        p.addOption(QCommandLineOption(name, description, value));
    };
    // Network
    add("bind", "Address to serve on and send from.", "address");
    add("command-port", "TCP port of the command service (default 5007).", "port");
    add("discovery-port", "UDP port of the search service (default 9001).", "port");
    add("stream-to", "Send data to this receiver from start-up, before any command.", "host:port");
    add("autostart", "Start pinging at start-up, as if the start command had come.");
    // Device description
    add("name", "Device name, up to 15 bytes (default VTSIM-720).", "text");
    add("capability", "Capability word of the device record, hexadecimal (default 0).", "hex");
    add("modes", "Work modes as kHz:max-range-m pairs (default 720:120,1200:40).", "list");
    add("doa", "Offer the passive DOA work mode (mode 3), which sends DOA spectra.");
    add("base-brightness", "Base brightness of the device record (default 16).", "n");
    add("25d", "Announce the 2.5D mode.");
    add("transmit-modes", "Announce selectable transmit (array) modes.");
    add("version-text", "Firmware version text answered to the version query.", "text");
    // Frame formats
    add("beams", "Beams per frame (default 512).", "n");
    add("samples", "Range samples per frame (default 1000).", "n");
    add("beam-bits", "Beam data sample size, 8 or 16 (default 8).", "bits");
    add("aperture", "Horizontal aperture in degrees; 360 is a full circle (default 120).", "deg");
    add("channels", "Channels of channel data (default 64).", "n");
    add("channel-code", "Sample code of channel data: 0, 1 or 17 (I/Q) (default 17).", "code");
    add("doa-bins", "Bins of the DOA spectra (default 256).", "n");
    // Initial settings
    add("range", "Initial range in metres (default: the work mode's maximum).", "m");
    add("period", "Initial work cycle in seconds; 0 is automatic (default 0).", "s");
    add("work-mode", "Initial work mode (default 0).", "n");
    add("data-source", "Initial data source 0..4 (default 0, beam data).", "n");
    add("power", "Initial transmit power 0..100, 255 automatic (default 80).", "n");
    add("brightness", "Initial brightness (default 16).", "n");
    add("gamma", "Initial gamma (default 1).", "g");
    add("tvg", "Initial TVG preset 0..7 (default 3).", "n");
    add("seed", "Seed of the scene, speckle and faults (default 1).", "n");
    // Slow operations
    add("compass-delay", "Milliseconds until the compass calibration result (default 3000).", "ms");
    add("compass-result", "Compass calibration result: ok or err (default ok).", "ok|err");
    add("pressure-delay", "Milliseconds until the pressure zeroing result (default 1000).", "ms");
    // Faults
    add("fault-drop", "Probability that a packet is not sent.", "p");
    add("fault-duplicate", "Probability that a packet is sent twice.", "p");
    add("fault-reorder", "Probability that a packet swaps places with the next.", "p");
    add("fault-lose-last", "Probability that a frame's last packet is not sent.", "p");
    add("fault-truncate", "Probability that a datagram is cut short.", "p");
    add("fault-oversize", "Probability that a datagram is longer than a packet slot.", "p");
    add("fault-malformed", "Probability that a header has an unusable sample code or length.", "p");
    add("fault-ack-delay", "Delay every command reply by this many milliseconds.", "ms");
    add("fault-withhold-ack", "Never reply to these command codes.", "codes");
    add("fault-bad-reply", "Answer these command codes with something else than OK.", "codes");
    add("fault-close-after", "Close the command connection on its n-th command.", "n");
    add("fault-no-discovery", "Do not answer search requests.");
    // Position and heading
    add("track-lat", "Start latitude of the vessel in degrees (default 30).", "deg");
    add("track-lon", "Start longitude of the vessel in degrees (default 122).", "deg");
    add("track-course", "Course at the start, degrees true (default 0).", "deg");
    add("track-speed", "Speed in knots (default 2).", "kn");
    add("track-turn", "Turn rate in degrees per second, starboard positive (default 0).", "deg/s");
    add("target-lat",
        "Latitude of a strong point target fixed in the world, degrees "
        "(with --target-lon).",
        "deg");
    add("target-lon", "Longitude of that target, degrees (with --target-lat).", "deg");
    add("head-fix", "Whether the packet headers carry position and attitude (default on).", "on|off");
    add("nmea-to", "Send NMEA 0183 (GGA, RMC, VTG, HDT, ZDA) over UDP to this address.", "host:port");
    add("mavlink-to", "Send MAVLink 2 (GLOBAL_POSITION_INT, GPS_RAW_INT, ATTITUDE, VFR_HUD, "
                      "SYSTEM_TIME) over UDP to this address.", "host:port");
    add("nav-rate", "Navigation sends per second (default 1).", "hz");
    add("nav-fault-checksum", "Probability that a sentence or frame has a wrong checksum.", "p");
    add("nav-fault-gap", "Probability per send that nothing is sent for 5 s.", "p");
    add("nav-fault-jump", "Probability per send that the position jumps about 1 km.", "p");
    add("nav-fault-freeze", "From this many seconds on, the fix stops changing.", "s");
    // Tools
    add("bench", "Stream to loopback as fast as possible for this long, report the rate.", "s");
    add("snapshot", "Write one fan image under the initial settings as PNG and exit.", "file");

    // parse() is used rather than process(), which would print and exit by itself; here the caller
    // keeps control of output and exit status. Unknown options and missing values are caught at
    // this step.
    if (!p.parse(arguments)) {
        message = p.errorText();
        return Error;
    }
    // Help and version are answered before any value is checked, so they work even next to a bad
    // setting. Help wins if both are given.
    if (p.isSet(help)) {
        message = p.helpText();
        return ShowHelp;
    }
    if (p.isSet(version))
        return ShowVersion;
    if (!p.positionalArguments().isEmpty()) {
        message = QStringLiteral("unexpected argument: %1").arg(p.positionalArguments().first());
        return Error;
    }

    QString error;
    NumberReader n{p, error};
    NetworkConfig &net = config.network;
    // Inside the private namespace every address is the namespace's own.
    net.bindAddress = qgetenv("VV_NETNS") == "1" ? QHostAddress(QHostAddress::AnyIPv4)
                                                 : QHostAddress(QHostAddress::LocalHost);
    if (p.isSet("bind")) {
        net.bindAddress = QHostAddress(p.value("bind"));
        if (net.bindAddress.protocol() != QAbstractSocket::IPv4Protocol)
            error = QStringLiteral("--bind: not an IPv4 address: %1").arg(p.value("bind"));
    }
    // The lower limit of 1 rules out port 0, with which the system would pick a port that no
    // client knows.
    n.read("command-port", net.commandPort, 1, 65535);
    n.read("discovery-port", net.discoveryPort, 1, 65535);
    if (p.isSet("stream-to")
        && !parseHostPort(p.value("stream-to"), net.streamHost, net.streamPort))
        error = QStringLiteral("--stream-to: expected host:port with an IPv4 host, got \"%1\"")
                    .arg(p.value("stream-to"));
    // Switches are assigned whether given or not, so unlike the numeric settings they do not keep
    // a value that config already had.
    net.autostart = p.isSet("autostart");

    DeviceDescription &device = config.device;
    if (p.isSet("name")) {
        device.name = p.value("name");
        // The limit counts UTF-8 bytes, not characters: a name of five three-byte characters just
        // fits, six do not.
        if (device.name.toUtf8().size() > 15)
            error = QStringLiteral("--name: at most 15 bytes");
    }
    if (p.isSet("capability")) {
        bool ok = false;
        // Base 16 is fixed, so "10" means 16.
        device.capability = p.value("capability").toUInt(&ok, 16);
        if (!ok)
            error = QStringLiteral("--capability: expected a hexadecimal word");
    }
    if (p.isSet("modes") && !parseModes(p.value("modes"), device.modes))
        error = QStringLiteral("--modes: expected 1 to 8 kHz:metres pairs, e.g. 720:120,1200:40");
    // This has to follow --modes, which clears the list and would wipe out the DOA entry.
    if (p.isSet("doa"))
        addDoaMode(device.modes);
    n.read("base-brightness", device.baseBrightness, 0, 255);
    device.has25DMode = p.isSet("25d");
    device.hasTransmitModes = p.isSet("transmit-modes");
    if (p.isSet("version-text"))
        device.versionText = p.value("version-text");

    FrameFormat &format = config.format;
    int beamBits = 8;
    n.read("beam-bits", beamBits, 8, 16);
    // The range check above lets 9 to 15 through, so the values between the two valid sizes are
    // refused here. The error test keeps an earlier message from being replaced.
    if (beamBits != 8 && beamBits != 16 && error.isEmpty())
        error = QStringLiteral("--beam-bits: 8 or 16");
    format.beamSampleCode = beamBits == 16 ? 1 : 0;
    // One row of beams must fit into a packet.
    n.read("beams", format.beams, 1, 2048);
    n.read("samples", format.samples, 16, 4096);
    n.read("aperture", format.aperture, 3, 360);
    // A quarter of the payload size is the limit, so one row still fits into a packet at four
    // bytes per channel.
    n.read("channels", format.channels, 1, double(KtForwardSDK::kMaxPayloadSize / 4));
    n.read("channel-code", format.channelSampleCode, 0, 17);
    // The numeric range only bounds the value; codes such as 5 lie inside it and are sorted out
    // here.
    if (format.channelSampleCode != 0 && format.channelSampleCode != 1
        && format.channelSampleCode != 17 && error.isEmpty())
        error = QStringLiteral("--channel-code: 0, 1 or 17");
    n.read("doa-bins", format.doaBins, 2, double(KtForwardSDK::kMaxPayloadSize / 4));

    InitialSettings &initial = config.initial;
    n.read("range", initial.range, 0.1, 10000);
    n.read("period", initial.period, 0, 60);
    n.read("work-mode", initial.workMode, 0, 7);
    // Runs even without --work-mode, so a default that the mode list does not cover is caught too.
    // Modes count from 0: with two modes 0 and 1 pass and 2 is an error. The list must be complete
    // by now, including what --doa added.
    if (initial.workMode >= device.modes.size() && error.isEmpty())
        error = QStringLiteral("--work-mode: the device has %1 modes").arg(device.modes.size());
    n.read("data-source", initial.dataSource, 0, 4);
    n.read("power", initial.power, 0, 255);
    n.read("brightness", initial.brightness, 0, 255);
    n.read("gamma", initial.gamma, 0.05, 10);
    n.read("tvg", initial.tvgPreset, 0, 7);
    // The limit is 2^53 - 1. The seed travels through a double, and up to this value every whole
    // number is held exactly, so the seed used is the one typed.
    n.read("seed", config.seed, 0, 9007199254740991.0);

    n.read("compass-delay", config.compassDelayMs, 0, 600000);
    n.read("pressure-delay", config.pressureDelayMs, 0, 600000);
    if (p.isSet("compass-result")) {
        const QString r = p.value("compass-result");
        if (r != QLatin1String("ok") && r != QLatin1String("err"))
            error = QStringLiteral("--compass-result: ok or err");
        // A value other than the two words gives false here, but error is then set and the outcome
        // is Error.
        config.compassSucceeds = r == QLatin1String("ok");
    }

    StreamFaults &sf = config.streamFaults;
    // The fault values are probabilities, so each is held to 0 to 1; one that is not given keeps
    // what the config had.
    n.read("fault-drop", sf.drop, 0, 1);
    n.read("fault-duplicate", sf.duplicate, 0, 1);
    n.read("fault-reorder", sf.reorder, 0, 1);
    n.read("fault-lose-last", sf.loseLast, 0, 1);
    n.read("fault-truncate", sf.truncate, 0, 1);
    n.read("fault-oversize", sf.oversize, 0, 1);
    n.read("fault-malformed", sf.malformed, 0, 1);
    CommandFaults &cf = config.commandFaults;
    n.read("fault-ack-delay", cf.ackDelayMs, 0, 600000);
    if (p.isSet("fault-withhold-ack") && !parseCodes(p.value("fault-withhold-ack"), cf.withholdAck))
        error = QStringLiteral("--fault-withhold-ack: codes 0..255 separated by commas, or all");
    if (p.isSet("fault-bad-reply") && !parseCodes(p.value("fault-bad-reply"), cf.badReply))
        error = QStringLiteral("--fault-bad-reply: codes 0..255 separated by commas, or all");
    // Counting starts at 1, so 1 closes the connection on the first command. The upper limit still
    // fits a 32-bit int.
    n.read("fault-close-after", cf.closeAfter, 1, 1e9);
    cf.noDiscovery = p.isSet("fault-no-discovery");

    NavOutputConfig &nav = config.nav;
    const char *trackOptions[] = {"track-lat", "track-lon", "track-course", "track-speed", "track-turn"};
    // Records that the user gave at least one track option, even one equal to its default, which
    // could not be told from the values afterwards.
    for (const char *o : trackOptions)
        nav.trackSet = nav.trackSet || p.isSet(QLatin1String(o));
    // The poles are kept out because SimTrack::at() divides by the cosine of the latitude. At 89.9
    // degrees that is about 0.0017, so a degree of longitude is still some 194 m; at 90 it would
    // be practically zero.
    n.read("track-lat", nav.track.latitude, -89.9, 89.9);
    n.read("track-lon", nav.track.longitude, -180, 180);
    n.read("track-course", nav.track.course, 0, 360);
    n.read("track-speed", nav.track.speedKnots, 0, 100);
    n.read("track-turn", nav.track.turnRate, -30, 30);
    // The two flags differ exactly when one coordinate is missing; half a position would otherwise
    // be completed with a default.
    if (p.isSet("target-lat") != p.isSet("target-lon") && error.isEmpty())
        error = QStringLiteral("--target-lat and --target-lon: give both or neither");
    nav.target.set = p.isSet("target-lat") && p.isSet("target-lon");
    n.read("target-lat", nav.target.latitude, -89.9, 89.9);
    n.read("target-lon", nav.target.longitude, -180, 180);
    if (p.isSet("head-fix")) {
        const QString v = p.value("head-fix");
        if (v != QLatin1String("on") && v != QLatin1String("off"))
            error = QStringLiteral("--head-fix: on or off");
        nav.headFix = v == QLatin1String("on");
    }
    if (p.isSet("nmea-to") && !parseHostPort(p.value("nmea-to"), nav.nmeaHost, nav.nmeaPort))
        error = QStringLiteral("--nmea-to: expected host:port with an IPv4 host, got \"%1\"")
                    .arg(p.value("nmea-to"));
    if (p.isSet("mavlink-to")
        && !parseHostPort(p.value("mavlink-to"), nav.mavlinkHost, nav.mavlinkPort))
        error = QStringLiteral("--mavlink-to: expected host:port with an IPv4 host, got \"%1\"")
                    .arg(p.value("mavlink-to"));
    // The lower limit keeps the rate away from zero, so the interval between sends stays finite:
    // 10 s at 0.1 Hz and 20 ms at 50 Hz.
    n.read("nav-rate", nav.rateHz, 0.1, 50);
    n.read("nav-fault-checksum", nav.faults.badChecksum, 0, 1);
    n.read("nav-fault-gap", nav.faults.gap, 0, 1);
    n.read("nav-fault-jump", nav.faults.jump, 0, 1);
    n.read("nav-fault-freeze", nav.faults.freezeAfter, 0, 1e6);

    n.read("bench", config.benchSeconds, 0.1, 3600);
    // The path is written only when the option is given, so the caller can tell a snapshot run
    // from the value it passed in.
    if (snapshotPath && p.isSet("snapshot"))
        *snapshotPath = p.value("snapshot");

    if (!error.isEmpty()) {
        message = error;
        return Error;
    }
    return Run;
}
