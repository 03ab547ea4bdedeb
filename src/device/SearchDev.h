#pragma once

#include "HeadRestore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class CmdDialog;
class InformationCenter;
class IniInfo;
class UdpSerchDev;

// Finds sonars and opens the command connection to one: keeps the list of
// sonars that answered the search, publishes it for the connection dialog,
// connects on request or (standard users) to the first sonar that answers,
// and then brings the head to the operator's state (HeadRestore).
class SearchDev : public QObject
{
    Q_OBJECT
public:
    SearchDev(InformationCenter &hub, CmdDialog &cmdDialog, IniInfo &iniInfo,
              QObject *parent = nullptr);
    ~SearchDev() override;

    bool f_connectToDev(const QByteArray &record, const QString &sonarIp, const QString &hostIp);
    // Brings the connected head to the operator's state (first: start it).
    void f_sendSonarLastSetting(bool first);
    // The one restore of this station, which every reconnect runs too.
    HeadRestore &headRestore() { return m_restore; }

public slots:
    void f_recvDevPack(QByteArray inDevData, QString inDevIp, QString inHostIp);

private:
    struct Device
    {
        QString hostIp;
        QString sonarIp;
        QByteArray record;
    };

    void onCreateSearchThread(bool on);
    void onSearching(bool on);
    void onConnecting(bool on, const QString &address);
    void onCycleTimeout();
    void onConnectTimeout();
    void publishDeviceList();
    void startSearchCycle();
    void clearFlags();
    void reportNothingFound();
    void reportOtherSubnet(const QString &sonarIp);
    const Device *findDevice(const QString &sonarIp) const;

    InformationCenter &m_hub;
    CmdDialog &m_cmdDialog;
    IniInfo &m_iniInfo;
    std::unique_ptr<UdpSerchDev> m_worker;

    bool m_workerRunning = false;
    bool m_searching = false;
    bool m_connecting = false;
    bool m_autoConnect = false;
    QStringList m_tried;
    std::vector<Device> m_devices;
    QString m_requestedAddress;
    bool m_nothingReported = false;
    QStringList m_otherSubnetReported;

    // One tick per search cycle: it publishes the list of the cycle that
    // ends, then starts the next one.
    QTimer m_cycleTimer;
    QTimer m_connectTimeoutTimer;
    HeadRestore m_restore;
};
