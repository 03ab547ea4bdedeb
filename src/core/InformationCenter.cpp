/*
 * Holds the state the scene shows and announces its changes. A plain setter hands its value to
 * assign, which compares and stores it, and emits its signal only if something changed. Two bulk
 * calls feed these setters: f_updatePackageInfo with a frame's record, and f_updateDeviceInfo with
 * the device's answer. The latter also keeps the answer in m_deviceRecord, where the work mode
 * lookups read range and frequency, so it has to run before they can give that device's values.
 * The f_setConnectStatus and slots methods bypass assign and notify on every call.
 */
#include "InformationCenter.h"

#include "SonarStatusText.h"
#include "TextFormat.h"
#include "TimeFormat.h"
#include "VideoCodec.h"

#include <QAnyStringView>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QThread>
#include <QTimeZone>

#include <algorithm>
#include <cstring>

namespace {

namespace Record = KtForwardSDK::DeviceInfoRecord;

// Qt's fuzzy comparison for the floating-point properties, exact for the rest.
bool sameValue(float a, float b)
{
    // The tolerance is relative, about one part in 100000 for float: 150 and 150.001 count as
    // equal, 150 and 150.002 don't. Exactly 0 equals only 0, and a NaN equals nothing, so storing
    // a NaN always notifies.
    return qFuzzyCompare(a, b);
}
bool sameValue(double a, double b)
{
    // For double the relative tolerance is much finer, about one part in 10^12.
    return qFuzzyCompare(a, b);
}
// The float and double overloads win over this template for their own types. Integers, enums,
// strings and lists match it exactly and so are never converted to floating point for the
// comparison.
template<typename T>
bool sameValue(const T &a, const T &b)
{
    return a == b;
}

// A name field holds the text up to its first zero byte, or all of its bytes.
QUtf8StringView nameInField(const char *field, std::size_t size)
{
    // The search for the zero byte is bounded by size, so a field filled to its last byte isn't
    // read past its end. The result is a view into the field and is valid only as long as those
    // bytes are.
    return QUtf8StringView(field, qsizetype(qstrnlen(field, size)));
}

// Read once by each hub's constructor: setStartUserStatus has to be called before the hub is
// created, and a later call leaves an existing hub's m_userStatus as it is.
InformationCenter::UserStatus g_startUserStatus = InformationCenter::UserStatus::Lite;

// Compared as text with the capability word written as 32 binary digits, highest bit first, so the
// leading zeros are part of the match.
constexpr const char *kDemodulationWord = "00000000000001000000010000000011";

} // namespace

// Sets the values shown before any device or frame has reported. The 60 degrees is not below the 3
// degree border in setHorAngleReso, so it is stored unscaled. The members assigned directly raise
// no signal, and nothing outside can be connected yet to miss one.
InformationCenter::InformationCenter(QObject *parent)
    : QObject(parent)
{
    setHorAngleReso(60);
    setMaxDist(90);
    setMaxRange(150);
    setIsReadingFile(false);
    setIsSavingFile(false);
    m_connectStatus = ConnectStatus::None;
    m_userStatus = g_startUserStatus;
    m_colorTable = ColorTable::Orange;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// A filter on the application object sees the events of the other objects in its thread too.
// Testing the watched object limits the reaction to the application's own LanguageChange;
// otherwise each window receiving that event would trigger another signal. The event is passed on,
// not consumed.
bool InformationCenter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
        emit sonarStatusTextChanged();
    return QObject::eventFilter(watched, event);
}

void InformationCenter::setStartUserStatus(UserStatus status)
{
    g_startUserStatus = status;
}

InformationCenter::UserStatus InformationCenter::startUserStatus()
{
    return g_startUserStatus;
}

// Stores a changed value and tells the setter whether to emit. The member is updated before the
// signal goes out, so a handler that reads the property gets the new value, and a handler that
// writes the same value back ends here instead of looping. Both arguments must have the same type
// T: an int passed for a uint8_t member does not compile.
template<typename T>
bool InformationCenter::assign(T &member, const T &value)
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "InformationCenter",
               "hub property written outside the GUI thread; workers use postToHub()");
    // Within the fuzzy tolerance the old value stays, so small steps are measured against the last
    // stored value and are announced once they add up.
    if (sameValue(member, value))
        return false;
    member = value;
    return true;
}

void InformationCenter::setPackType(uint8_t value)
{
    if (assign(m_packType, value))
        emit packTypeChanged();
}

void InformationCenter::setDataWidth(uint8_t value)
{
    if (assign(m_dataWidth, value))
        emit dataWidthChanged();
}

void InformationCenter::setPackTime1(uint32_t value)
{
    if (assign(m_packTime1, value))
        emit packTime1Changed();
}

void InformationCenter::setPackTime2(uint16_t value)
{
    if (assign(m_packTime2, value))
        emit packTime2Changed();
}

void InformationCenter::setNumPerRow(uint16_t value)
{
    if (assign(m_numPerRow, value))
        emit numPerRowChanged();
}

void InformationCenter::setNumPerCol(uint16_t value)
{
    if (assign(m_numPerCol, value))
        emit numPerColChanged();
}

void InformationCenter::setRowNumPerPack(uint16_t value)
{
    if (assign(m_rowNumPerPack, value))
        emit rowNumPerPackChanged();
}

void InformationCenter::setRowSerialNum(uint16_t value)
{
    if (assign(m_rowSerialNum, value))
        emit rowSerialNumChanged();
}

void InformationCenter::setPackSerialNum(uint16_t value)
{
    if (assign(m_packSerialNum, value))
        emit packSerialNumChanged();
}

void InformationCenter::setPackNumPerFrame(uint16_t value)
{
    if (assign(m_packNumPerFrame, value))
        emit packNumPerFrameChanged();
}

// Separate from the number held by setStatusFrame: a change here does not raise
// statusFrameChanged.
void InformationCenter::setFrameSerialNum(uint32_t value)
{
    if (assign(m_frameSerialNum, value))
        emit frameSerialNumChanged();
}

void InformationCenter::setDeviceName(const QString &value)
{
    if (assign(m_deviceName, value))
        emit deviceNameChanged();
}

// Stores the mode number only. The range and frequency belonging to a mode are applied by
// f_updateMaxRange and fUpdateFrequency.
void InformationCenter::setWorkMode(uint8_t value)
{
    if (assign(m_workMode, value))
        emit workModeChanged();
}

void InformationCenter::setAcousticVelocity(float value)
{
    if (assign(m_acousticVelocity, value))
        emit acousticVelocityChanged();
}

void InformationCenter::setDataHeight(uint32_t value)
{
    if (assign(m_dataHeight, value))
        emit dataHeightChanged();
}

// The distance a frame's record reports. The limit from the work mode table is kept apart, in
// m_maxRange.
void InformationCenter::setMaxDist(float value)
{
    if (assign(m_maxDist, value))
        emit maxDistChanged();
}

void InformationCenter::setDistReso(float value)
{
    if (assign(m_distReso, value))
        emit distResoChanged();
}

void InformationCenter::setVerAngleReso(float value)
{
    if (assign(m_verAngleReso, value))
        emit verAngleResoChanged();
}

void InformationCenter::setLongitude(float value)
{
    if (assign(m_longitude, value))
        emit longitudeChanged();
}

void InformationCenter::setLatitude(float value)
{
    if (assign(m_latitude, value))
        emit latitudeChanged();
}

void InformationCenter::setAltitude(float value)
{
    if (assign(m_altitude, value))
        emit altitudeChanged();
}

void InformationCenter::setStatus(float value)
{
    if (assign(m_status, value))
        emit statusChanged();
}

void InformationCenter::setYaw(float value)
{
    if (assign(m_yaw, value))
        emit yawChanged();
}

void InformationCenter::setPitch(float value)
{
    if (assign(m_pitch, value))
        emit pitchChanged();
}

void InformationCenter::setRoll(float value)
{
    if (assign(m_roll, value))
        emit rollChanged();
}

void InformationCenter::setSpeed(float value)
{
    if (assign(m_speed, value))
        emit speedChanged();
}

void InformationCenter::setDirection(float value)
{
    if (assign(m_direction, value))
        emit directionChanged();
}

void InformationCenter::setSyncModel(uint8_t value)
{
    if (assign(m_syncModel, value))
        emit syncModelChanged();
}

void InformationCenter::setWorkCycle(float value)
{
    if (assign(m_workCycle, value))
        emit workCycleChanged();
}

void InformationCenter::setPower(uint8_t value)
{
    if (assign(m_power, value))
        emit powerChanged();
}

void InformationCenter::setSigModel(uint8_t value)
{
    if (assign(m_sigModel, value))
        emit sigModelChanged();
}

void InformationCenter::setTVGSet(uint8_t value)
{
    if (assign(m_TVGSet, value))
        emit TVGSetChanged();
}

void InformationCenter::setSyncDelay(uint32_t value)
{
    if (assign(m_syncDelay, value))
        emit syncDelayChanged();
}

void InformationCenter::setWindowFunc(uint8_t value)
{
    if (assign(m_windowFunc, value))
        emit windowFuncChanged();
}

void InformationCenter::setTVGA(float value)
{
    if (assign(m_TVGA, value))
        emit TVGAChanged();
}

void InformationCenter::setTVGB(float value)
{
    if (assign(m_TVGB, value))
        emit TVGBChanged();
}

void InformationCenter::setTVGC(float value)
{
    if (assign(m_TVGC, value))
        emit TVGCChanged();
}

void InformationCenter::setDynImprove(uint8_t value)
{
    if (assign(m_dynImprove, value))
        emit dynImproveChanged();
}

void InformationCenter::setPress(float value)
{
    if (assign(m_press, value))
        emit pressChanged();
}

void InformationCenter::setTemp1(float value)
{
    if (assign(m_temp1, value))
        emit temp1Changed();
}

void InformationCenter::setTemp2(float value)
{
    if (assign(m_temp2, value))
        emit temp2Changed();
}

// Like the frame number, this is independent of the time that setStatusFrame keeps.
void InformationCenter::setUtcTime(uint64_t value)
{
    if (assign(m_utcTime, value))
        emit utcTimeChanged();
}

void InformationCenter::setGamma(float value)
{
    if (assign(m_gamma, value))
        emit gammaChanged();
}

void InformationCenter::setWorkModeNum(uint8_t value)
{
    if (assign(m_workModeNum, value))
        emit workModeNumChanged();
}

// The lists are compared entry by entry in order, so the same entries in another order count as a
// change.
void InformationCenter::setSearchedNameAndIp(const QStringList &value)
{
    if (assign(m_searchedNameAndIp, value))
        emit searchedNameAndIpChanged();
}

void InformationCenter::setUserStatus(UserStatus value)
{
    if (assign(m_userStatus, value))
        emit userStatusChanged();
}

// Notifies only on a change, unlike the f_setConnectStatus methods, which repeat the signal for
// the same status.
void InformationCenter::setConnectStatus(ConnectStatus value)
{
    if (assign(m_connectStatus, value))
        emit connectStatusChanged();
}

void InformationCenter::setHostIp(const QString &value)
{
    if (assign(m_hostIp, value))
        emit hostIpChanged();
}

void InformationCenter::setHostUdpPort(const QString &value)
{
    if (assign(m_hostUdpPort, value))
        emit hostUdpPortChanged();
}

void InformationCenter::setDstIp(const QString &value)
{
    if (assign(m_dstIp, value))
        emit dstIpChanged();
}

void InformationCenter::setLinkHealthLine(const QString &value)
{
    if (assign(m_linkHealthLine, value))
        emit linkHealthLineChanged();
}

void InformationCenter::setLinkHealthTable(const QString &value)
{
    if (assign(m_linkHealthTable, value))
        emit linkHealthTableChanged();
}

// The footer text is computed from this status, m_headLost and m_noData, so the setters of all
// three also announce sonarStatusText. Another input to the text would need the same second
// signal.
void InformationCenter::setSonarStatus(int value)
{
    if (assign(m_sonarStatus, value)) {
        emit sonarStatusChanged();
        emit sonarStatusTextChanged();
    }
}

// FrameWatch::check calls this on every timer tick; the comparison in assign keeps an unchanged
// state from notifying each time.
void InformationCenter::setNoData(bool value)
{
    if (assign(m_noData, value)) {
        emit noDataChanged();
        emit sonarStatusTextChanged();
    }
}

void InformationCenter::setHeadLost(bool value)
{
    if (assign(m_headLost, value)) {
        emit headLostChanged();
        emit sonarStatusTextChanged();
    }
}

// Built anew on each call from the three stored inputs. Nothing is cached, so after a language
// change the signal from eventFilter is enough to make the scene ask again.
QString InformationCenter::sonarStatusText() const
{
    return SonarStatusText::footerText(m_sonarStatus, m_headLost, m_noData);
}

QString InformationCenter::lossText() const
{
    return SonarStatusText::lossText(m_headLost, m_noData);
}

// BeforeFirstFrame::apply sets this to false, and FrameWatch::recordShown sets it to true once a
// record with packets is shown.
void InformationCenter::setHasFrame(bool value)
{
    if (assign(m_hasFrame, value))
        emit hasFrameChanged();
}

void InformationCenter::setRecordingBadge(const QString &value)
{
    if (assign(m_recordingBadge, value))
        emit recordingBadgeChanged();
}

void InformationCenter::setRecordingSpaceLow(bool value)
{
    if (assign(m_recordingSpaceLow, value))
        emit recordingSpaceLowChanged();
}

void InformationCenter::setIsScreenProjection(bool value)
{
    if (assign(m_isScreenProjection, value))
        emit isScreenProjectionChanged();
}

void InformationCenter::setIsMirrorHor(bool value)
{
    if (assign(m_isMirrorHor, value))
        emit mirrorHorChanged();
}

void InformationCenter::setIsAvoidCollision(bool value)
{
    if (assign(m_isAvoidCollision, value))
        emit isAvoidCollisionChanged();
}

void InformationCenter::setIsDemodulatingChart(bool value)
{
    if (assign(m_isDemodulatingChart, value))
        emit isDemodulatingCharChanged();
}

void InformationCenter::setSonarInScreenOriginX(double value)
{
    if (assign(m_sonarInScreenOriginX, value))
        emit sonarInScreenOriginXChanged();
}

void InformationCenter::setSonarInScreenOriginY(double value)
{
    if (assign(m_sonarInScreenOriginY, value))
        emit sonarInScreenOriginYChanged();
}

void InformationCenter::setScreenActualRatio(double value)
{
    if (assign(m_screenActualRatio, value))
        emit screenActualRatioChanged();
}

void InformationCenter::setColorTable(ColorTable::colorName value)
{
    if (assign(m_colorTable, value))
        emit colorTableChanged();
}

// Accepts only texts that VideoCodec::parse recognises; any other leaves the current codec in
// place with a warning.
void InformationCenter::setVideoCodec(const QString &value)
{
    const std::optional<VideoCodec> codec = VideoCodec::parse(value);
    if (!codec) {
        qWarning() << "未知的视频编码，保持" << m_videoCodec << value;
        return;
    }
    // The codec's label is stored, not the text passed in. Two texts that parse to codecs with the
    // same label therefore count as no change.
    if (assign(m_videoCodec, codec->label()))
        emit videoCodecChanged();
}

void InformationCenter::setArcCount(int value)
{
    if (assign(m_arcCount, value))
        emit arcCountChanged();
}

void InformationCenter::setChordCount(int value)
{
    if (assign(m_chordCount, value))
        emit chordCountChanged();
}

void InformationCenter::setSupportWorkModel(const QStringList &value)
{
    if (assign(m_supportWorkModel, value))
        emit supportWorkModelChanged();
}

// Silent when the value is unchanged, whereas slotsIsDoaData notifies every time.
void InformationCenter::setIsDoaData(bool value)
{
    if (assign(m_isDoaData, value))
        emit isDoaDataChanged();
}

void InformationCenter::setDoaMinAngle(float value)
{
    if (assign(m_doaMinAngle, value))
        emit doaMinAngleChanged();
}

void InformationCenter::setDoaMaxAngle(float value)
{
    if (assign(m_doaMaxAngle, value))
        emit doaMaxAngleChanged();
}

void InformationCenter::setDoaMinFre(float value)
{
    if (assign(m_doaMinFre, value))
        emit doaMinFreChanged();
}

void InformationCenter::setDoaMaxFre(float value)
{
    if (assign(m_doaMaxFre, value))
        emit doaMaxFreChanged();
}

void InformationCenter::setDoaFreq(float value)
{
    if (assign(m_doaFreq, value))
        emit doaFreqChanged();
}

void InformationCenter::setDoaFregValue(float value)
{
    if (assign(m_doaFregValue, value))
        emit doaFregValueChanged();
}

void InformationCenter::setDoa(float value)
{
    if (assign(m_doa, value))
        emit doaChanged();
}

void InformationCenter::setDoaValue(float value)
{
    if (assign(m_doaValue, value))
        emit doaValueChanged();
}

void InformationCenter::setHaveDoaMode(bool value)
{
    if (assign(m_haveDoaMode, value))
        emit haveDoaModeChanged();
}

void InformationCenter::setIsMirrorVec(bool value)
{
    if (assign(m_isMirrorVec, value))
        emit isMirrorVecChanged();
}

// The change signal makes FrameWatch re-evaluate whether to watch for silence, which it doesn't do
// during playback. The flag also blocks fUpdateFrequency.
void InformationCenter::setIsReadingFile(bool value)
{
    if (assign(m_isReadingFile, value))
        emit isReadingFileChanged();
}

void InformationCenter::setIsSavingFile(bool value)
{
    if (assign(m_isSavingFile, value))
        emit isSavingFileChanged();
}

// Takes three values, as f_updateDeviceInfo derives them from the capability word: 0, 1 or 2. It
// is not a yes/no flag.
void InformationCenter::setIsHaveDem(int value)
{
    if (assign(m_isHaveDem, value))
        emit isHaveDemChanged();
}

void InformationCenter::setDemodulation(bool value)
{
    if (assign(m_demodulation, value))
        emit demodulationChanged();
}

void InformationCenter::setPauseWindow(bool value)
{
    if (assign(m_pauseWindow, value))
        emit pauseWindowChanged();
}

void InformationCenter::setShowImageWidth(double value)
{
    if (assign(m_showImageWidth, value))
        emit showImageWidthChanged();
}

void InformationCenter::setShowImageHeight(double value)
{
    if (assign(m_showImageHeight, value))
        emit showImageHeightChanged();
}

void InformationCenter::setSumDemodulation(bool value)
{
    if (assign(m_sumDemodulation, value))
        emit sumDemodulationChanged();
}

void InformationCenter::setSumPointValue(int value)
{
    if (assign(m_sumPointValue, value))
        emit sumPointValueChanged();
}

void InformationCenter::setIsShowSonarScale(bool value)
{
    if (assign(m_isShowSonarScale, value))
        emit isShowSonarScaleChanged();
}

void InformationCenter::setScreenProjectionWidth(double value)
{
    if (assign(m_screenProjectionWidth, value))
        emit screenProjectionWidthChanged();
}

void InformationCenter::setScreenProjectionHeight(double value)
{
    if (assign(m_screenProjectionHeight, value))
        emit screenProjectionHeightChanged();
}

void InformationCenter::setScreenProjectionPixelRatio(double value)
{
    if (assign(m_screenProjectionPixelRatio, value))
        emit screenProjectionPixelRatioChanged();
}

void InformationCenter::setShowImagePixelRatio(double value)
{
    if (assign(m_showImagePixelRatio, value))
        emit showImagePixelRatioChanged();
}

void InformationCenter::setIsArm(bool value)
{
    if (assign(m_isArm, value))
        emit isArmChanged();
}

void InformationCenter::setTrx25DDirectionAngle(float value)
{
    if (assign(m_trx25DDirectionAngle, value))
        emit trx25DDirectionAngleChanged();
}

void InformationCenter::setVt25DModeFlag(int value)
{
    if (assign(m_vt25DModeFlag, value))
        emit vt25DModeFlagChanged();
}

void InformationCenter::setAesaModeFlag(int value)
{
    if (assign(m_aesaModeFlag, value))
        emit aesaModeFlagChanged();
}

void InformationCenter::setAesaMode(uint8_t value)
{
    if (assign(m_aesaMode, value))
        emit aesaModeChanged();
}

// Relies on m_packType and m_numPerRow already belonging to the same record as value. For beam
// data with 240 per row, 0.5 becomes 0.5 * 240 = 120, while a reported 120 stays 120; exactly 3
// counts as a full angle. The conversion precedes the comparison, so the same 0.5 in the next
// frame gives 120 again and raises no signal.
void InformationCenter::setHorAngleReso(float value)
{
    // Sonars that send beam data report either the per-beam resolution (below
    // 3 degrees) or the full opening angle; the property always holds the latter.
    if (m_packType == KtForwardSDK::kBeamData && value < 3.0f)
        value *= float(m_numPerRow);
    if (assign(m_horAngleReso, value))
        emit horAngleResoChanged();
}

void InformationCenter::setBrightness(uint8_t value)
{
    if (!assign(m_brightness, value))
        return;
    qDebug() << "设置亮度：" << int(value);
    emit brightnessChanged();
}

void InformationCenter::setMaxRange(float value)
{
    if (!assign(m_maxRange, value))
        return;
    qDebug() << "设置最大距离限制：" << value;
    emit maxRangeChanged();
}

// The device's base value, which BeforeFirstFrame::apply falls back to when the settings hold a
// brightness of 0. It does not change m_brightness itself.
void InformationCenter::setBrightnessBase(int value)
{
    if (!assign(m_brightnessBase, value))
        return;
    qDebug() << "设置 亮度：" << value;
    emit brightnessBaseChanged();
}

// Compares exactly instead of going through assign, so even a step within the fuzzy tolerance is
// stored and announced. The thread check is repeated here because assign is not involved.
void InformationCenter::setFrequency(float value)
{
    qDebug() << "设置频率：" << value;
    Q_ASSERT_X(QThread::currentThread() == thread(), "InformationCenter",
               "hub property written outside the GUI thread; workers use postToHub()");
    // Exact on purpose: a NaN never equals the stored value, so it always notifies.
    if (m_frequency == value)
        return;
    m_frequency = value;
    emit frequencyChanged();
}

// This and the two tests below look only at the argument, not at m_userStatus, so a scene binding
// that passes the property in is re-evaluated when it changes.
bool InformationCenter::f_userStatusIsPlus(UserStatus inUserStatus) const
{
    return inUserStatus == UserStatus::Plus;
}

bool InformationCenter::f_userStatusIsPro(UserStatus inUserStatus) const
{
    return inUserStatus == UserStatus::Pro;
}

bool InformationCenter::f_userStatusIsLite(UserStatus inUserStatus) const
{
    return inUserStatus == UserStatus::Lite;
}

// Builds the device name, an underscore, the local date as eight digits and a closing underscore,
// ready for the user to append the rest of a file name.
void InformationCenter::f_setSaveFileNameToClipboard()
{
    const QString prefix = m_deviceName + QLatin1Char('_')
        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_');
    qDebug().noquote() << "复制到剪贴板的值：" << prefix;
    // Without a GUI application there is no clipboard to write to.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    // The cast above also gives null when there is no application object at all, so this point is
    // reached only with a GUI application running.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(prefix);
}

// Lists the addresses as they are at the moment of the call. Only the protocol is tested: IPv6
// addresses are dropped, loopback is kept, and a host without IPv4 gives an empty list.
QStringList InformationCenter::f_getHostIpAddrs() const
{
    QStringList addresses;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : all) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            addresses << address.toString();
    }
    return addresses;
}

// The three status setters notify even without a change, so the scene's
// reaction to a status runs again when the status is set again.
void InformationCenter::f_setConnectStatusNone()
{
    m_connectStatus = ConnectStatus::None;
    emit connectStatusChanged();
}

void InformationCenter::f_setConnectStatusTryConnect()
{
    m_connectStatus = ConnectStatus::TryConnect;
    emit connectStatusChanged();
}

void InformationCenter::f_setConnectStatusConnected()
{
    m_connectStatus = ConnectStatus::Connected;
    emit connectStatusChanged();
}

// In this and the two tests below the answer comes from the stored m_connectStatus; the argument
// takes no part in it.
bool InformationCenter::f_connectStatusIsNone(ConnectStatus) const
{
    return m_connectStatus == ConnectStatus::None;
}

bool InformationCenter::f_connectStatusIsTryConnect(ConnectStatus) const
{
    return m_connectStatus == ConnectStatus::TryConnect;
}

bool InformationCenter::f_connnectStatusIsConnected(ConnectStatus) const
{
    return m_connectStatus == ConnectStatus::Connected;
}

// Turns a mode number into a table index, valid from 0 to kWorkModeCount - 1. The lookups below do
// no range check of their own, so a number from outside has to pass through here first.
std::optional<std::size_t> InformationCenter::workModeEntry(int inWorkModel) const
{
    // A record may announce more modes than the table holds.
    if (inWorkModel < 0 || std::size_t(inWorkModel) >= Record::kWorkModeCount) {
        qWarning() << "工作模式超出工作模式表的范围，不作处理：" << inWorkModel;
        return std::nullopt;
    }
    return std::size_t(inWorkModel);
}

// Reads from the record kept by the last f_updateDeviceInfo, so the value changes with each device
// that answers. The entry must already be within the table.
float InformationCenter::workModeFrequency(std::size_t entry) const
{
    return Record::read<float>(m_deviceRecord.data(), Record::frequencyOffset(entry));
}

float InformationCenter::workModeMaxRange(std::size_t entry) const
{
    return Record::read<float>(m_deviceRecord.data(), Record::maxRangeOffset(entry));
}

// A mode outside the table leaves the current limit unchanged. Unlike the frequency, the range may
// also be changed during playback.
void InformationCenter::f_updateMaxRange(int inWorkModel)
{
    if (const auto entry = workModeEntry(inWorkModel))
        setMaxRange(workModeMaxRange(*entry));
}

// During playback the frequency stays as it is, even for a valid mode; the request is only logged.
void InformationCenter::fUpdateFrequency(int inWorkModel)
{
    if (m_isReadingFile) {
        qDebug() << "错误，切换回放文件不能切换频率";
        return;
    }
    if (const auto entry = workModeEntry(inWorkModel))
        setFrequency(workModeFrequency(*entry));
}

// Notifies even if the value is the same, so listeners react to each report.
void InformationCenter::slotsIsDoaData(bool dataType)
{
    m_isDoaData = dataType;
    emit isDoaDataChanged();
}

// The two ends are announced one after the other: a handler of the first signal reads the new
// minimum with the previous maximum. Going from 1..5 to 6..9, it briefly sees 6 and 5, so code
// that needs a consistent pair should act on the second signal.
void InformationCenter::slotsDoaFre(float min, float max)
{
    m_doaMinFre = min;
    emit doaMinFreChanged();
    m_doaMaxFre = max;
    emit doaMaxFreChanged();
}

// Follows the same order as slotsDoaFre: the minimum is stored and announced before the maximum
// is.
void InformationCenter::slotsDoaAngle(float min, float max)
{
    m_doaMinAngle = min;
    emit doaMinAngleChanged();
    m_doaMaxAngle = max;
    emit doaMaxAngleChanged();
}

QString InformationCenter::fGetBeiJingTimeFromUTC(uint64_t inUTCTime) const
{
    // The name stays for the scene; the text follows the display zone.
    return TimeFormat::dateTime(inUTCTime);
}

QString InformationCenter::fToFixedRemoveInvalidZeroAndDot(double inNumber, int inPrecision) const
{
    // Serves only the log message; the text is returned the same way whether or not there was a
    // decimal point.
    bool hadDecimalPoint = false;
    const QString text = TextFormat::toFixedRemoveInvalidZeroAndDot(inNumber, inPrecision, &hadDecimalPoint);
    if (!hadDecimalPoint)
        qDebug() << "没有小数点不进行任何处理";
    return text;
}

// Taking the field as a reference to an array keeps its length in the type, so sizeof gives 15 and
// not the size of a pointer. A change of the field's length in the record then fails to compile
// here instead of reading the wrong number of bytes.
void InformationCenter::updateDeviceNameFromPacket(const char (&field)[15])
{
    // Runs per frame: compare in place and build a new string only when the name moved.
    const QUtf8StringView name = nameInField(field, sizeof field);
    // A record without a name (the start-up picture's, redrawn after a connect)
    // says nothing about the device: it must not wipe the name its answer gave.
    if (name.isEmpty() || QAnyStringView::equal(name, m_deviceName))
        return;
    setDeviceName(name.toString());
}

// Stores number and time together and sends one signal for both, so a listener never sees the
// number of one frame with the time of another. A change in either is enough to notify.
void InformationCenter::setStatusFrame(uint32_t frameSerialNum, uint64_t utcTime)
{
    if (m_statusFrameSerialNum == frameSerialNum && m_statusUtcTime == utcTime)
        return;
    m_statusFrameSerialNum = frameSerialNum;
    m_statusUtcTime = utcTime;
    emit statusFrameChanged();
}

// Copies a record field by field, and each setter raises its own signal as it goes, so a handler
// can run while later fields still hold the previous record's values. The hasFrame flag and the
// setStatusFrame pair are not touched here.
void InformationCenter::f_updatePackageInfo(const KtForwardSDK::packageInfo &inInfo)
{
    // The order matters: horAngleReso is converted with the packType and
    // numPerRow of this same record, stored just before it.
    setPackType(inInfo.packType);
    setDataWidth(inInfo.dataWidth);
    setPackTime1(inInfo.packTime1);
    setPackTime2(inInfo.packTime2);
    setNumPerRow(inInfo.numPerRow);
    setNumPerCol(inInfo.numPerCol);
    setRowNumPerPack(inInfo.rowNumPerPack);
    setRowSerialNum(inInfo.rowSerialNum);
    setPackSerialNum(inInfo.packSerialNum);
    setPackNumPerFrame(inInfo.packNumPerFrame);
    setFrameSerialNum(inInfo.frameSerialNum);
    // Goes through the helper instead of setDeviceName because an empty name in a record must not
    // replace a known one.
    updateDeviceNameFromPacket(inInfo.deviceName);
    setWorkMode(inInfo.workMode);
    setAcousticVelocity(inInfo.acousticVelocity);
    setDataHeight(inInfo.dataHeight);
    setMaxDist(inInfo.maxDist);
    setDistReso(inInfo.distReso);
    setHorAngleReso(inInfo.horAngleReso);
    setVerAngleReso(inInfo.verAngleReso);
    setLongitude(inInfo.longitude);
    setLatitude(inInfo.latitude);
    setAltitude(inInfo.altitude);
    setStatus(inInfo.status);
    setYaw(inInfo.yaw);
    setPitch(inInfo.pitch);
    setRoll(inInfo.roll);
    setSpeed(inInfo.speed);
    setDirection(inInfo.direction);
    setSyncModel(inInfo.syncModel);
    setWorkCycle(inInfo.workCycle);
    setPower(inInfo.power);
    setSigModel(inInfo.sigModel);
    setTVGSet(inInfo.TVGSet);
    setSyncDelay(inInfo.syncDelay);
    setWindowFunc(inInfo.windowFunc);
    setTVGA(inInfo.TVGA);
    setTVGB(inInfo.TVGB);
    setTVGC(inInfo.TVGC);
    // From here on the record's brightness replaces what BeforeFirstFrame::apply had set; the same
    // happens to gamma below.
    setBrightness(inInfo.brightness);
    setDynImprove(inInfo.dynImprove);
    setAesaMode(inInfo.aesaMode);
    setPress(inInfo.press);
    setTemp1(inInfo.temp1);
    setTemp2(inInfo.temp2);
    setUtcTime(inInfo.utcTime);
    setGamma(inInfo.gamma);
    setDoaFreq(inInfo.doaFreq);
    setDoaFregValue(inInfo.doaFregValue);
    setDoa(inInfo.doa);
    setDoaValue(inInfo.doaValue);
    setTrx25DDirectionAngle(inInfo.trx25DDirectionAngle);
}

// Applies a device's answer: capability flags, name, selectable modes, then the start values of
// mode 0. A short answer reads as zeros beyond its end, and bytes beyond the buffer's size are
// ignored. Some properties notify even when unchanged, so the scene reacts to every connection.
void InformationCenter::f_updateDeviceInfo(const QByteArray &inRecord)
{
    // Keep the record first, zero-filled to its full size: every field below
    // then reads from a buffer of known length.
    m_deviceRecord.fill(0);
    std::memcpy(m_deviceRecord.data(), inRecord.constData(),
                std::min<std::size_t>(std::size_t(inRecord.size()), m_deviceRecord.size()));
    const uint8_t *record = m_deviceRecord.data();

    const uint32_t capability = Record::read<uint32_t>(record, Record::kCapabilityOffset);
    const QString capabilityBits =
        QString::number(capability, 2).rightJustified(32, QLatin1Char('0'));
    // The full match has to be tested first: this word also has a 1 at index 21, so the test below
    // alone would give 0 instead of 2. Index 21 from the left of 32 digits is bit 31 - 21 = 10,
    // the one with value 1024.
    if (capabilityBits == QLatin1String(kDemodulationWord))
        m_isHaveDem = 2;
    else
        m_isHaveDem = capabilityBits.at(21) == QLatin1Char('1') ? 0 : 1;
    emit isHaveDemChanged();

    const char *nameField = reinterpret_cast<const char *>(record + Record::kNameOffset);
    // Here an empty name is stored too, so a device that answers without one does not keep the
    // name of the device before it.
    setDeviceName(nameInField(nameField, Record::kNameSize).toString());

    const int modeCount = record[Record::kModeCountOffset];
    // Collects the numbers of the modes whose byte is not zero. With a count of 3 and bytes 1, 0,
    // 1 the list is "0", "2" and workModeNum becomes 2: the number of choices, not the highest
    // mode. With bytes 0, 0, 0 the list stays empty and the fallback below offers "0", "1", "2".
    QStringList selectable;
    // Even the largest count (255) reads no further than byte 284 of the record.
    for (int i = 0; i < modeCount; ++i) {
        if (record[Record::kSelectableModeOffset + std::size_t(i)] != 0) {
            selectable << QString::number(i);
            qDebug() << "支持的工作模式：" << i;
        }
    }

    // Notified on every connection to a head with the DOA mode; a head
    // without it, after one with it, hides the DOA controls again.
    if (record[Record::kDoaModeFlagOffset] == 1) {
        m_haveDoaMode = true;
        emit haveDoaModeChanged();
    } else {
        // Going through the setter keeps this quiet when the previous device had no DOA mode
        // either.
        setHaveDoaMode(false);
    }

    if (!selectable.isEmpty()) {
        setSupportWorkModel(selectable);
        setWorkModeNum(uint8_t(selectable.size()));
        qDebug() << "支持的工作模式1：" << selectable.size();
    } else {
        // A sonar that marks no mode as selectable offers all of its modes.
        setWorkModeNum(uint8_t(modeCount));
        QStringList all;
        for (int i = 0; i < modeCount; ++i) {
            all << QString::number(i);
            setSupportWorkModel(all);
        }
        qDebug() << "支持的工作模式：" << modeCount;
    }

    for (std::size_t i = 0; i < Record::kWorkModeCount; ++i)
        qDebug() << "模式：" << i << " 距离：" << workModeMaxRange(i);

    const uint8_t baseBrightness = record[Record::kBaseBrightnessOffset];
    // Range, mode number and frequency are all taken for mode 0, so they match each other after a
    // connection. The frequency is set directly, without the playback test in fUpdateFrequency.
    setMaxRange(workModeMaxRange(0));
    setWorkMode(0);
    setFrequency(workModeFrequency(0));
    // Makes the device's own value available as the fallback for BeforeFirstFrame::apply, which
    // has to run after this to use it.
    setBrightnessBase(baseBrightness);
    setVt25DModeFlag(record[Record::k25DModeFlagOffset]);
    setAesaModeFlag(record[Record::kTransmitModeFlagOffset]);

    qDebug() << "频率：" << workModeFrequency(0);
    qDebug() << "基础亮度：" << int(baseBrightness);
}
