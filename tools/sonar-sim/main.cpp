// sonar-sim: the simulated sonar head. Composes the services and runs them
// until SIGINT or SIGTERM; see --help for the options.

#include "Version.h"
#include "CommandService.h"
#include "DeviceInfo.h"
#include "DiscoveryResponder.h"
#include "FrameBuilder.h"
#include "HeadState.h"
#include "NavSender.h"
#include "SceneModel.h"
#include "SimClock.h"
#include "SimOptions.h"
#include "StreamBench.h"
#include "StreamWorker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Read end first, write end second; the handler can reach the pipe only through a global.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // A handler may call only async-signal-safe functions. write() is one, Qt's quit is not, so
    // the byte hands the work to the event loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Turns SIGINT and SIGTERM into a quit of the event loop, so the stream thread is joined.
void quitOnSignals(QCoreApplication &app)
{
    // Without a pipe the default signal actions stay, and a signal ends the process at once.
    if (::pipe(g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // Installed last, so that the handler finds the pipe open and the notifier connected.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

// One frame of the fan image under the initial settings, as a person would see it.
int writeSnapshot(const SimConfig &config, const QString &path)
{
    // The copy lets the data source be overridden while the caller's configuration stays as it is.
    SimConfig c = config;
    c.initial.dataSource = 2; // fan image
    const SceneModel scene(c.seed);
    FrameBuilder builder(c, scene);
    HeadSettings s = HeadState::defaults(c);
    const BuiltFrame frame = builder.build(s, 1, 10.0, 0);
    if (frame.size == 0)
        return 1;
    // numPerRow is both width and stride: one byte per pixel, rows without padding. QImage only
    // wraps the frame's bytes, so they must stay valid until mirrored() has made its copy.
    const QImage image(frame.data, frame.header.numPerRow, int(frame.header.dataHeight),
                       frame.header.numPerRow, QImage::Format_Grayscale8);
    // Shown with the apex at the bottom, as a viewer does.
    return image.mirrored(false, true).save(path) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonar-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VV_VERSION));

    SimConfig config;
    QString message, snapshot;
    // Exit codes: 0 for help and version, 2 for bad options; failures further down return 1.
    switch (SimOptions::parse(QCoreApplication::arguments(), config, message, &snapshot)) {
    case SimOptions::ShowHelp:
        std::fputs(qPrintable(message), stdout);
        return 0;
    case SimOptions::ShowVersion:
        std::printf("sonar-sim %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    case SimOptions::Error:
        std::fprintf(stderr, "sonar-sim: %s\n", qPrintable(message));
        return 2;
    case SimOptions::Run:
        break;
    }
    if (!snapshot.isEmpty())
        return writeSnapshot(config, snapshot);
    // The benchmark returns before the command, discovery and navigation services are created.
    if (config.benchSeconds > 0) {
        std::printf("%s\n", qPrintable(StreamBench::run(config).summary()));
        return 0;
    }

    SimClock clock;
    HeadState state(config);
    const NetworkConfig &net = config.network;
    if (!net.streamHost.isNull()) {
        // toIPv4Address() gives host byte order, so shifting yields the octets in written order:
        // 0x01020304 becomes 1, 2, 3, 4.
        const quint32 ip = net.streamHost.toIPv4Address();
        state.setReceiveAddress(
            { uint8_t(ip >> 24), uint8_t(ip >> 16), uint8_t(ip >> 8), uint8_t(ip) },
            net.streamPort);
    }
    // The address is set first and the stream thread starts later, so that thread finds both in
    // place.
    if (net.autostart)
        state.setStarted(true);

    CommandService commands(config, state, clock);
    DiscoveryResponder discovery(buildDeviceInfoRecord(config.device), net.bindAddress,
                                 net.discoveryPort, !config.commandFaults.noDiscovery);
    // The worker keeps references to config, state and clock, which must therefore be declared
    // before it and outlive it.
    StreamWorker stream(config, state, clock);
    // The chain stops at the first failure, so the stream thread starts only once commands and
    // discovery are up.
    if (!commands.listen() || !discovery.open() || !stream.start())
        return 1;
    NavSender nav(config, clock);
    // Navigation output is optional: with both ports 0, start() is not called and the head runs
    // without it.
    if ((config.nav.nmeaPort != 0 || config.nav.mavlinkPort != 0) && !nav.start())
        return 1;
    quitOnSignals(app);
    qInfo().noquote() << "sonar-sim ready:" << config.device.name;
    const int result = QCoreApplication::exec();
    // Stopped explicitly once the event loop has ended, while everything the thread refers to
    // still exists.
    stream.stop();
    return result;
}
