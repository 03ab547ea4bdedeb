/*
 * Accepts a TCP client, runs its bytes through the parser and handles the resulting commands in
 * order. handle() first applies the connection fault, then changes the head state, and only then
 * answers, so a query reports the state after its own command. m_client marks the current
 * connection: replacing or clearing it stops the processing of old commands and makes late replies
 * to the old socket lapse. The parser and the command counter belong to one connection and start
 * afresh with the next.
 */
#include "CommandService.h"

#include "CommandReplies.h"
#include "SceneModel.h"
#include "sdk/CommandProtocol.h"

#include <QDebug>
#include <QTimer>

using namespace KtForwardSDK;

// Config, state and clock are held by reference and must outlive the service.
CommandService::CommandService(const SimConfig &config, HeadState &state, const SimClock &clock,
                               QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_state(state)
    , m_clock(clock)
    , m_telemetry(config.seed, SceneModel::kAltitude)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CommandService::acceptClient);
}

bool CommandService::listen()
{
    const QHostAddress address = m_config.network.bindAddress.isNull()
        ? QHostAddress(QHostAddress::AnyIPv4)
        : m_config.network.bindAddress;
    if (!m_server.listen(address, m_config.network.commandPort)) {
        qWarning().noquote() << "command service: cannot listen on" << address.toString() << ":"
                             << m_config.network.commandPort << m_server.errorString();
        return false;
    }
    // port() gives the port really in use, which differs from the configured one if that is 0 and
    // the system chooses.
    qInfo().noquote() << "command service on" << address.toString() + ":" + QString::number(port());
    return true;
}

void CommandService::acceptClient()
{
    // Several connections may be waiting. Each replaces the one before, so the last one stays.
    while (QTcpSocket *next = m_server.nextPendingConnection()) {
        if (m_client) {
            qInfo().noquote() << "command client" << m_client->peerAddress().toString()
                              << "replaced by" << next->peerAddress().toString();
            // Cut the signals first: abort() can emit disconnected, which would run the handler
            // below for a client already being replaced. That handler then no longer deletes the
            // socket, so it is done here.
            m_client->disconnect(this);
            m_client->abort();
            m_client->deleteLater();
        } else {
            qInfo().noquote() << "command client" << next->peerAddress().toString() << "connected";
        }
        m_client = next;
        // Half a frame or image from the old client must not swallow the first bytes of the new
        // one.
        m_parser.reset();
        m_commandsOnConnection = 0;
        // Acknowledgements are small and must not wait for more data to join them.
        next->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(next, &QTcpSocket::readyRead, this, &CommandService::readClient);
        // m_client is not cleared here; the QPointer becomes null once the socket is deleted.
        connect(next, &QTcpSocket::disconnected, this, [this, next] {
            if (m_client == next)
                qInfo().noquote() << "command client disconnected";
            next->deleteLater();
        });
    }
}

void CommandService::readClient()
{
    // Kept to notice when handle() clears m_client in the middle of the batch.
    QTcpSocket *client = m_client;
    if (!client)
        return;
    const QByteArray bytes = client->readAll();
    // feed() appends, so commands of the previous read would otherwise run again.
    m_commands.clear();
    m_parser.feed(reinterpret_cast<const uint8_t *>(bytes.constData()), std::size_t(bytes.size()),
                  m_commands);
    for (const ParsedCommand &command : m_commands) {
        if (m_client != client)
            break; // closed by a fault on an earlier command
        handle(command);
    }
}

void CommandService::sendLater(int delayMs, const QPointer<QTcpSocket> &client,
                               const QByteArray &bytes)
{
    // The captured QPointer turns null if the socket is deleted meanwhile, and the comparison
    // keeps a result from reaching a client that replaced the one that asked.
    QTimer::singleShot(delayMs, this, [this, client, bytes] {
        if (client && client == m_client && client->state() == QAbstractSocket::ConnectedState)
            client->write(bytes);
    });
}

// The immediate answer to a frame, subject to the configured faults.
void CommandService::reply(uint8_t code, const QByteArray &bytes)
{
    // Withholding takes precedence over a bad reply, and the delay applies to good and bad replies
    // alike. Calibration and zeroing results do not pass through here, so they are sent even if
    // the acknowledgement is withheld. m_client must be set, as the undelayed path writes to it
    // directly.
    const CommandFaults &faults = m_config.commandFaults;
    if (faults.withholdAck.contains(code)) {
        qInfo().noquote() << "fault: reply to code" << int(code) << "withheld";
        return;
    }
    const QByteArray answer = faults.badReply.contains(code) ? CommandReplies::badReply() : bytes;
    if (faults.ackDelayMs > 0)
        sendLater(faults.ackDelayMs, m_client, answer);
    else
        m_client->write(answer);
}

void CommandService::handle(const ParsedCommand &command)
{
    const CommandFaults &faults = m_config.commandFaults;
    // With closeAfter 3, two commands are handled and the third closes the connection without
    // being applied or answered. Unknown codes and firmware frames count as well.
    if (faults.closeAfter > 0 && ++m_commandsOnConnection >= faults.closeAfter) {
        qInfo().noquote() << "fault: connection closed on command code" << int(command.code);
        QTcpSocket *client = m_client;
        // Cleared before anything else, so that readClient() sees the change and leaves the
        // remaining commands alone.
        m_client = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        return;
    }
    switch (command.kind) {
    case ParsedCommand::Unknown:
        qWarning().noquote() << "command code" << int(command.code) << "unknown: frame dropped";
        return;
    case ParsedCommand::BadImage:
        qWarning().noquote() << "firmware frame code" << int(command.code)
                             << "with impossible length" << command.length << "dropped";
        return;
    case ParsedCommand::FirmwareImage:
        qInfo().noquote() << QStringLiteral("firmware image received: code %1, %2 bytes")
                                 .arg(command.code)
                                 .arg(command.length - kImageFrameHeaderSize);
        if (command.code == AppUpgrade) {
            // An application image stops the head; neither kind of image gets a reply.
            m_state.setStarted(false);
            qInfo().noquote() << "application image stored; the head needs a power cycle";
        }
        return;
    case ParsedCommand::Setting:
        break;
    }

    const float depth = m_telemetry.at(m_clock.sceneSeconds()).depth;
    // apply() makes the state change and returns the text to log, so dropping this log statement
    // would also drop the command's effect.
    qInfo().noquote() << "command" << int(command.code) << ":"
                      << m_state.apply(command, SimClock::systemMs(), depth);
    const QPointer<QTcpSocket> client = m_client;
    switch (command.code) {
    case VersionQuery:
        reply(command.code, CommandReplies::version(m_config.device.versionText));
        break;
    case ParamQuery: {
        // A single snapshot feeds both the settings and the geometry, so the two halves of the
        // block agree.
        const HeadSettings s = m_state.snapshot();
        reply(command.code, CommandReplies::parameterBlock(s, HeadState::geometry(s, m_config)));
        break;
    }
    case CompassCalibration:
        reply(command.code, CommandReplies::acknowledgement());
        // Bound to the client that sent the command, not to whichever is connected when the delay
        // ends.
        sendLater(m_config.compassDelayMs, client,
                  CommandReplies::result(command.code, m_config.compassSucceeds));
        break;
    case PressureZero:
        reply(command.code, CommandReplies::acknowledgement());
        sendLater(m_config.pressureDelayMs, client, CommandReplies::result(command.code, true));
        break;
    default:
        reply(command.code, CommandReplies::acknowledgement());
        break;
    }
}
