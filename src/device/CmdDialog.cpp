/*
 * Runs the command connection to a sonar head: it connects, sends settings, watches for a lost
 * link and uploads firmware images. A typical setting slot checks the typed text, remembers the
 * operator's choice, skips the send if the last frame already shows the value, and otherwise sends
 * it and reports the result. Commands, the reply channel and the image upload share one socket, so
 * the code keeps them apart: send refuses during an upload, and the heartbeat waits while an
 * answer is expected. A generation counter drops background connects that a later connect or
 * disconnect has overtaken.
 */
#include "CmdDialog.h"

#include "AddressText.h"
#include "BackgroundConnect.h"
#include "CommandSocket.h"
#include "DeviceDialogs.h"
#include "FirmwareUpload.h"
#include "SettingNames.h"
#include "TcpReceiver.h"
#include "sdk/KtForwardCMD.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstring>

using namespace KtForwardSDK;

namespace {

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The threshold is typed as a decimal but travels as one byte: whole units,
// held inside the byte's range.
uint8_t thresholdByte(float value)
{
    // Written as a negated comparison so that NaN also ends up as 0; converting NaN to an integer
    // is undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    // The fraction is cut off, not rounded: 12.7 becomes 12.
    return uint8_t(value);
}

// A result is five bytes: the command code, a zero and three characters. The caller must supply at
// least five readable bytes; no terminating null is needed.
bool isResult(const uint8_t *b, uint8_t code, const char *tail)
{
    return b[0] == code && b[1] == 0 && std::memcmp(b + 2, tail, 3) == 0;
}

} // namespace

// m_cmd starts as an unconnected object and is later replaced only by another non-null one, so the
// methods use it without a null test.
CmdDialog::CmdDialog(QObject *parent)
    : QObject(parent)
    , m_cmd(std::make_unique<KtForwardCMD>("127.0.0.1", kCommandPort))
    , m_tcpReceiver(std::make_unique<TcpReceiver>(QStringLiteral("127.0.0.1"), kCommandPort))
    , m_operationTimer(new QTimer(this))
    , m_rangeTimer(new QTimer(this))
    , m_versionTimer(new QTimer(this))
    , m_heartbeatTimer(new QTimer(this))
    , m_pauseTimer(new QTimer(this))
    , m_dialogs(std::make_unique<WidgetDeviceDialogs>())
    , m_upload(std::make_unique<FirmwareUpload>())
    , m_reconnect(std::make_unique<BackgroundConnect>())
{
    // Registered by name so that the type can travel through a queued signal connection.
    qRegisterMetaType<deviceSettingStatus>("deviceSettingStatus");

    // The version and pause timers fire once. The operation and range timers keep repeating, so
    // their handlers, timeOut and timeOut1, have to stop them.
    m_versionTimer->setInterval(kVersionTimeoutMs);
    m_versionTimer->setSingleShot(true);
    m_heartbeatTimer->setInterval(kHeartbeatMs);
    m_pauseTimer->setInterval(kHeartbeatMs);
    m_pauseTimer->setSingleShot(true);

    connect(m_versionTimer, &QTimer::timeout, this, &CmdDialog::versionTimeout);
    connect(m_heartbeatTimer, &QTimer::timeout, this, &CmdDialog::heartbeat);
    connect(m_pauseTimer, &QTimer::timeout, this, &CmdDialog::resumeHeartbeat);
    connect(m_tcpReceiver.get(), &TcpReceiver::sigVersionInfo, this, &CmdDialog::versionAnswer);
    connect(m_tcpReceiver.get(), &TcpReceiver::sigTcpRec, this, &CmdDialog::setCompass);
    connect(m_tcpReceiver.get(), &TcpReceiver::sigStructInfo, this, &CmdDialog::rcvHeadInfo);
    connect(this, &CmdDialog::sigSocket, m_tcpReceiver.get(), &TcpReceiver::setSocket);
    connect(m_operationTimer, &QTimer::timeout, this, &CmdDialog::timeOut);
    connect(m_rangeTimer, &QTimer::timeout, this, &CmdDialog::timeOut1);
    connect(m_upload.get(), &FirmwareUpload::progress, this, &CmdDialog::sigUpdateProgress);
    connect(m_upload.get(), &FirmwareUpload::finished, this, &CmdDialog::uploadFinished);
}

CmdDialog::~CmdDialog()
{
    // Comes first because send refuses every command while an upload is running, and the stop
    // commands below would not go out.
    abortUpload();
    // The sonar must not keep pinging at full power for a station that has gone.
    send(Start, uint8_t(0));
    send(TxPower, uint8_t(0));
    disconnected();
}

void CmdDialog::setDialogs(std::unique_ptr<DeviceDialogs> dialogs)
{
    // A null argument keeps the dialogs in place, so m_dialogs can be used without a test.
    if (dialogs)
        m_dialogs = std::move(dialogs);
}

void CmdDialog::setIsUpdateApp(bool value)
{
    if (m_isUpdateApp == value)
        return;
    m_isUpdateApp = value;
    emit isUpdateAppChanged();
}

void CmdDialog::report(const QString &text)
{
    emit sig_cmdMsg(text);
}

// Answers NoSocket while an upload runs, which keeps command bytes from landing in the middle of
// the image on the same socket. Callers treat that as a failure but leave the connection open,
// since only SendFailed closes it.
template<typename... Args> KfCMDRet CmdDialog::send(KfCMDInfo code, Args... args)
{
    if (m_upload->isRunning()) {
        qDebug().noquote() << "固件发送中，指令未发出：" << int(code);
        return NoSocket;
    }
    return m_cmd->sendCMD(code, args...);
}

bool CmdDialog::isUploading() const
{
    return m_upload->isRunning();
}

bool CmdDialog::isReconnecting() const
{
    return m_reconnect->isRunning();
}

void CmdDialog::closeCommandConnection()
{
    // The upload writes to the socket closed below, so it has to end first. m_connected, the
    // heartbeat timer and the shown head state are not changed here; disconnected deals with
    // those.
    abortUpload();
    // The reply channel must not read a descriptor number that the system
    // may hand out again once it is closed.
    m_tcpReceiver->stop();
    m_tcpReceiver->setSocket(kInvalidSocket);
    m_cmd->disconnectDevice();
}

QString CmdDialog::settingProblem(const QString &key, const QString &text) const
{
    return m_rules.check(key, text).reason;
}

void CmdDialog::setMaxRange(float metres)
{
    // The limit is read back after setting it, so the revision and the signal follow the value the
    // rules really hold, not the one passed in.
    const double before = m_rules.maxRange();
    m_rules.setMaxRange(double(metres));
    if (m_rules.maxRange() != before) {
        ++m_settingRulesRevision;
        emit settingRulesChanged();
    }
}

// Gate for typed settings. On a refusal it reports the failure text together with the rule's
// reason; the caller then returns before remembering or sending anything.
bool CmdDialog::accepted(const QString &key, const QString &text, const QString &failureText)
{
    const SettingRules::Check check = m_rules.check(key, text);
    if (check.ok())
        return true;
    qDebug().noquote() << "设置值无效，未发送：" << key << text;
    report(tr("%1：%2").arg(failureText, check.reason));
    return false;
}

// Ends a setting with one message. Ok gives the success text and any other result the failure
// text; SendFailed may also close the connection, and BadReply also emits sigFailed. An empty text
// means silence.
void CmdDialog::finish(KfCMDRet result, const QString &failureText, const QString &successText,
    bool closeOnSendFailure)
{
    // The text passed on is empty because the failure is reported just below; passing it here
    // would show it twice.
    handleSendFailure(result, QString(), closeOnSendFailure);
    const QString &text = result == Ok ? successText : failureText;
    if (!text.isEmpty())
        report(text);
    if (result == BadReply)
        emit sigFailed();
}

void CmdDialog::handleSendFailure(
    KfCMDRet result, const QString &failureText, bool closeOnSendFailure)
{
    // Only a failed send casts doubt on the socket. NoSocket, BadReply and the other results leave
    // the connection as it is.
    if (result != SendFailed)
        return;
    if (closeOnSendFailure)
        closeCommandConnection();
    if (!failureText.isEmpty())
        report(failureText);
}

// For callers that word their own messages: unlike finish, it says nothing on success, and it
// shows the failure text for SendFailed alone.
void CmdDialog::handleResult(KfCMDRet result, const QString &failureText, bool closeOnSendFailure)
{
    handleSendFailure(result, failureText, closeOnSendFailure);
    if (result == BadReply)
        emit sigFailed();
}

void CmdDialog::restartReplyChannel()
{
    m_tcpReceiver->stop();
    m_tcpReceiver->start();
}

void CmdDialog::setIsPlus(bool newIsPlus)
{
    m_isPlus = newIsPlus;
}

// Connects on the calling thread and blocks until connectDevice returns. Raising the generation
// first makes a background attempt still under way discard its result instead of replacing this
// connection.
bool CmdDialog::tryConnect(QString inSonarIp, QString inHostIp)
{
    ++m_connectGeneration;
    closeCommandConnection();
    m_cmd = std::make_unique<KtForwardCMD>(inSonarIp.toStdString(), kCommandPort);
    if (m_cmd->connectDevice(inHostIp.toStdString()) != Ok) {
        emit sigFailed();
        report(tr("连接失败：") + inSonarIp);
        return false;
    }
    completeConnect(inSonarIp, inHostIp);
    return true;
}

void CmdDialog::reconnect()
{
    if (m_reconnect->isRunning())
        return;
    // As tryConnect: the old connection goes before the new one is tried.
    closeCommandConnection();
    const quint64 generation = ++m_connectGeneration;
    // Copies, so that the callback completes and reports the addresses that were really tried even
    // if the members change meanwhile.
    const QString sonarIp = m_sonarIp;
    const QString hostIp = m_hostIp;
    m_reconnect->start(sonarIp, kCommandPort, hostIp,
        [this, generation, sonarIp, hostIp](BackgroundConnect::Connection cmd) {
            // Example: this attempt took generation 5 and tryConnect then raised it to 6. 5
            // differs from 6, so the late connection is dropped with its unique_ptr and the newer
            // state stands.
            if (generation != m_connectGeneration)
                return; // connected or disconnected meanwhile
            if (!cmd) {
                emit sigFailed();
                report(tr("连接失败：") + sonarIp);
                return;
            }
            // Runs in this object's thread, not on the worker, so m_cmd can be swapped without a
            // lock.
            m_cmd = std::move(cmd);
            completeConnect(sonarIp, hostIp);
            emit sigReconnected();
        });
}

// Shared end of tryConnect and reconnect. The addresses are stored only after a successful
// connect, so reconnect goes back to the last pair that worked.
void CmdDialog::completeConnect(const QString &sonarIp, const QString &hostIp)
{
    connected();
    m_sonarIp = sonarIp;
    m_hostIp = hostIp;
    const auto peer = CommandSocket::peerEndpoint(m_cmd->getCMDSocket());
    const auto local = CommandSocket::localEndpoint(m_cmd->getCMDSocket());
    qDebug().noquote() << "声纳ip ：" << peer.address;
    qDebug().noquote() << "声纳tcp 端口：" << peer.port;
    qDebug().noquote() << "本机ip: " << local.address;
    qDebug().noquote() << "本机tcp 端口：" << local.port;
    report(tr("连接成功：") + sonarIp);
}

// Connects without choosing a local address. m_sonarIp and m_hostIp stay as they were, because
// only completeConnect sets them.
void CmdDialog::connectDirect(QString ip)
{
    ++m_connectGeneration;
    closeCommandConnection();
    m_cmd = std::make_unique<KtForwardCMD>(ip.toStdString(), kCommandPort);
    if (m_cmd->connectDevice() != Ok) {
        emit sigFailed();
        return;
    }
    connected();
}

void CmdDialog::connected()
{
    // A head just connected (perhaps one that restarted) has sent no frame
    // yet: the last frame's values belong to what it was before, and must
    // not hold back the settings that bring it to the operator's state.
    m_curInfo = packageInfo {};
    // Shows the head as stopped with power 0 until a command is acknowledged on the new
    // connection.
    forgetHeadState();
    // closeCommandConnection left the reply channel with kInvalidSocket; this hands it the new
    // descriptor, so m_cmd must already be connected.
    emit sigSocket(m_cmd->getCMDSocket());
    m_connected = true;
    m_heartbeatTimer->start();
}

// The order matters: the upload ends first so that the stop commands are not refused, they go out
// while the socket is still open, and only then is it closed. The raised generation keeps a
// pending reconnect from bringing the link back.
void CmdDialog::disconnected()
{
    ++m_connectGeneration;
    abortUpload();
    // The reply channel reads the same socket and could take the acknowledgements of the two
    // commands below.
    m_tcpReceiver->stop();
    send(TxPower, uint8_t(0));
    send(Start, uint8_t(0));
    closeCommandConnection();
    m_connected = false;
    forgetHeadState();
    m_heartbeatTimer->stop();
    report(tr("断开连接"));
}

bool CmdDialog::connectOrNot()
{
    return m_connected;
}

// Timer slot while connected. A beat that falls into a version query, a delayed operation or an
// upload is skipped, not postponed; the next tick tries again.
void CmdDialog::heartbeat()
{
    // The reply channel reads the socket while an answer is awaited; a
    // heartbeat now would lose its acknowledgement to it.
    if (m_versionTimer->isActive() || m_operationTimer->isActive() || m_upload->isRunning())
        return;
    // Every level notices a head that closed the connection, without a
    // word on the wire; only the developer level sends no heartbeat.
    bool lost = CommandSocket::peerClosed(m_cmd->getCMDSocket());
    if (lost)
        qDebug().noquote() << "声纳已关闭tcp 连接";
    else if (!m_isPlus)
        lost = send(Heartbeat) != Ok;
    // Any heartbeat result other than Ok counts as a loss, a bad reply included. The loss is only
    // announced: the connection, m_connected and this timer are not touched here.
    if (lost) {
        // A head that is gone neither pings nor transmits, whatever it was told.
        forgetHeadState();
        emit sig_disconnect();
        qDebug().noquote() << "心跳检测错误，尝试建立tcp 连接";
    }
}

void CmdDialog::setHeadStarted(bool started)
{
    if (m_headStarted == started)
        return;
    m_headStarted = started;
    emit headStartedChanged(started);
}

void CmdDialog::setTransmitPower(int power)
{
    if (m_transmitPower == power)
        return;
    m_transmitPower = power;
    emit transmitPowerChanged();
}

// Both setters signal only real changes, so a second call, as when a lost link is followed by
// disconnected, stays silent.
void CmdDialog::forgetHeadState()
{
    setHeadStarted(false);
    setTransmitPower(0);
}

// Holds heartbeats back after a change. The pause lasts one interval T, and the restarted timer
// then needs another T, so the next beat comes about 2T after the last pause. A repeated call
// starts the pause again.
void CmdDialog::pauseHeartbeat()
{
    m_heartbeatTimer->stop();
    m_pauseTimer->start();
}

void CmdDialog::resumeHeartbeat()
{
    // disconnected does not stop the pause timer, so a pause may run out after the link has gone;
    // without this test the heartbeat would restart.
    if (m_connected)
        m_heartbeatTimer->start();
}

// Stores the values of the latest frame. The setting slots compare against them to avoid sending
// what the head already has.
void CmdDialog::getCurInfo(packageInfo curframeInfo)
{
    m_curInfo = curframeInfo;
}

// Keeps the status and passes it on as separate values, with the address bytes joined as dotted
// text, ip[0] first.
void CmdDialog::rcvHeadInfo(deviceSettingStatus status)
{
    m_status = status;
    const QString ip = QStringLiteral("%1.%2.%3.%4")
                           .arg(status.ip[0])
                           .arg(status.ip[1])
                           .arg(status.ip[2])
                           .arg(status.ip[3]);
    emit sigConfigInfo(status.syncMode, status.power, status.period, status.minDis, status.maxDis,
        status.sigMode, status.tvg, status.dataSource, status.winFunc, float(status.syncMode),
        status.speed, status.tvgA, status.tvgB, status.tvgC, status.horAngleReso, status.disReso,
        status.luminance, status.startStatus, ip, status.port, status.phaseAngle, status.phaseMode,
        status.workMode, true);
}

// Sends the query and returns at once; the outcome arrives in versionAnswer or versionTimeout.
// Each early return also emits sigCloseForbiddenMask, so the mask is released however the query
// ends.
void CmdDialog::getVersionInfo()
{
    const TYPE_SOCKET socket = m_cmd->getCMDSocket();
    if (m_upload->isRunning()) {
        emit sigInfoDialog(tr("版本信息"), tr("查询版本失败，请重试"));
        emit sigCloseForbiddenMask();
        return;
    }
    if (socket == kInvalidSocket) {
        emit sigInfoDialog(tr("版本信息"), tr("连接已断开"));
        disconnected();
        emit sigCloseForbiddenMask();
        return;
    }
    // The frame is the header alone: three magic bytes and the command code. It goes out raw
    // because the reply channel, not sendCMD, picks up the answer.
    const uint8_t query[kFrameHeaderSize]
        = { kFrameMagic[0], kFrameMagic[1], kFrameMagic[2], VersionQuery };
    // Zero bytes sent counts as a failure as well as a negative result.
    if (CommandSocket::sendRaw(socket, query, sizeof query) < 1) {
        emit sigInfoDialog(tr("版本信息"), tr("查询版本失败，请重试"));
        emit sigCloseForbiddenMask();
        return;
    }
    restartReplyChannel();
    // While this timer is active the heartbeat stays quiet, which leaves the incoming bytes to the
    // reply channel.
    m_versionTimer->start();
}

void CmdDialog::versionAnswer(const QString &version)
{
    // Reader and timer stop before the signals go out, so the time-out cannot follow an answer
    // already shown.
    m_tcpReceiver->stop();
    m_versionTimer->stop();
    emit sigCloseForbiddenMask();
    emit sigInfoDialog(tr("版本信息"), version);
}

void CmdDialog::versionTimeout()
{
    m_tcpReceiver->stop();
    emit sigCloseForbiddenMask();
    emit sigInfoDialog(tr("版本信息"), tr("查询版本号超时，请重试"));
}

// Starts an operation whose result comes later on the reply channel. The command is sent first;
// then the timer limits the wait and the reader is started. The result reaches the panel through
// setCompass or timeOut as sigCompassRes.
void CmdDialog::startDelayedOperation(KfCMDInfo code, int timeoutMs)
{
    const KfCMDRet result = send(code);
    // Nothing reached the head, so no result will come: waiting out the
    // time-out would only hide the failure and hold the heartbeat back.
    if (result == NoSocket || result == SendFailed || result == CodeRejected) {
        if (result == SendFailed)
            closeCommandConnection();
        qDebug().noquote() << "指令未发出：" << int(code) << int(result);
        // Uses the same signal as a real result, so the waiting side is released at once.
        emit sigCompassRes(kOperationNotSent);
        return;
    }
    m_operationTimer->start(timeoutMs);
    restartReplyChannel();
    // A bad acknowledgement does not end the wait: the command has been sent, and its result may
    // still arrive.
    if (result == BadReply)
        emit sigFailed();
}

void CmdDialog::compassSetting()
{
    startDelayedOperation(CompassCalibration, kCompassTimeoutMs);
}

void CmdDialog::pressZeroSetting()
{
    startDelayedOperation(PressureZero, kPressureTimeoutMs);
}

// Turns a reply into the number carried by sigCompassRes: 2 for a finished pressure zeroing, 1 for
// a finished compass calibration and 0 for a calibration error. For example, the calibration code
// followed by 0, 'O', 'K' and a line feed gives 1. timeOut uses 3.
void CmdDialog::setCompass(char *reply)
{
    if (!reply)
        return;
    const auto *b = reinterpret_cast<const uint8_t *>(reply);
    int result;
    if (isResult(b, PressureZero, "OK\n"))
        result = 2;
    else if (isResult(b, CompassCalibration, "OK\n"))
        result = 1;
    else if (isResult(b, CompassCalibration, "ERR"))
        result = 0;
    else
        return; // not a result: keep waiting for one or for the time-out
    emit sigCompassRes(result);
    m_operationTimer->stop();
    m_tcpReceiver->stop();
}

void CmdDialog::timeOut()
{
    emit sigCompassRes(3);
    m_tcpReceiver->stop();
    // The timer repeats, so without this stop the time-out would be reported again and again.
    m_operationTimer->stop();
}

bool CmdDialog::updateApp()
{
    return uploadImage(AppUpgrade, QStringLiteral("sonarInfo file(*.vt)"));
}

void CmdDialog::updateRcv()
{
    uploadImage(ReceiverUpgrade, QStringLiteral("sonarInfo file(*.bin)"));
}

// Reads the chosen file into one frame and hands it to the upload worker. True means that the
// sending has started, not that the image has arrived; uploadFinished tells the end. Cancelling
// the file dialog returns false without a message.
bool CmdDialog::uploadImage(KfCMDInfo code, const QString &filter)
{
    const QString path
        = m_dialogs->openFileName(QStringLiteral("Choose File"), QStringLiteral("."), filter);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_dialogs->warning(QStringLiteral("warning!"), QStringLiteral("open file error!"));
        return false;
    }
    const qint64 size = file.size();
    // An empty file is refused here, and so is one over the limit, before memory for the frame is
    // reserved.
    if (size < 1 || size > kMaxImageFileSize) {
        m_dialogs->warning(QStringLiteral("warning!"), QStringLiteral("file is error!"));
        return false;
    }
    // The length counts the header as well as the file. It is written below with the lowest byte
    // first: a total of 70000 is 0x00011170 and becomes 70 11 01 00.
    const qint64 total = size + qint64(kImageFrameHeaderSize);
    QByteArray frame(total, Qt::Uninitialized);
    auto *bytes = reinterpret_cast<uint8_t *>(frame.data());
    std::copy(kFrameMagic.begin(), kFrameMagic.end(), bytes);
    bytes[3] = uint8_t(code);
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = uint8_t(uint32_t(total) >> (8 * i));
    // A file that shrank or failed after its size was taken gives a short read; its frame must not
    // go out with a wrong length.
    if (file.read(frame.data() + kImageFrameHeaderSize, size) != size) {
        m_dialogs->warning(QStringLiteral("warning!"), QStringLiteral("file is error!"));
        return false;
    }

    // Stops the head before an application image is sent. This has to precede the upload, since
    // send refuses commands once it runs. It also records the operator's choice as stopped.
    if (code == AppUpgrade)
        startSetting(0);

    // The image goes out on a worker; its progress and end are reported
    // through sigUpdateProgress and sigUpdateFinished.
    const TYPE_SOCKET socket = m_cmd->getCMDSocket();
    if (m_upload->isRunning() || !m_upload->start(socket, frame)) {
        qWarning().noquote() << "固件发送失败，已发送：" << -1 << "/" << total;
        m_dialogs->warning(QStringLiteral("warning!"), tr("连接已断开"));
        return false;
    }
    // abortUpload and uploadFinished use this code to decide whether isUpdateApp has to be
    // cleared.
    m_uploadCode = code;
    qDebug().noquote() << "固件发送开始：" << total;
    if (code == AppUpgrade) {
        m_isUpdateApp = true; // the scene clears it through the property when its progress ends
        return true;
    }
    qDebug().noquote() << "接收机升级程\n";
    return true;
}

// Cancels a running upload and announces it as failed. Without one it does nothing, so the closing
// paths, which may call it more than once, report a single end.
void CmdDialog::abortUpload()
{
    if (!m_upload->isRunning())
        return;
    m_upload->cancel();
    qWarning().noquote() << "固件发送中止";
    if (m_uploadCode == AppUpgrade)
        setIsUpdateApp(false);
    emit sigUpdateFinished(false);
}

// On success isUpdateApp stays set, for the scene to clear when its progress ends. On failure it
// is cleared here, for an application image only.
void CmdDialog::uploadFinished(bool complete, qint64 sent, qint64 total)
{
    if (complete) {
        qDebug().noquote() << "固件发送完成：" << total;
        emit sigUpdateFinished(true);
        return;
    }
    // A head that never got the whole image must not be shown as upgrading.
    qWarning().noquote() << "固件发送失败，已发送：" << sent << "/" << total;
    if (m_uploadCode == AppUpgrade)
        setIsUpdateApp(false);
    emit sigUpdateFinished(false);
    m_dialogs->warning(QStringLiteral("warning!"), tr("连接已断开"));
}

// 0 stops and 1 starts. Another value is still sent, but is neither remembered as the operator's
// state nor reported.
void CmdDialog::startSetting(int value)
{
    if (value == 0 || value == 1)
        m_operator.setStarted(value == 1);
    // The acknowledgement decides what is shown: a start counts as running only after Ok, while a
    // stop shows the head as stopped whatever the result.
    const KfCMDRet result = send(Start, uint8_t(value));
    handleResult(result, QString());
    // A stop that did not arrive leaves nothing to wait for either.
    if (value == 0)
        setHeadStarted(false);
    else if (result == Ok)
        setHeadStarted(true);
    if (value == 0)
        report(tr("停止启动"));
    else if (value == 1)
        report(tr("启动"));
    qDebug().noquote() << "启动：" << value;
    if (value == 1)
        emit sigStarted();
}

void CmdDialog::syncSetting(int value)
{
    // The key is the slot's own name and the list holds its arguments as text; the other slots
    // that call remember do the same.
    m_operator.remember(QStringLiteral("syncSetting"), { QString::number(value) });
    finish(send(SyncMode, uint8_t(value)), tr("设置同步模式失败"),
        tr("设置同步模式：") + SettingNames::syncMode(value));
    qDebug().noquote() << "同步模式：" << value;
}

void CmdDialog::periodSetting(QString text)
{
    qDebug().noquote() << "工作周期：" << text;
    if (!accepted(QStringLiteral("cycle"), text, tr("设置工作周期失败")))
        return;
    // Remembered before the tests below, so the choice is kept even when nothing is sent now.
    m_operator.remember(QStringLiteral("periodSetting"), { text });
    const float cycle = text.toFloat();
    const float current = m_curInfo.workCycle;
    const float range = m_curInfo.maxDist;
    // Without a range from a frame the limit cannot be worked out, so nothing is sent before the
    // first one.
    if (std::fabs(cycle - current) <= 0.0001f || range <= 0.0f)
        return;
    // A cycle shorter than the echo's round trip over the range cannot work.
    if (cycle > range / 750.0f || cycle < 0.0001f) {
        // With a range of 75 the limit is 75 / 750 = 0.1: a cycle of 0.2 is sent and 0.05 is
        // refused. Values under 0.0001 pass too, because 0 selects the automatic cycle.
        finish(send(Period, cycle), tr("设置工作周期失败"), tr("设置工作周期：") + text);
        return;
    }
    // Hands the current cycle back along with the refusal.
    emit sigErrCirSet(current);
    report(tr("工作周期设置有误，请重新设置"));
}

// Sends a new range at once if the current cycle is long enough for it; otherwise it switches the
// cycle to automatic and leaves the range to timeOut1.
void CmdDialog::maxSetting(QString text)
{
    qDebug().noquote() << "最大距离：" << text;
    if (!accepted(QStringLiteral("range"), text, tr("设置作用距离失败")))
        return;
    m_operator.remember(QStringLiteral("maxSetting"), { text });
    const float range = text.toFloat();
    // Stored before any return, so a timer still running from an earlier call sends the newest
    // range, not the one it was started for.
    m_pendingRange = range;
    if (std::fabs(range - m_curInfo.maxDist) <= 0.01f)
        return;
    // With a cycle of 0.1 the limit is 0.1 * 750 = 75: a range of 60 goes out directly, 100 takes
    // the delayed way. Before the first frame the cycle is 0, so every range that gets here is
    // delayed.
    if (range < m_curInfo.workCycle * 750.0f) {
        finish(send(Range, range), tr("设置作用距离失败"), tr("设置作用距离：") + text);
        return;
    }
    // The current cycle is too short for the new range: switch to the
    // automatic cycle first and send the range once the head has taken it.
    handleResult(send(Period, 0.0f), tr("设置周期失败") + QStringLiteral("0"));
    // Calling again restarts the delay, so several quick changes end in one delayed send.
    m_rangeTimer->start(kRangeDelayMs);
}

void CmdDialog::timeOut1()
{
    // Six significant digits hide the noise of float: 0.1f is shown as 0.1.
    const QString pending = QString::number(double(m_pendingRange), 'g', 6);
    finish(send(Range, m_pendingRange), tr("设置作用距离失败") + pending,
        tr("设置作用距离：") + pending);
    // A repeating timer: without the stop the range would be sent again after each delay.
    m_rangeTimer->stop();
}

void CmdDialog::txSetting(QString text)
{
    if (!accepted(QStringLiteral("power"), text, tr("设置发射功率失败")))
        return;
    const int power = text.toInt();
    // Records what the operator wants, whether or not the head accepts it; m_transmitPower holds
    // what the head has acknowledged.
    m_operator.setTransmitPower(power);
    // Example: the head is at 40. An unacknowledged 60 leaves 40 on display, while an
    // unacknowledged 0 shows 0.
    const KfCMDRet result = send(TxPower, uint8_t(power));
    // Only an acknowledged power is the head's; a stop is taken as off in any case.
    if (result == Ok || power == 0)
        setTransmitPower(result == Ok ? power : 0);
    finish(result, tr("设置发射功率失败"), tr("设置发射功率：") + text);
    qDebug().noquote() << "设置发射功率" << text;
}

void CmdDialog::passiveDetection(int choice)
{
    m_operator.remember(QStringLiteral("passiveDetection"), { QString::number(choice) });
    // The false keeps the connection open even if this send fails.
    handleResult(send(PassiveDetection, uint8_t(choice)), QString(), false);
    if (choice == 0)
        report(tr("停止被动检测"));
    else if (choice == 1)
        report(tr("被动检测"));
    qDebug().noquote() << "被动检测：" << choice;
}

void CmdDialog::sigModeSetting(int value)
{
    m_operator.remember(QStringLiteral("sigModeSetting"), { QString::number(value) });
    // Compared as a byte, the form in which the value is sent. Equal values need no command, and
    // no message is shown.
    if (uint8_t(value) == m_curInfo.sigModel)
        return;
    finish(send(SignalMode, uint8_t(value)), tr("设置信号模式失败"),
        tr("设置信号模式：") + SettingNames::signalMode(value));
    qDebug().noquote() << "信号模式：" << value;
}

void CmdDialog::ntvgSetting(QString text)
{
    m_operator.remember(QStringLiteral("ntvgSetting"), { text });
    const int value = text.toInt();
    if (uint8_t(value) == m_curInfo.TVGSet)
        return;
    // Puts off the next heartbeat after a TVG change; adtvgSetting does the same.
    pauseHeartbeat();
    finish(send(TvgPreset, uint8_t(value)), tr("设置tvg失败"),
        tr("设置tvg：") + SettingNames::tvgPreset(value));
    qDebug().noquote() << "TVG设置：" << text;
}

void CmdDialog::delaySetting(QString text)
{
    qDebug().noquote() << "同步延迟：" << text;
    if (!accepted(QStringLiteral("syncDelay"), text, tr("设置同步延迟失败")))
        return;
    m_operator.remember(QStringLiteral("delaySetting"), { text });
    // Not compared with the last frame, so the delay goes out on each call, even when unchanged.
    finish(send(SyncDelay, text.toFloat()), tr("设置同步延迟失败"), tr("设置同步延迟：") + text);
}

void CmdDialog::speedSetting(QString text)
{
    if (!accepted(QStringLiteral("soundSpeed"), text, tr("设置声速失败")))
        return;
    m_operator.remember(QStringLiteral("speedSetting"), { text });
    finish(send(SoundSpeed, text.toFloat()), tr("设置声速失败"), tr("设置声速：") + text);
    qDebug().noquote() << "声速设置：" << text;
}

void CmdDialog::dataSetting(int value)
{
    m_operator.remember(QStringLiteral("dataSetting"), { QString::number(value) });
    finish(send(DataSource, uint8_t(value)),
        tr("上传数据源失败：") + SettingNames::dataSource(value),
        tr("上传数据源：") + SettingNames::dataSource(value));
    qDebug().noquote() << "上传数据源：" << value;
}

void CmdDialog::winSetting(int value)
{
    m_operator.remember(QStringLiteral("winSetting"), { QString::number(value) });
    if (uint8_t(value) == m_curInfo.windowFunc)
        return;
    finish(send(WindowFunction, uint8_t(value)), tr("设置窗函数失败"),
        tr("设置窗函数：") + SettingNames::windowFunction(value));
    qDebug().noquote() << "窗函数：" << value;
}

void CmdDialog::adtvgSetting(QString textA, QString textB, QString textC)
{
    // All three texts must pass before any is remembered or sent, so a bad third value cannot
    // leave a half-applied set. The first refusal ends the check with its own message.
    for (const QString &text : { textA, textB, textC }) {
        if (!accepted(QStringLiteral("tvg"), text, tr("设置高级TVG失败")))
            return;
    }
    m_operator.remember(QStringLiteral("adtvgSetting"), { textA, textB, textC });
    const float a = textA.toFloat();
    const float b = textB.toFloat();
    const float c = textC.toFloat();
    // The three travel in one command: if only one differs by more than 0.01, all are sent.
    if (!(std::fabs(a - m_curInfo.TVGA) > 0.01f || std::fabs(b - m_curInfo.TVGB) > 0.01f
            || std::fabs(c - m_curInfo.TVGC) > 0.01f))
        return;
    pauseHeartbeat();
    finish(send(AdvancedTvg, a, b, c), tr("设置高级TVG失败"),
        tr("设置高级TVG：") + textA + QStringLiteral("  ") + textB + QStringLiteral("  ") + textC);
    qDebug().noquote() << "TVG高级：" << textA << textB << textC;
}

void CmdDialog::luminSetting(QString text)
{
    qDebug().noquote() << "亮度：" << text;
    if (!accepted(QStringLiteral("brightness"), text, tr("设置亮度失败")))
        return;
    m_operator.remember(QStringLiteral("luminSetting"), { text });
    const int value = text.toInt();
    // A brightness the last frame already shows is remembered above but not sent again.
    if (uint8_t(value) == m_curInfo.brightness)
        return;
    finish(send(Brightness, uint8_t(value)), tr("设置亮度失败"), tr("设置亮度：") + text);
}

void CmdDialog::dynImproveSetting(int value)
{
    m_operator.remember(QStringLiteral("dynImproveSetting"), { QString::number(value) });
    if (uint8_t(value) == m_curInfo.dynImprove)
        return;
    finish(send(DynamicImprove, uint8_t(value)), tr("设置动态改善失败"),
        tr("设置动态改善：") + boolText(value != 0));
    qDebug().noquote() << "动态改善：" << value;
}

void CmdDialog::distResSetting(QString text)
{
    if (!accepted(QStringLiteral("distReso"), text, tr("设置距离分辨率失败")))
        return;
    m_operator.remember(QStringLiteral("distResSetting"), { text });
    // The typed number is a thousandth of the unit sent: "25" becomes 0.025.
    const float metres = float(text.toFloat() * 0.001);
    // Differences up to 0.001 count as equal: with 0.025 in the last frame, "25.5" is not sent and
    // "30" is.
    if (std::fabs(metres - m_curInfo.distReso) <= 0.001f)
        return;
    finish(send(RangeResolution, metres), tr("设置距离分辨率失败"), tr("设置距离分辨率：") + text);
    qDebug().noquote() << "距离分辨率: " << text;
}

void CmdDialog::angleResSetting(QString text)
{
    qDebug().noquote() << "开角：" << text;
    if (!accepted(QStringLiteral("angle"), text, tr("设置角度分辨率失败")))
        return;
    m_operator.remember(QStringLiteral("angleResSetting"), { text });
    const float degrees = text.toFloat();
    if (std::fabs(degrees - m_curInfo.horAngleReso) <= 0.01f)
        return;
    // The empty success text makes finish silent when the angle is accepted; failures are still
    // reported.
    finish(send(AngleResolution, degrees), tr("设置角度分辨率失败"), QString());
}

void CmdDialog::gammaSetting(QString text)
{
    qDebug().noquote() << "伽马系数：" << text;
    if (!accepted(QStringLiteral("gamma"), text, tr("设置伽马系数失败")))
        return;
    m_operator.remember(QStringLiteral("gammaSetting"), { text });
    finish(send(Gamma, text.toFloat()), tr("设置伽马系数失败"), tr("设置伽马系数：") + text);
}

// Goes by the command it sends: a positive value is reported as static address on. The choice is
// not remembered in m_operator.
void CmdDialog::dhcpFlay(int value)
{
    qDebug().noquote() << "静态ip 使能：" << value;
    finish(send(StaticIpEnable, uint8_t(value)), tr("设置静态IP使能失败"),
        tr("设置静态IP使能：") + boolText(value > 0));
}

void CmdDialog::switchWorkMode(int value)
{
    qDebug().noquote() << "切换工作模式：" << value;
    m_operator.remember(QStringLiteral("switchWorkMode"), { QString::number(value) });
    if (uint8_t(value) == m_curInfo.workMode)
        return;
    finish(send(WorkMode, uint8_t(value)), tr("设置工作模式失败"),
        tr("设置工作模式：") + QString::number(value));
}

void CmdDialog::timeService()
{
    // Milliseconds since 1970 in UTC exceed 32 bits, hence the 64-bit type.
    const auto now = uint64_t(QDateTime::currentMSecsSinceEpoch());
    finish(send(TimeService, now), tr("UTC授时失败"), tr("UTC授时"));
    qDebug().noquote() << "授时";
}

void CmdDialog::faesaModeSetting(QString inarg)
{
    qDebug().noquote() << "发射模式：" << inarg;
    if (!accepted(QStringLiteral("transmitMode"), inarg, tr("设置发射模式模式失败")))
        return;
    m_operator.remember(QStringLiteral("faesaModeSetting"), { inarg });
    finish(send(TransmitMode, uint8_t(inarg.toUShort())), tr("设置发射模式模式失败"),
        tr("设置发射模式：") + inarg);
}

void CmdDialog::saveConfigInfo()
{
    finish(send(SaveConfig), tr("保存配置失败"), tr("保存配置成功"));
}

// Neither the operator's remembered settings nor the last frame's values are changed by a reset.
void CmdDialog::restoreFacSet()
{
    finish(send(FactoryReset), tr("恢复出厂失败"), tr("恢复出厂成功"));
}

void CmdDialog::setUdpSendFlag(int flag)
{
    // The list index is remembered, not the inverted byte sent below, because the index is this
    // slot's argument.
    m_operator.remember(QStringLiteral("setUdpSendFlag"), { QString::number(flag) });
    // The panel's list reads "true", "false": index 0 switches sending on.
    const uint8_t value = flag == 0 ? 1 : 0;
    finish(send(UdpUpload, value), tr("设置udp数据上传失败"),
        tr("设置udp数据上传：") + boolText(flag == 0));
    qDebug().noquote() << "udp数据上传：" << int(value);
}

void CmdDialog::ipAndPortSetting(QString ip, QString port)
{
    if (!accepted(QStringLiteral("receiveIp"), ip, tr("设置接收ip和端口失败"))
        || !accepted(QStringLiteral("receivePort"), port, tr("设置接收ip和端口失败")))
        return;
    std::array<uint8_t, 4> octets {};
    // The result is not examined because accepted has already passed the text.
    AddressText::parseIPv4(ip, octets);
    const auto portNumber = uint16_t(port.trimmed().toUInt());
    // Handled without finish, since success here means more than one message: the port is also
    // announced through sig_recvSonarPort, and that must happen after Ok only.
    const KfCMDRet result = send(SetRecvAddress, octets.data(), portNumber);
    if (result == SendFailed)
        closeCommandConnection();
    // Only an acknowledged address is the head's: after anything else the
    // data may go elsewhere, and the station must not wait for it unwarned.
    if (result != Ok) {
        report(tr("设置接收ip和端口失败"));
        if (result == BadReply)
            emit sigFailed();
        return;
    }
    report(tr("设置接收ip和端口成功"));
    emit sig_recvSonarPort(port);
    report(tr("接收ip：") + ip + tr(" 接收端口：") + port);
    qDebug().noquote() << "接收IP：" << ip << " 端口：" << port;
}

void CmdDialog::setDevDefaultIp(QString devIp)
{
    if (!accepted(QStringLiteral("sonarIp"), devIp, tr("设置默认ip失败")))
        return;
    std::array<uint8_t, 4> o {};
    AddressText::parseIPv4(devIp, o);
    const uint32_t number
        = (uint32_t(o[0]) << 24) | (uint32_t(o[1]) << 16) | (uint32_t(o[2]) << 8) | o[3];
    finish(send(DefaultIp, number), tr("设置默认ip失败"), tr("设置默认ip：") + devIp);
    qDebug().noquote() << "默认ip：" << devIp;
}

void CmdDialog::getParamInfo()
{
    // Zeroed first, so a query that fills nothing in logs zeros instead of leftover memory. The
    // log below reads up to index 32, so the block must hold at least 33 bytes.
    std::array<uint8_t, kParamBlockSize> block {};
    if (send(ParamQuery, static_cast<void *>(block.data())) == SendFailed)
        closeCommandConnection();
    qDebug().noquote().nospace() << int(block[31]) << "   " << int(block[32]);
}

void CmdDialog::realFcSetting(QString text)
{
    if (!accepted(QStringLiteral("frequency"), text, tr("设置频率失败")))
        return;
    m_operator.remember(QStringLiteral("realFcSetting"), { text });
    // Typed in thousands: "450" is sent as 450000. doaFcSetting scales the same way.
    finish(send(CentreFrequency, float(text.toFloat() * 1000.0)), tr("设置频率失败"),
        tr("设置频率：") + text);
    qDebug().noquote() << "频率设置：" << text;
}

void CmdDialog::doaFcSetting(QString doaFc)
{
    if (!accepted(QStringLiteral("doaFrequency"), doaFc, tr("设置被动检测频率失败")))
        return;
    m_operator.remember(QStringLiteral("doaFcSetting"), { doaFc });
    finish(send(PassiveFrequency, float(doaFc.toFloat() * 1000.0)), tr("设置被动检测频率失败"),
        tr("设置被动检测频率：") + doaFc);
    qDebug().noquote() << "被动检测频率：" << doaFc;
}

void CmdDialog::firNSetting(QString inFirN)
{
    if (!accepted(QStringLiteral("firN"), inFirN, tr("设置firN失败")))
        return;
    m_operator.remember(QStringLiteral("firNSetting"), { inFirN });
    // Sent as a 16-bit number, unlike the one-byte mode settings.
    finish(send(FirN, uint16_t(inFirN.trimmed().toUShort())), tr("设置firN失败"),
        tr("设置firN：") + inFirN);
    qDebug().noquote() << "firN设置：" << inFirN;
}

void CmdDialog::detectionThreshold(QString choice)
{
    if (!accepted(QStringLiteral("threshold"), choice, tr("设置检测阈值失败")))
        return;
    // The text is remembered as typed, with its fraction, although only the whole units from
    // thresholdByte are sent.
    m_operator.remember(QStringLiteral("detectionThreshold"), { choice });
    // Code 40 is a one-byte command: the head reads five bytes for it.
    handleResult(send(DetectionThreshold, thresholdByte(choice.toFloat())), QString());
    qDebug().noquote() << "检测阈值" << choice;
}

void CmdDialog::medianFilter(int choice)
{
    m_operator.remember(QStringLiteral("medianFilter"), { QString::number(choice) });
    // Sent on each call, with no comparison against the last frame.
    finish(send(MedianFilter, uint8_t(choice)), tr("设置中值滤波失败"),
        tr("中值滤波：") + QString::number(choice));
    qDebug().noquote() << "中值滤波：" << choice;
}

void CmdDialog::verAngle(QString text)
{
    if (!accepted(QStringLiteral("verticalAngle"), text, tr("设置垂直开角失败")))
        return;
    m_operator.remember(QStringLiteral("verAngle"), { text });
    // The angle goes out as typed, without scaling or a comparison with the last frame.
    finish(
        send(VerticalAngle, text.toFloat()), tr("设置垂直开角失败"), tr("设置垂直开角：") + text);
    qDebug().noquote() << "设置垂直开角：" << text;
}

void CmdDialog::trx25DDirectionAngle(QString text)
{
    // The tips name the setting as the panel does, not by its identifier.
    if (!accepted(QStringLiteral("direction25D"), text, tr("设置2.5D朝向失败")))
        return;
    // The key follows the slot's name, not the wording of the panel used in the messages.
    m_operator.remember(QStringLiteral("trx25DDirectionAngle"), { text });
    finish(send(DirectionAngle25D, text.toFloat()), tr("设置2.5D朝向失败"),
        tr("设置2.5D朝向：") + text);
    qDebug().noquote() << "trx25DDirectionAngle：" << text;
}
