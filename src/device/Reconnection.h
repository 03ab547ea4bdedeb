#pragma once

#include <QObject>

class CmdDialog;
class InformationCenter;

// What a station does when the command layer's heartbeat finds the sonar
// gone, by user level: a standard user is told of the loss and the station
// searches until the sonar answers again; a special user's station retries
// the last sonar in the background; a developer reconnects by hand.
class Reconnection : public QObject {
    Q_OBJECT
public:
    Reconnection(InformationCenter &hub, CmdDialog &cmdDialog, QObject *parent = nullptr);

public slots:
    void onConnectionLost();

private:
    void searchAgain();

    InformationCenter &m_hub;
    CmdDialog &m_cmdDialog;
};
