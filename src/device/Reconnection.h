#pragma once

#include <QObject>
#include <QString>

class CmdDialog;
class HeadRestore;
class InformationCenter;

// What a station does when the command layer finds the sonar gone, by user
// level: a standard user's station searches until a sonar answers again; a
// special user's station retries the last sonar in the background; a
// developer reconnects by hand. Every level shows the head as lost (the
// hub's headLost) until a connection succeeds or the user disconnects, and
// a standard user is told when the station connected to another head than
// the one it lost. A head connected again in the background is brought to
// the operator's state by the restore that a first connect runs.
class Reconnection : public QObject {
    Q_OBJECT
public:
    Reconnection(InformationCenter &hub, CmdDialog &cmdDialog, HeadRestore *restore = nullptr,
        QObject *parent = nullptr);

public slots:
    void onConnectionLost();

private:
    void noticeLoss();
    void searchAgain();
    void followConnectStatus();

    InformationCenter &m_hub;
    CmdDialog &m_cmdDialog;
    // The head that was lost, until the next connection or a disconnect.
    QString m_lostName;
    QString m_lostIp;
};
