#pragma once

#include "OperatorSettings.h"
#include "SettingRules.h"
#include "deviceSettingStatus.h"
#include "sdk/CommandProtocol.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QString>

#include <memory>

class BackgroundConnect;
class DeviceDialogs;
class FirmwareUpload;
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
    // Counts changes of the settings' limits (the largest range follows the
    // work mode): a binding that asks settingProblem reads it to be asked again.
    Q_PROPERTY(int settingRulesRevision READ settingRulesRevision NOTIFY settingRulesChanged)
    // What the head does as far as this station knows: started, and the
    // transmit power it acknowledged (0 off). Both read false/0 while no
    // head is connected or the connected one was lost.
    Q_PROPERTY(bool headStarted READ isHeadStarted NOTIFY headStartedChanged)
    Q_PROPERTY(int transmitPower READ transmitPower NOTIFY transmitPowerChanged)
public:
    // Firmware images are framed with an eight-byte header whose total
    // length must stay within 10 MiB.
    static constexpr qint64 kMaxImageFileSize = 10 * 1024 * 1024 - 8;
    static constexpr int kHeartbeatMs = 3000;
    static constexpr int kVersionTimeoutMs = 3000;
    static constexpr int kCompassTimeoutMs = 120000;
    static constexpr int kPressureTimeoutMs = 10000;
    static constexpr int kRangeDelayMs = 500;
    // The sigCompassRes value for a calibration or zeroing that never left
    // this station (no connection, or the send failed).
    static constexpr int kOperationNotSent = 4;

    explicit CmdDialog(QObject *parent = nullptr);
    ~CmdDialog() override;

    bool isUpdateApp() const { return m_isUpdateApp; }
    void setIsUpdateApp(bool value);

    // The pair of the last successful tryConnect, for reconnecting to it.
    QString lastSonarIp() const { return m_sonarIp; }
    QString lastHostIp() const { return m_hostIp; }

    // Replaces the message boxes and the file chooser (the Qt Widgets ones by default).
    void setDialogs(std::unique_ptr<DeviceDialogs> dialogs);

    // tryConnect with the stored pair, without blocking: the connect runs on
    // a worker and its outcome is reported as tryConnect reports it. Ignored
    // while an attempt is running; an outcome that arrives after another
    // connect or a disconnect is dropped.
    void reconnect();
    bool isReconnecting() const;
    bool isPlus() const { return m_isPlus; }

    // Why `text` cannot be sent as the setting `key` (its limits), or an
    // empty text when it can: the scene asks this before it offers to send.
    Q_INVOKABLE QString settingProblem(const QString &key, const QString &text) const;
    const SettingRules &settingRules() const { return m_rules; }
    int settingRulesRevision() const { return m_settingRulesRevision; }
    // A firmware image is being written to the head.
    bool isUploading() const;
    // The head was told to start and has not been told to stop since (nor
    // has the connection been closed).
    bool isHeadStarted() const { return m_headStarted; }
    int transmitPower() const { return m_transmitPower; }
    // What the operator set in this run; a head that restarts is told it again.
    const OperatorSettings &operatorSettings() const { return m_operator; }

signals:
    void sig_disconnect();
    void sig_recvSonarPort(QString a_recvSonarPort);
    void sigCloseForbiddenMask();
    // Information for the scene's own message dialog (not a native box).
    void sigInfoDialog(QString inTitle, QString inText);
    void sig_cmdMsg(QString a_cmdMsg);
    void sigOK();
    // The start command went out: the sonar's data should follow.
    void sigStarted();
    void sigFailed();
    void sigSendCMDErrno();
    void sigSocket(KtForwardSDK::TYPE_SOCKET socket);
    // 0 calibration failed, 1 calibration succeeded, 2 pressure zeroed, 3 time-out,
    // 4 not sent.
    void sigCompassRes(int compassRes);
    void sigErrCirSet(float limitPeriod);
    void sigConfigInfo(int syncMode, int power, float period, float minDis, float maxDis,
        int sigMode, int tvg, int dataSource, int winFunc, float syncDelay, float speed, float tvgA,
        float tvgB, float tvgC, float horAngleReso, float disReso, int luminance, int startStatus,
        QString ip, int port, float phaseAngle, int phaseMode, int workMode, bool recFlag);
    void isUpdateAppChanged();
    // Firmware upload: bytes of the image frame written so far, and the end
    // (complete false: the head did not take the whole image).
    void sigUpdateProgress(qint64 inSent, qint64 inTotal);
    void sigUpdateFinished(bool inComplete);
    void headStartedChanged(bool started);
    void transmitPowerChanged();
    // A background reconnect succeeded: the head must be told everything again.
    void sigReconnected();
    void settingRulesChanged();

public slots:
    void setIsPlus(bool newIsPlus);
    // The largest range of the current work mode (0: not known).
    void setMaxRange(float metres);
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
    // Every command goes through here: while an image is being written the
    // socket belongs to the upload, and a command frame would corrupt it.
    template<typename... Args>
    KtForwardSDK::KfCMDRet send(KtForwardSDK::KfCMDInfo code, Args... args);
    void completeConnect(const QString &sonarIp, const QString &hostIp);
    void abortUpload();
    void uploadFinished(bool complete, qint64 sent, qint64 total);
    // The shared tail of a setting: close on SendFailed and report the
    // failure text (when there is one); handleResult also signals BadReply.
    void handleSendFailure(
        KtForwardSDK::KfCMDRet result, const QString &failureText, bool closeOnSendFailure = true);
    void handleResult(
        KtForwardSDK::KfCMDRet result, const QString &failureText, bool closeOnSendFailure = true);
    void report(const QString &text);
    // Checks `text` by the rule of `key`; a refused text is reported as the
    // failure with its reason, and nothing is sent.
    bool accepted(const QString &key, const QString &text, const QString &failureText);
    // The end of a setting: the success text only when the head acknowledged
    // it, the failure text for anything else (not sent, refused, no answer).
    void finish(KtForwardSDK::KfCMDRet result, const QString &failureText,
        const QString &successText, bool closeOnSendFailure = true);
    // Closes the command socket; the reply channel lets go of it first.
    void closeCommandConnection();
    void restartReplyChannel();
    void startDelayedOperation(KtForwardSDK::KfCMDInfo code, int timeoutMs);
    void pauseHeartbeat();
    void heartbeat();
    void setHeadStarted(bool started);
    void setTransmitPower(int power);
    void forgetHeadState();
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
    bool m_headStarted = false;
    int m_transmitPower = 0;
    OperatorSettings m_operator;
    QTimer *m_operationTimer;
    QTimer *m_rangeTimer;
    QTimer *m_versionTimer;
    QTimer *m_heartbeatTimer;
    QTimer *m_pauseTimer;
    deviceSettingStatus m_status {};
    float m_pendingRange = 0.0f;
    SettingRules m_rules;
    int m_settingRulesRevision = 0;
    std::unique_ptr<DeviceDialogs> m_dialogs;
    std::unique_ptr<FirmwareUpload> m_upload;
    KtForwardSDK::KfCMDInfo m_uploadCode = KtForwardSDK::AppUpgrade;
    std::unique_ptr<BackgroundConnect> m_reconnect;
    // Raised by every connect and disconnect: a background attempt that
    // started before it is out of date.
    quint64 m_connectGeneration = 0;
};
