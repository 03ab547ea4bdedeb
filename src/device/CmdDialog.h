#pragma once

#include "deviceSettingStatus.h"
#include "sdk/CommandProtocol.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QString>

#include <memory>

class DeviceDialogs;
class QTimer;
class TcpReceiver;
namespace KtForwardSDK {
class KtForwardCMD;
}

// The scene-facing command object: owns the command connection and the reply
// channel, supervises the connection with a heartbeat, turns each panel
// setting into one device command and reports every outcome as a text for
// the footer. All of it runs in the GUI thread; each command blocks it for at
// most the command time-out, each connect for at most the connect time-out.
class CmdDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUpdateApp READ isUpdateApp WRITE setIsUpdateApp NOTIFY isUpdateAppChanged)
public:
    // Firmware images are framed with an eight-byte header whose total
    // length must stay within 10 MiB.
    static constexpr qint64 kMaxImageFileSize = 10 * 1024 * 1024 - 8;
    static constexpr int kHeartbeatMs = 3000;
    static constexpr int kVersionTimeoutMs = 3000;
    static constexpr int kCompassTimeoutMs = 120000;
    static constexpr int kPressureTimeoutMs = 10000;
    static constexpr int kRangeDelayMs = 500;

    explicit CmdDialog(QObject *parent = nullptr);
    ~CmdDialog() override;

    bool isUpdateApp() const { return m_isUpdateApp; }
    void setIsUpdateApp(bool value);

    // The pair of the last successful tryConnect, for reconnecting to it.
    QString lastSonarIp() const { return m_sonarIp; }
    QString lastHostIp() const { return m_hostIp; }

    // Replaces the message boxes and the file chooser (the Qt Widgets ones by default).
    void setDialogs(std::unique_ptr<DeviceDialogs> dialogs);

signals:
    void sig_disconnect();
    void sig_recvSonarPort(QString a_recvSonarPort);
    void sigCloseForbiddenMask();
    void sig_cmdMsg(QString a_cmdMsg);
    void sigOK();
    void sigFailed();
    void sigSendCMDErrno();
    void sigSocket(KtForwardSDK::TYPE_SOCKET socket);
    // 0 calibration failed, 1 calibration succeeded, 2 pressure zeroed, 3 time-out.
    void sigCompassRes(int compassRes);
    void sigErrCirSet(float limitPeriod);
    void sigConfigInfo(int syncMode, int power, float period, float minDis, float maxDis,
        int sigMode, int tvg, int dataSource, int winFunc, float syncDelay, float speed, float tvgA,
        float tvgB, float tvgC, float horAngleReso, float disReso, int luminance, int startStatus,
        QString ip, int port, float phaseAngle, int phaseMode, int workMode, bool recFlag);
    void isUpdateAppChanged();

public slots:
    void setIsPlus(bool newIsPlus);
    bool tryConnect(QString inSonarIp, QString inHostIp);
    void disconnected();
    void connected();
    bool connectOrNot();
    void startSetting(int value);
    void syncSetting(int value);
    void periodSetting(QString text);
    void maxSetting(QString text);
    void minSetting(QString) { }
    void txSetting(QString text);
    void passiveDetection(int choice);
    void sigModeSetting(int value);
    void ntvgSetting(QString text);
    void delaySetting(QString text);
    void speedSetting(QString text);
    void dataSetting(int value);
    void winSetting(int value);
    void adtvgSetting(QString textA, QString textB, QString textC);
    void luminSetting(QString text);
    void dynImproveSetting(int value);
    void compassSetting();
    void pressZeroSetting();
    void ipAndPortSetting(QString ip, QString port);
    void distResSetting(QString text);
    void angleResSetting(QString text);
    void gammaSetting(QString text);
    void dhcpFlay(int value);
    void switchWorkMode(int value);
    void timeService();
    void faesaModeSetting(QString inarg);
    void saveConfigInfo();
    void restoreUserSet() { }
    void restoreFacSet();
    void getVersionInfo();
    void getParamInfo();
    void setUdpSendFlag(int flag);
    bool updateApp();
    void setDevDefaultIp(QString devIp);
    void realFcSetting(QString text);
    void doaFcSetting(QString doaFc);
    void firNSetting(QString inFirN);
    void updateRcv();
    void detectionThreshold(QString choice);
    void medianFilter(int choice);
    void setCompass(char *reply);
    void getCurInfo(KtForwardSDK::packageInfo curframeInfo);
    void timeOut();
    void timeOut1();
    void rcvHeadInfo(deviceSettingStatus status);
    void connectDirect(QString ip);
    void aboutSystem(QString) { }
    void verAngle(QString text);
    void trx25DDirectionAngle(QString text);

private:
    // The shared tail of a setting: close on SendFailed and report the
    // failure text (when there is one); handleResult also signals BadReply.
    void handleSendFailure(
        KtForwardSDK::KfCMDRet result, const QString &failureText, bool closeOnSendFailure = true);
    void handleResult(
        KtForwardSDK::KfCMDRet result, const QString &failureText, bool closeOnSendFailure = true);
    void report(const QString &text);
    // Closes the command socket; the reply channel lets go of it first.
    void closeCommandConnection();
    void restartReplyChannel();
    void startDelayedOperation(KtForwardSDK::KfCMDInfo code, int timeoutMs);
    void pauseHeartbeat();
    void heartbeat();
    void resumeHeartbeat();
    void versionAnswer(const QString &version);
    void versionTimeout();
    bool uploadImage(KtForwardSDK::KfCMDInfo code, const QString &filter);

    QString m_sonarIp;
    QString m_hostIp;
    bool m_isUpdateApp = false;
    std::unique_ptr<KtForwardSDK::KtForwardCMD> m_cmd;
    KtForwardSDK::packageInfo m_curInfo {};
    std::unique_ptr<TcpReceiver> m_tcpReceiver;
    bool m_isPlus = false;
    bool m_connected = false;
    QTimer *m_operationTimer;
    QTimer *m_rangeTimer;
    QTimer *m_versionTimer;
    QTimer *m_heartbeatTimer;
    QTimer *m_pauseTimer;
    deviceSettingStatus m_status {};
    float m_pendingRange = 0.0f;
    std::unique_ptr<DeviceDialogs> m_dialogs;
};
