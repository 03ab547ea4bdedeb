#pragma once

// The head's TCP command service: one client at a time (a new connection
// replaces the old one), frames applied to the head state in order, each
// answered at once with its acknowledgement, or with its own reply for the
// version and parameter queries; calibration and zeroing results follow
// later on the same connection. Command faults (delayed, withheld or bad
// replies, a closed connection) are applied here. Runs in the GUI thread.

#include "CommandParser.h"
#include "HeadState.h"
#include "SimClock.h"
#include "SimConfig.h"
#include "Telemetry.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

class CommandService : public QObject
{
    Q_OBJECT
public:
    CommandService(const SimConfig &config, HeadState &state, const SimClock &clock,
                   QObject *parent = nullptr);

    bool listen();
    uint16_t port() const { return m_server.serverPort(); }

private:
    void acceptClient();
    void readClient();
    void handle(const ParsedCommand &command);
    void reply(uint8_t code, const QByteArray &bytes);
    // Writes to the client that is connected when the time comes, if it is `client`.
    void sendLater(int delayMs, const QPointer<QTcpSocket> &client, const QByteArray &bytes);

    const SimConfig &m_config;
    HeadState &m_state;
    const SimClock &m_clock;
    Telemetry m_telemetry;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    CommandParser m_parser;
    std::vector<ParsedCommand> m_commands;
    int m_commandsOnConnection = 0;
};
