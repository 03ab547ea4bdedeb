/*
 * Holds the program's live state as Qt properties and carries requests and reports between the
 * scene and the workers as signals. The header fields of each displayed frame come in through
 * f_updatePackageInfo(). A connected sonar's information record comes in through
 * f_updateDeviceInfo() and is kept, because the work-mode lookups read their table from it and
 * find only zeros before that. The scene writes its own settings and display geometry through the
 * property setters, and every property with a notify signal announces changes there. The start
 * level must be set before a hub is built, and listeners should read a property once at start,
 * since defaults are never announced.
 */
#pragma once

#include "sdk/ColorTable.h"
#include "sdk/DeviceInfoRecord.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// The state hub: the one observable object through which the scene and the
// workers share device, frame, display and activity state, and the signal bus
// between them (request signals from the scene, report signals from workers).
//
// Thread rule. The hub lives in the GUI thread and only the GUI thread writes
// its properties or emits its signals. A worker thread never calls a setter
// or emits a hub signal itself: it hands the change to postToHub()
// (core/PostToHub.h), which queues it into the GUI thread with copies of the
// values, or it emits a signal of its own that is connected to the hub with
// automatic (hence queued) delivery. Debug builds assert this in every setter.
//
// Every write accessor stores and notifies only when the value changes:
// integers, enumerations, booleans, texts and lists compare exactly; float
// and double properties compare fuzzily (qFuzzyCompare), so a change from or
// to zero always counts.
class InformationCenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint8_t packType READ packType WRITE setPackType NOTIFY packTypeChanged)
    Q_PROPERTY(uint8_t dataWidth READ dataWidth WRITE setDataWidth NOTIFY dataWidthChanged)
    Q_PROPERTY(uint32_t packTime1 READ packTime1 WRITE setPackTime1 NOTIFY packTime1Changed)
    Q_PROPERTY(uint16_t packTime2 READ packTime2 WRITE setPackTime2 NOTIFY packTime2Changed)
    Q_PROPERTY(uint16_t numPerRow READ numPerRow WRITE setNumPerRow NOTIFY numPerRowChanged)
    Q_PROPERTY(uint16_t numPerCol READ numPerCol WRITE setNumPerCol NOTIFY numPerColChanged)
    Q_PROPERTY(uint16_t rowNumPerPack READ rowNumPerPack WRITE setRowNumPerPack
               NOTIFY rowNumPerPackChanged)
    Q_PROPERTY(uint16_t rowSerialNum READ rowSerialNum WRITE setRowSerialNum
               NOTIFY rowSerialNumChanged)
    Q_PROPERTY(uint16_t packSerialNum READ packSerialNum WRITE setPackSerialNum
               NOTIFY packSerialNumChanged)
    Q_PROPERTY(uint16_t packNumPerFrame READ packNumPerFrame WRITE setPackNumPerFrame
               NOTIFY packNumPerFrameChanged)
    Q_PROPERTY(uint32_t frameSerialNum READ frameSerialNum WRITE setFrameSerialNum
               NOTIFY frameSerialNumChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(uint8_t workMode READ workMode WRITE setWorkMode NOTIFY workModeChanged)
    Q_PROPERTY(float acousticVelocity READ acousticVelocity WRITE setAcousticVelocity
               NOTIFY acousticVelocityChanged)
    Q_PROPERTY(uint32_t dataHeight READ dataHeight WRITE setDataHeight NOTIFY dataHeightChanged)
    Q_PROPERTY(float maxDist READ maxDist WRITE setMaxDist NOTIFY maxDistChanged)
    Q_PROPERTY(float distReso READ distReso WRITE setDistReso NOTIFY distResoChanged)
    Q_PROPERTY(float horAngleReso READ horAngleReso WRITE setHorAngleReso
               NOTIFY horAngleResoChanged)
    Q_PROPERTY(float verAngleReso READ verAngleReso WRITE setVerAngleReso
               NOTIFY verAngleResoChanged)
    Q_PROPERTY(float longitude READ longitude WRITE setLongitude NOTIFY longitudeChanged)
    Q_PROPERTY(float latitude READ latitude WRITE setLatitude NOTIFY latitudeChanged)
    Q_PROPERTY(float altitude READ altitude WRITE setAltitude NOTIFY altitudeChanged)
    Q_PROPERTY(float status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(float yaw READ yaw WRITE setYaw NOTIFY yawChanged)
    Q_PROPERTY(float pitch READ pitch WRITE setPitch NOTIFY pitchChanged)
    Q_PROPERTY(float roll READ roll WRITE setRoll NOTIFY rollChanged)
    Q_PROPERTY(float speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(float direction READ direction WRITE setDirection NOTIFY directionChanged)
    Q_PROPERTY(uint8_t syncModel READ syncModel WRITE setSyncModel NOTIFY syncModelChanged)
    Q_PROPERTY(float workCycle READ workCycle WRITE setWorkCycle NOTIFY workCycleChanged)
    Q_PROPERTY(uint8_t power READ power WRITE setPower NOTIFY powerChanged)
    Q_PROPERTY(uint8_t sigModel READ sigModel WRITE setSigModel NOTIFY sigModelChanged)
    Q_PROPERTY(uint8_t TVGSet READ TVGSet WRITE setTVGSet NOTIFY TVGSetChanged)
    Q_PROPERTY(uint32_t syncDelay READ syncDelay WRITE setSyncDelay NOTIFY syncDelayChanged)
    Q_PROPERTY(uint8_t windowFunc READ windowFunc WRITE setWindowFunc NOTIFY windowFuncChanged)
    Q_PROPERTY(float TVGA READ TVGA WRITE setTVGA NOTIFY TVGAChanged)
    Q_PROPERTY(float TVGB READ TVGB WRITE setTVGB NOTIFY TVGBChanged)
    Q_PROPERTY(float TVGC READ TVGC WRITE setTVGC NOTIFY TVGCChanged)
    Q_PROPERTY(uint8_t brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(uint8_t dynImprove READ dynImprove WRITE setDynImprove NOTIFY dynImproveChanged)
    Q_PROPERTY(float press READ press WRITE setPress NOTIFY pressChanged)
    Q_PROPERTY(float temp1 READ temp1 WRITE setTemp1 NOTIFY temp1Changed)
    Q_PROPERTY(float temp2 READ temp2 WRITE setTemp2 NOTIFY temp2Changed)
    Q_PROPERTY(uint64_t utcTime READ utcTime WRITE setUtcTime NOTIFY utcTimeChanged)
    Q_PROPERTY(float gamma READ gamma WRITE setGamma NOTIFY gammaChanged)
    Q_PROPERTY(uint8_t workModeNum READ workModeNum WRITE setWorkModeNum NOTIFY workModeNumChanged)
    Q_PROPERTY(float maxRange READ maxRange WRITE setMaxRange NOTIFY maxRangeChanged)
    Q_PROPERTY(int brightnessBase READ brightnessBase WRITE setBrightnessBase
               NOTIFY brightnessBaseChanged)
    Q_PROPERTY(QStringList searchedNameAndIp READ searchedNameAndIp WRITE setSearchedNameAndIp
               NOTIFY searchedNameAndIpChanged)
    Q_PROPERTY(UserStatus m_userStatus READ userStatus WRITE setUserStatus NOTIFY userStatusChanged)
    Q_PROPERTY(ConnectStatus m_connectStatus READ connectStatus WRITE setConnectStatus
               NOTIFY connectStatusChanged)
    Q_PROPERTY(QString hostIp READ hostIp WRITE setHostIp NOTIFY hostIpChanged)
    Q_PROPERTY(QString hostUdpPort READ hostUdpPort WRITE setHostUdpPort NOTIFY hostUdpPortChanged)
    Q_PROPERTY(QString dstIp READ dstIp WRITE setDstIp NOTIFY dstIpChanged)
    // Link health: one short line while anything was lost lately (else empty),
    // and the full table for the status box's tool tip.
    Q_PROPERTY(QString linkHealthLine READ linkHealthLine WRITE setLinkHealthLine NOTIFY
            linkHealthLineChanged)
    Q_PROPERTY(QString linkHealthTable READ linkHealthTable WRITE setLinkHealthTable NOTIFY
            linkHealthTableChanged)
    // The head's state for the footer and the status box (core/SonarStatusText):
    // the last thing done to it (SonarStatusText::Status, written by the scene),
    // frames stopped while started (FrameWatch), the command link closed.
    Q_PROPERTY(int sonarStatus READ sonarStatus WRITE setSonarStatus NOTIFY sonarStatusChanged)
    Q_PROPERTY(bool noData READ noData WRITE setNoData NOTIFY noDataChanged)
    Q_PROPERTY(bool headLost READ headLost WRITE setHeadLost NOTIFY headLostChanged)
    Q_PROPERTY(QString sonarStatusText READ sonarStatusText NOTIFY sonarStatusTextChanged)
    Q_PROPERTY(QString lossText READ lossText NOTIFY sonarStatusTextChanged)
    // A frame is shown: false before the first one, after a new connection
    // and after a playback ends.
    Q_PROPERTY(bool hasFrame READ hasFrame WRITE setHasFrame NOTIFY hasFrameChanged)
    // While recording: elapsed time, size and name of the current file; else empty.
    Q_PROPERTY(QString recordingBadge READ recordingBadge WRITE setRecordingBadge NOTIFY
            recordingBadgeChanged)
    // The recording's disk lasts under RecordingBadgeText::kLowSecondsLeft at its rate.
    Q_PROPERTY(bool recordingSpaceLow READ recordingSpaceLow WRITE setRecordingSpaceLow NOTIFY
            recordingSpaceLowChanged)
    // The frame number and time as the status box shows them: a few times a
    // second (StatusFrameThrottle), not with every frame.
    Q_PROPERTY(uint32_t statusFrameSerialNum READ statusFrameSerialNum NOTIFY statusFrameChanged)
    Q_PROPERTY(uint64_t statusUtcTime READ statusUtcTime NOTIFY statusFrameChanged)
    Q_PROPERTY(bool isScreenProjection READ isScreenProjection WRITE setIsScreenProjection
               NOTIFY isScreenProjectionChanged)
    Q_PROPERTY(bool isMirrorHor READ isMirrorHor WRITE setIsMirrorHor NOTIFY mirrorHorChanged)
    Q_PROPERTY(bool isAvoidCollision READ isAvoidCollision WRITE setIsAvoidCollision
               NOTIFY isAvoidCollisionChanged)
    Q_PROPERTY(bool isDemodulatingChart READ isDemodulatingChart WRITE setIsDemodulatingChart
               NOTIFY isDemodulatingCharChanged)
    Q_PROPERTY(double sonarInScreenOriginX READ sonarInScreenOriginX WRITE setSonarInScreenOriginX
               NOTIFY sonarInScreenOriginXChanged)
    Q_PROPERTY(double sonarInScreenOriginY READ sonarInScreenOriginY WRITE setSonarInScreenOriginY
               NOTIFY sonarInScreenOriginYChanged)
    Q_PROPERTY(double screenActualRatio READ screenActualRatio WRITE setScreenActualRatio
               NOTIFY screenActualRatioChanged)
    Q_PROPERTY(ColorTable::colorName colorTable READ colorTable WRITE setColorTable
               NOTIFY colorTableChanged)
    // The codec of the window's MP4 exports and window recording: "h264" or
    // "mp4v"; any other text is refused and the codec kept (see VideoCodec).
    Q_PROPERTY(QString videoCodec READ videoCodec WRITE setVideoCodec NOTIFY videoCodecChanged)
    Q_PROPERTY(int arcCount READ arcCount WRITE setArcCount NOTIFY arcCountChanged)
    Q_PROPERTY(int chordCount READ chordCount WRITE setChordCount NOTIFY chordCountChanged)
    Q_PROPERTY(QStringList supportWorkModel READ supportWorkModel WRITE setSupportWorkModel
               NOTIFY supportWorkModelChanged)
    Q_PROPERTY(bool isDoaData READ isDoaData WRITE setIsDoaData NOTIFY isDoaDataChanged)
    Q_PROPERTY(float doaMinAngle READ doaMinAngle WRITE setDoaMinAngle NOTIFY doaMinAngleChanged)
    Q_PROPERTY(float doaMaxAngle READ doaMaxAngle WRITE setDoaMaxAngle NOTIFY doaMaxAngleChanged)
    Q_PROPERTY(float doaMinFre READ doaMinFre WRITE setDoaMinFre NOTIFY doaMinFreChanged)
    Q_PROPERTY(float doaMaxFre READ doaMaxFre WRITE setDoaMaxFre NOTIFY doaMaxFreChanged)
    Q_PROPERTY(float doaFreq READ doaFreq WRITE setDoaFreq NOTIFY doaFreqChanged)
    Q_PROPERTY(float doaFregValue READ doaFregValue WRITE setDoaFregValue
               NOTIFY doaFregValueChanged)
    Q_PROPERTY(float doa READ doa WRITE setDoa NOTIFY doaChanged)
    Q_PROPERTY(float doaValue READ doaValue WRITE setDoaValue NOTIFY doaValueChanged)
    Q_PROPERTY(bool haveDoaMode READ haveDoaMode WRITE setHaveDoaMode NOTIFY haveDoaModeChanged)
    Q_PROPERTY(bool isMirrorVec READ isMirrorVec WRITE setIsMirrorVec NOTIFY isMirrorVecChanged)
    Q_PROPERTY(float frequency READ frequency WRITE setFrequency NOTIFY frequencyChanged)
    Q_PROPERTY(bool isReadingFile READ isReadingFile WRITE setIsReadingFile
               NOTIFY isReadingFileChanged)
    Q_PROPERTY(bool isSavingFile READ isSavingFile WRITE setIsSavingFile NOTIFY isSavingFileChanged)
    Q_PROPERTY(int isHaveDem READ isHaveDem WRITE setIsHaveDem NOTIFY isHaveDemChanged)
    Q_PROPERTY(bool demodulation READ demodulation WRITE setDemodulation NOTIFY demodulationChanged)
    Q_PROPERTY(bool pauseWindow READ pauseWindow WRITE setPauseWindow NOTIFY pauseWindowChanged)
    Q_PROPERTY(double showImageWidth READ showImageWidth WRITE setShowImageWidth
               NOTIFY showImageWidthChanged)
    Q_PROPERTY(double showImageHeight READ showImageHeight WRITE setShowImageHeight
               NOTIFY showImageHeightChanged)
    Q_PROPERTY(double showImageMargin READ showImageMargin CONSTANT)
    Q_PROPERTY(bool sumDemodulation READ sumDemodulation WRITE setSumDemodulation
               NOTIFY sumDemodulationChanged)
    Q_PROPERTY(int sumPointValue READ sumPointValue WRITE setSumPointValue
               NOTIFY sumPointValueChanged)
    Q_PROPERTY(bool isShowSonarScale READ isShowSonarScale WRITE setIsShowSonarScale
               NOTIFY isShowSonarScaleChanged)
    Q_PROPERTY(double screenProjectionWidth READ screenProjectionWidth
               WRITE setScreenProjectionWidth
               NOTIFY screenProjectionWidthChanged)
    Q_PROPERTY(double screenProjectionHeight READ screenProjectionHeight
               WRITE setScreenProjectionHeight
               NOTIFY screenProjectionHeightChanged)
    Q_PROPERTY(double screenProjectionPixelRatio READ screenProjectionPixelRatio
               WRITE setScreenProjectionPixelRatio
               NOTIFY screenProjectionPixelRatioChanged)
    Q_PROPERTY(double showImagePixelRatio READ showImagePixelRatio WRITE setShowImagePixelRatio
               NOTIFY showImagePixelRatioChanged)
    Q_PROPERTY(bool isArm READ isArm WRITE setIsArm NOTIFY isArmChanged)
    Q_PROPERTY(float trx25DDirectionAngle READ trx25DDirectionAngle WRITE setTrx25DDirectionAngle
               NOTIFY trx25DDirectionAngleChanged)
    Q_PROPERTY(int vt25DModeFlag READ vt25DModeFlag WRITE setVt25DModeFlag
               NOTIFY vt25DModeFlagChanged)
    Q_PROPERTY(int aesaModeFlag READ aesaModeFlag WRITE setAesaModeFlag NOTIFY aesaModeFlagChanged)
    Q_PROPERTY(uint8_t aesaMode READ aesaMode WRITE setAesaMode NOTIFY aesaModeChanged)

public:
    // The numeric order runs Plus, Pro, Lite, so 0, which is what an unset or cleared integer
    // converts to, reads as Plus and not as the member's default of Lite. Give the value
    // explicitly wherever one is stored or converted.
    enum class UserStatus { Plus = 0, Pro = 1, Lite = 2 };
    // Registers the names and values with the meta-object system, so that the enumeration can
    // travel through properties and invokable calls and be printed by name. It has to stay after
    // the enumeration it names and inside the class.
    Q_ENUM(UserStatus)
    enum class ConnectStatus { None = 0, TryConnect = 1, Connected = 2 };
    // The connection state is a stored value like the others: the scene sets it through the
    // property or the three f_setConnectStatus helpers, and tests it through the three matching
    // query methods. A new enumerator therefore needs a helper and a query of its own if the scene
    // is to use it in the same way.
    Q_ENUM(ConnectStatus)

    explicit InformationCenter(QObject *parent = nullptr);

    // The level every hub starts with; the start-up sets it from the
    // command line before the scene creates its hub.
    static void setStartUserStatus(UserStatus status);
    // One value for the whole process, readable without a hub. It is separate from userStatus(),
    // which belongs to one hub and can be changed later through its property.
    static UserStatus startUserStatus();

    // The getters from here on are plain member reads without a lock. Call them in the GUI thread,
    // where the writes happen; copying a QString or a list while another thread assigns to it is a
    // data race. A worker that needs one of these values should be handed a copy.
    uint8_t packType() const { return m_packType; }
    uint8_t dataWidth() const { return m_dataWidth; }
    uint32_t packTime1() const { return m_packTime1; }
    uint16_t packTime2() const { return m_packTime2; }
    uint16_t numPerRow() const { return m_numPerRow; }
    uint16_t numPerCol() const { return m_numPerCol; }
    uint16_t rowNumPerPack() const { return m_rowNumPerPack; }
    uint16_t rowSerialNum() const { return m_rowSerialNum; }
    uint16_t packSerialNum() const { return m_packSerialNum; }
    uint16_t packNumPerFrame() const { return m_packNumPerFrame; }
    uint32_t frameSerialNum() const { return m_frameSerialNum; }
    QString deviceName() const { return m_deviceName; }
    uint8_t workMode() const { return m_workMode; }
    float acousticVelocity() const { return m_acousticVelocity; }
    uint32_t dataHeight() const { return m_dataHeight; }
    float maxDist() const { return m_maxDist; }
    float distReso() const { return m_distReso; }
    float horAngleReso() const { return m_horAngleReso; }
    float verAngleReso() const { return m_verAngleReso; }
    float longitude() const { return m_longitude; }
    float latitude() const { return m_latitude; }
    float altitude() const { return m_altitude; }
    float status() const { return m_status; }
    float yaw() const { return m_yaw; }
    float pitch() const { return m_pitch; }
    float roll() const { return m_roll; }
    float speed() const { return m_speed; }
    float direction() const { return m_direction; }
    uint8_t syncModel() const { return m_syncModel; }
    float workCycle() const { return m_workCycle; }
    uint8_t power() const { return m_power; }
    uint8_t sigModel() const { return m_sigModel; }
    uint8_t TVGSet() const { return m_TVGSet; }
    uint32_t syncDelay() const { return m_syncDelay; }
    uint8_t windowFunc() const { return m_windowFunc; }
    float TVGA() const { return m_TVGA; }
    float TVGB() const { return m_TVGB; }
    float TVGC() const { return m_TVGC; }
    uint8_t brightness() const { return m_brightness; }
    uint8_t dynImprove() const { return m_dynImprove; }
    float press() const { return m_press; }
    float temp1() const { return m_temp1; }
    float temp2() const { return m_temp2; }
    // QML numbers are doubles, which hold integers exactly only up to 2^53, about 9.0e15. A count
    // of microseconds since 1970, about 1.7e15, still passes through the scene unchanged; a count
    // of nanoseconds, about 1.7e18, would lose its last digits.
    uint64_t utcTime() const { return m_utcTime; }
    float gamma() const { return m_gamma; }
    uint8_t workModeNum() const { return m_workModeNum; }
    float maxRange() const { return m_maxRange; }
    int brightnessBase() const { return m_brightnessBase; }
    // Returns a copy, which is cheap because Qt lists share their data until one of them is
    // modified. Appending to the returned list leaves the hub unchanged; the new list has to go
    // back through the setter to be stored and announced.
    QStringList searchedNameAndIp() const { return m_searchedNameAndIp; }
    // The property behind this getter is declared as m_userStatus, so QML must use that name while
    // C++ calls userStatus(). The same holds for m_connectStatus and connectStatus().
    UserStatus userStatus() const { return m_userStatus; }
    ConnectStatus connectStatus() const { return m_connectStatus; }
    QString hostIp() const { return m_hostIp; }
    // The port is kept as text, so code that opens a socket has to convert it and deal with text
    // that is not a number. Comparison is by characters as well: "5008" and "05008" count as
    // different values although they give the same number.
    QString hostUdpPort() const { return m_hostUdpPort; }
    QString dstIp() const { return m_dstIp; }
    QString linkHealthLine() const { return m_linkHealthLine; }
    uint32_t statusFrameSerialNum() const { return m_statusFrameSerialNum; }
    uint64_t statusUtcTime() const { return m_statusUtcTime; }
    // Takes the number and the time together because both properties share one notify signal, so a
    // listener that reads the two on that signal gets values of the same frame. Neither property
    // has a WRITE accessor, which leaves this method as the way in and makes them read-only to the
    // scene.
    void setStatusFrame(uint32_t frameSerialNum, uint64_t utcTime);
    QString linkHealthTable() const { return m_linkHealthTable; }
    int sonarStatus() const { return m_sonarStatus; }
    bool noData() const { return m_noData; }
    bool headLost() const { return m_headLost; }
    // No member holds this text or lossText(); both are worked out when asked for and share the
    // notify signal sonarStatusTextChanged. Code that keeps a copy has to read it again on that
    // signal, because the wording can change with the language while sonarStatus, noData and
    // headLost all stay the same.
    QString sonarStatusText() const;
    QString lossText() const;
    // The way to tell whether the frame fields mean anything: most of them start at 0, and 0 can
    // also be a real reading, so the numbers alone do not show whether a frame is being displayed.
    bool hasFrame() const { return m_hasFrame; }
    QString recordingBadge() const { return m_recordingBadge; }
    bool recordingSpaceLow() const { return m_recordingSpaceLow; }
    bool isScreenProjection() const { return m_isScreenProjection; }
    bool isMirrorHor() const { return m_isMirrorHor; }
    bool isAvoidCollision() const { return m_isAvoidCollision; }
    bool isDemodulatingChart() const { return m_isDemodulatingChart; }
    double sonarInScreenOriginX() const { return m_sonarInScreenOriginX; }
    double sonarInScreenOriginY() const { return m_sonarInScreenOriginY; }
    // Stays 0 until the scene has written it, unlike the pixel ratios, which start at 1.0. A
    // calculation that divides by it has to handle the zero first; in QML the division would give
    // infinity rather than an error.
    double screenActualRatio() const { return m_screenActualRatio; }
    ColorTable::colorName colorTable() const { return m_colorTable; }
    QString videoCodec() const { return m_videoCodec; }
    int arcCount() const { return m_arcCount; }
    int chordCount() const { return m_chordCount; }
    QStringList supportWorkModel() const { return m_supportWorkModel; }
    bool isDoaData() const { return m_isDoaData; }
    float doaMinAngle() const { return m_doaMinAngle; }
    float doaMaxAngle() const { return m_doaMaxAngle; }
    float doaMinFre() const { return m_doaMinFre; }
    float doaMaxFre() const { return m_doaMaxFre; }
    float doaFreq() const { return m_doaFreq; }
    float doaFregValue() const { return m_doaFregValue; }
    float doa() const { return m_doa; }
    float doaValue() const { return m_doaValue; }
    bool haveDoaMode() const { return m_haveDoaMode; }
    bool isMirrorVec() const { return m_isMirrorVec; }
    float frequency() const { return m_frequency; }
    bool isReadingFile() const { return m_isReadingFile; }
    bool isSavingFile() const { return m_isSavingFile; }
    // An integer and not a flag. It starts at 100, which counts as true in a condition, so compare
    // it with a number instead of testing it as a boolean.
    int isHaveDem() const { return m_isHaveDem; }
    bool demodulation() const { return m_demodulation; }
    bool pauseWindow() const { return m_pauseWindow; }
    double showImageWidth() const { return m_showImageWidth; }
    double showImageHeight() const { return m_showImageHeight; }
    // The property is declared CONSTANT, so QML reads it without watching for changes. Should the
    // margin ever become variable, the property needs a notify signal in place of CONSTANT, or
    // bindings would keep the first value.
    double showImageMargin() const { return kShowImageMargin; }
    bool sumDemodulation() const { return m_sumDemodulation; }
    int sumPointValue() const { return m_sumPointValue; }
    bool isShowSonarScale() const { return m_isShowSonarScale; }
    double screenProjectionWidth() const { return m_screenProjectionWidth; }
    double screenProjectionHeight() const { return m_screenProjectionHeight; }
    double screenProjectionPixelRatio() const { return m_screenProjectionPixelRatio; }
    double showImagePixelRatio() const { return m_showImagePixelRatio; }
    bool isArm() const { return m_isArm; }
    float trx25DDirectionAngle() const { return m_trx25DDirectionAngle; }
    int vt25DModeFlag() const { return m_vt25DModeFlag; }
    int aesaModeFlag() const { return m_aesaModeFlag; }
    uint8_t aesaMode() const { return m_aesaMode; }

    // Listeners connected directly run inside the setter, before it returns. A listener may write
    // the same property back: the second write finds an equal value and stops there, which is what
    // ends such a loop. A setter that notified without the change test could recurse without end.
    void setPackType(uint8_t value);
    void setDataWidth(uint8_t value);
    void setPackTime1(uint32_t value);
    void setPackTime2(uint16_t value);
    void setNumPerRow(uint16_t value);
    void setNumPerCol(uint16_t value);
    void setRowNumPerPack(uint16_t value);
    void setRowSerialNum(uint16_t value);
    void setPackSerialNum(uint16_t value);
    void setPackNumPerFrame(uint16_t value);
    void setFrameSerialNum(uint32_t value);
    void setDeviceName(const QString &value);
    void setWorkMode(uint8_t value);
    // The fuzzy comparison for float treats two values as equal when their difference times 100000
    // is no larger than the smaller magnitude. From 1500, a write of 1500.01 gives 1000 against
    // 1500 and is dropped, while 1500.02 gives 2000 and is stored. A dropped write leaves the old
    // value in place, so slow drift adds up against it and gets through in the end.
    void setAcousticVelocity(float value);
    void setDataHeight(uint32_t value);
    void setMaxDist(float value);
    void setDistReso(float value);
    void setHorAngleReso(float value);
    void setVerAngleReso(float value);
    // The fuzzy rule is relative, so the smallest step that registers grows with the value: near
    // 10 it is about 0.0001, near 100 about 0.001. From 0 any other value registers, because the
    // smaller magnitude is then 0. NaN equals nothing under this rule, so writing NaN counts as a
    // change each time, even when NaN is already stored.
    void setLongitude(float value);
    void setLatitude(float value);
    void setAltitude(float value);
    void setStatus(float value);
    void setYaw(float value);
    void setPitch(float value);
    void setRoll(float value);
    void setSpeed(float value);
    void setDirection(float value);
    void setSyncModel(uint8_t value);
    void setWorkCycle(float value);
    // A C++ caller passing a wider integer has it reduced modulo 256 before the setter sees it:
    // 300 arrives as 44. Check the range before the call, since the setter cannot tell the two
    // apart. The other uint8_t setters behave the same way.
    void setPower(uint8_t value);
    void setSigModel(uint8_t value);
    void setTVGSet(uint8_t value);
    void setSyncDelay(uint32_t value);
    void setWindowFunc(uint8_t value);
    void setTVGA(float value);
    void setTVGB(float value);
    void setTVGC(float value);
    void setBrightness(uint8_t value);
    void setDynImprove(uint8_t value);
    void setPress(float value);
    void setTemp1(float value);
    void setTemp2(float value);
    // Does not touch statusUtcTime, which has its own member and is written through
    // setStatusFrame(). Code that has to follow every frame uses this property; text that only has
    // to be readable uses the other.
    void setUtcTime(uint64_t value);
    void setGamma(float value);
    void setWorkModeNum(uint8_t value);
    void setMaxRange(float value);
    void setBrightnessBase(int value);
    // Lists compare element by element and in order, so the same entries in another order count as
    // a change and are announced. Keep a stable order when filling the list, or views bound to it
    // will be refreshed for nothing.
    void setSearchedNameAndIp(const QStringList &value);
    void setUserStatus(UserStatus value);
    void setConnectStatus(ConnectStatus value);
    void setHostIp(const QString &value);
    void setHostUdpPort(const QString &value);
    void setDstIp(const QString &value);
    void setLinkHealthLine(const QString &value);
    void setLinkHealthTable(const QString &value);
    // A plain int, so the compiler accepts numbers that are no SonarStatusText::Status; convert
    // from that enumeration at the call. This value, noData and headLost are separate facts:
    // frames can stop, or the link can close, while the last action on the head stays the same.
    void setSonarStatus(int value);
    void setNoData(bool value);
    void setHeadLost(bool value);
    void setHasFrame(bool value);
    void setRecordingBadge(const QString &value);
    void setRecordingSpaceLow(bool value);
    void setIsScreenProjection(bool value);
    void setIsMirrorHor(bool value);
    void setIsAvoidCollision(bool value);
    void setIsDemodulatingChart(bool value);
    // The two origin coordinates are separate properties with separate signals, so listeners see
    // an intermediate point. Moving from (10, 20) to (30, 40) passes through (30, 20) when X is
    // written first. A listener that needs a matching pair has to tolerate that step or wait until
    // both writes are done.
    void setSonarInScreenOriginX(double value);
    void setSonarInScreenOriginY(double value);
    void setScreenActualRatio(double value);
    void setColorTable(ColorTable::colorName value);
    // A refused text changes nothing, so no signal follows either. A caller that has to know the
    // outcome reads videoCodec() afterwards; a selection control in the scene should be set back
    // from that value as well.
    void setVideoCodec(const QString &value);
    void setArcCount(int value);
    void setChordCount(int value);
    void setSupportWorkModel(const QStringList &value);
    void setIsDoaData(bool value);
    void setDoaMinAngle(float value);
    void setDoaMaxAngle(float value);
    void setDoaMinFre(float value);
    void setDoaMaxFre(float value);
    void setDoaFreq(float value);
    void setDoaFregValue(float value);
    void setDoa(float value);
    void setDoaValue(float value);
    void setHaveDoaMode(bool value);
    void setIsMirrorVec(bool value);
    void setFrequency(float value);
    void setIsReadingFile(bool value);
    void setIsSavingFile(bool value);
    void setIsHaveDem(int value);
    void setDemodulation(bool value);
    void setPauseWindow(bool value);
    // Width and height are announced one after the other, as with the origin, so for a moment the
    // new width stands beside the old height. An aspect ratio computed on the first signal can be
    // wrong until the second one arrives.
    void setShowImageWidth(double value);
    void setShowImageHeight(double value);
    void setSumDemodulation(bool value);
    void setSumPointValue(int value);
    void setIsShowSonarScale(bool value);
    void setScreenProjectionWidth(double value);
    void setScreenProjectionHeight(double value);
    void setScreenProjectionPixelRatio(double value);
    void setShowImagePixelRatio(double value);
    void setIsArm(bool value);
    void setTrx25DDirectionAngle(float value);
    void setVt25DModeFlag(int value);
    void setAesaModeFlag(int value);
    void setAesaMode(uint8_t value);

    // The parameter type is written with its class name on purpose: the meta-object system records
    // parameter types as they are spelled, and the qualified spelling matches the name under which
    // the enumeration is registered. Keep it when adding invokables, slots or signals that take
    // these types.
    Q_INVOKABLE bool f_userStatusIsPlus(InformationCenter::UserStatus inUserStatus) const;
    Q_INVOKABLE bool f_userStatusIsPro(InformationCenter::UserStatus inUserStatus) const;
    Q_INVOKABLE bool f_userStatusIsLite(InformationCenter::UserStatus inUserStatus) const;
    // The system clipboard may only be used from the GUI thread, so this call belongs there even
    // though it sets no property. QML finds invokable methods by name at run time: renaming one
    // still compiles and fails only when the scene calls it.
    Q_INVOKABLE void f_setSaveFileNameToClipboard();
    // An invokable and not a property, so there is no signal when the machine's addresses change.
    // A binding on it keeps its first answer; call it again when the list has to be current, for
    // example on opening a dialog.
    Q_INVOKABLE QStringList f_getHostIpAddrs() const;
    // These three helpers let the scene set the state without naming an enumeration value. They
    // change the same state as the property, so they too are for the GUI thread only.
    Q_INVOKABLE void f_setConnectStatusNone();
    Q_INVOKABLE void f_setConnectStatusTryConnect();
    Q_INVOKABLE void f_setConnectStatusConnected();
    // These three test the hub's current status; the argument is not consulted.
    Q_INVOKABLE bool f_connectStatusIsNone(InformationCenter::ConnectStatus inConnectStatus) const;
    // A QML binding does not notice which properties a C++ method reads internally. Passing the
    // m_connectStatus property as the argument is what makes the binding depend on it and run
    // again on a change, so the argument has a use although its value is ignored.
    Q_INVOKABLE bool
    f_connectStatusIsTryConnect(InformationCenter::ConnectStatus inConnectStatus) const;
    Q_INVOKABLE bool
    f_connnectStatusIsConnected(InformationCenter::ConnectStatus inConnectStatus) const;
    // Takes the number as a signed int, so a negative value or one past the end of the table can
    // arrive here; workModeEntry() is the check for that. The table belongs to the last connected
    // sonar, so the same number can stand for another range after a new connection.
    Q_INVOKABLE void f_updateMaxRange(int inWorkModel);
    Q_INVOKABLE void fUpdateFrequency(int inWorkModel);
    // Time values that come from the scene have already been QML numbers, so the 2^53 limit
    // described at utcTime() applies to this argument too.
    Q_INVOKABLE QString fGetBeiJingTimeFromUTC(uint64_t inUTCTime) const;
    Q_INVOKABLE QString fToFixedRemoveInvalidZeroAndDot(double inNumber, int inPrecision) const;

    // Copies the header fields of the frame being shown; once per displayed frame.
    void f_updatePackageInfo(const KtForwardSDK::packageInfo &inInfo);
    // Applies a sonar's device information record after a connection. The
    // record comes from the network: missing bytes read as zero, extra bytes
    // are ignored.
    void f_updateDeviceInfo(const QByteArray &inRecord);

public slots:
    // Being slots of an object in the GUI thread, these can be connected to a worker's own
    // signals: automatic delivery then queues the call into the GUI thread with copies of the
    // arguments. A worker must not call them directly, as that would run them in its own thread.
    void slotsIsDoaData(bool dataType);
    // Minimum and maximum arrive in one call, so a queued delivery cannot separate them or mix the
    // bounds of two reports.
    void slotsDoaFre(float min, float max);
    void slotsDoaAngle(float min, float max);

signals:
    // The notify signals carry no value; the receiver reads the property. With a queued connection
    // it therefore sees the value at the time of delivery: if a property goes from 1 to 2 to 3
    // before the receiver runs, it is called twice and reads 3 both times.
    void packTypeChanged();
    void dataWidthChanged();
    void packTime1Changed();
    void packTime2Changed();
    void numPerRowChanged();
    void numPerColChanged();
    void rowNumPerPackChanged();
    void rowSerialNumChanged();
    void packSerialNumChanged();
    void packNumPerFrameChanged();
    void frameSerialNumChanged();
    void deviceNameChanged();
    void workModeChanged();
    void acousticVelocityChanged();
    void dataHeightChanged();
    void maxDistChanged();
    void distResoChanged();
    void horAngleResoChanged();
    void verAngleResoChanged();
    void longitudeChanged();
    void latitudeChanged();
    void altitudeChanged();
    void statusChanged();
    void yawChanged();
    void pitchChanged();
    void rollChanged();
    void speedChanged();
    void directionChanged();
    void syncModelChanged();
    void workCycleChanged();
    void powerChanged();
    void sigModelChanged();
    void TVGSetChanged();
    void syncDelayChanged();
    void windowFuncChanged();
    void TVGAChanged();
    void TVGBChanged();
    void TVGCChanged();
    void brightnessChanged();
    void dynImproveChanged();
    void pressChanged();
    void temp1Changed();
    void temp2Changed();
    void utcTimeChanged();
    void gammaChanged();
    void workModeNumChanged();
    void maxRangeChanged();
    void brightnessBaseChanged();
    void searchedNameAndIpChanged();
    void userStatusChanged();
    void connectStatusChanged();
    void hostIpChanged();
    void hostUdpPortChanged();
    void dstIpChanged();
    void linkHealthLineChanged();
    // Serves both statusFrameSerialNum and statusUtcTime, so a binding on either one runs again
    // when only the other has changed.
    void statusFrameChanged();
    void linkHealthTableChanged();
    void sonarStatusChanged();
    void noDataChanged();
    void headLostChanged();
    // Also when the interface language changes.
    void sonarStatusTextChanged();
    void hasFrameChanged();
    void recordingBadgeChanged();
    void recordingSpaceLowChanged();
    void isScreenProjectionChanged();
    // The notify signal of isMirrorHor, whose name it does not follow. C++ connections have to use
    // this spelling. The same applies to isDemodulatingCharChanged, which belongs to
    // isDemodulatingChart.
    void mirrorHorChanged();
    void isAvoidCollisionChanged();
    void isDemodulatingCharChanged();
    void sonarInScreenOriginXChanged();
    void sonarInScreenOriginYChanged();
    void screenActualRatioChanged();
    void colorTableChanged();
    void videoCodecChanged();
    void arcCountChanged();
    void chordCountChanged();
    void supportWorkModelChanged();
    void isDoaDataChanged();
    void doaMinAngleChanged();
    void doaMaxAngleChanged();
    void doaMinFreChanged();
    void doaMaxFreChanged();
    void doaFreqChanged();
    void doaFregValueChanged();
    void doaChanged();
    void doaValueChanged();
    void haveDoaModeChanged();
    void isMirrorVecChanged();
    void frequencyChanged();
    void isReadingFileChanged();
    void isSavingFileChanged();
    void isHaveDemChanged();
    void demodulationChanged();
    void pauseWindowChanged();
    void showImageWidthChanged();
    void showImageHeightChanged();
    void sumDemodulationChanged();
    void sumPointValueChanged();
    void isShowSonarScaleChanged();
    void screenProjectionWidthChanged();
    void screenProjectionHeightChanged();
    void screenProjectionPixelRatioChanged();
    void showImagePixelRatioChanged();
    void isArmChanged();
    void trx25DDirectionAngleChanged();
    void vt25DModeFlagChanged();
    void aesaModeFlagChanged();
    void aesaModeChanged();
    // Declared for the scene's sake; no property uses them and nothing emits them.
    void devIpChanged();
    void sonarImgActualWidthChanged();
    void sonarImgActualHeightChanged();
    void sonarInScreenMaxDistChanged();
    // A connection to this signal is accepted but its handler never runs. To follow a change of
    // language for the state texts, use sonarStatusTextChanged.
    void languageChanged();
    void startPointChanged();

    // From here on the signals are requests and reports rather than property notifications. An
    // emitter gets no result back, and with no receiver connected the emission does nothing, so an
    // outcome has to come as another signal. Arguments are copied for queued delivery; a type of
    // one's own in a new signal must be known to Qt's meta-type system, or the queued call cannot
    // be made.
    void sigScreenShotOnlySonar();
    void sigScreenShotGrid();
    void sigDBToEvd(QStringList inFileList);
    // Reaches 1 when every file has been converted. A run that stops early ends with
    // sigEvdTransformFailed instead, so whatever shows the progress has to close on either signal
    // and not wait for 1 alone.
    void sigEvdTransformProcess(double inProcess);
    // An EVD export that ended before converting every file (progress never reached 1).
    void sigEvdTransformFailed(QString inMsg);
    void sigDBToImage(int inFormat, bool inOn);
    void sigDelayConnect();
    void sigReadFile(QString inFileName);
    void sigStopReadFile();
    // The total and the current frame travel as text, while sigGotoFrame takes an int. Convert
    // before comparing or calculating: as text, "9" sorts after "10".
    void sigTotalFrame(QString inTotalFrame);
    void sigCurFrame(QString inCurFrame);
    // Share (0 to 1) of a record being indexed before it plays.
    void sigReadFileProgress(double inProgress);
    void sigReadFileRate(double inRate);
    // Carries the wanted state and does not toggle, so sender and receiver cannot get out of step
    // when a request is sent twice.
    void sigPause(bool inPauseOrNot);
    void sigGotoFrame(int inFrame);
    void sigSaveFile(QString inFileName);
    void sigStopSaveFile();
    void sigCreateSearchThread(bool inCreateSearchThread);
    void sigSearching(bool inSearcing);
    void sigConnecting(bool inConnecting, QString inIp);
    void sigTryConnectFailed(QString inMsg);
    void sigStartScreenProjection();
    void sigStopScreenProjection();
    void sigUpdateAvoidCollisionMsgs(QString inMsgs);
    void sigSelectDemodulatingChannel(int inChannel, int inPart);
    void sigBrightnessOffset(int inOffset);
    // The gamma offset is sent as text, unlike the integer brightness offset, so the receiver has
    // to parse it and decide what to do when the text is not a number.
    void sigGammaOffset(QString inGammaOffset);
    void sigMixImgPixCount(int inMixCount);
    void sigTipsDialog(QString inTitle, QString inMsg);
    void sigNoScreen();
    void sigTipsCMD(QString inMsg);
    // A failure the user must see: a red tip that stays until it is read.
    void sigTipsWarning(QString inMsg);
    void sigDoaFre(float doaFreData);
    void sigDoaAngle(float doaAngleData);
    void sigDBToMP4(QStringList inFileName);
    // The video counterpart of sigEvdTransformProcess: 1 means all files are done, and
    // sigDBToMP4Failed is the other possible end. Handle both, or a failed export leaves its
    // progress display open.
    void sigDBToMP4ChangedRatio(double inRatio);
    // A video export that ended before converting every file (progress never reached 1).
    void sigDBToMP4Failed(QString inMsg);

protected:
    // A new interface language: the state texts read differently.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // T is deduced from both arguments, which must therefore have exactly the same type:
    // assign(m_packType, 1) would not compile, since it gives uint8_t and int. Only the
    // declaration is here, so it can be used only in a source file that also sees the body.
    template<typename T>
    bool assign(T &member, const T &value);
    // Entry inWorkModel of the work-mode table, or nothing for a number outside it.
    std::optional<std::size_t> workModeEntry(int inWorkModel) const;
    // Takes an index that has already been checked, so call it only with the content of a filled
    // workModeEntry() result. Test that result with has_value() and not by comparing the number
    // with 0, because index 0 is a valid entry.
    float workModeFrequency(std::size_t entry) const;
    // Follows the same rule as workModeFrequency(). The entry is valid only for the record it was
    // looked up in: f_updateDeviceInfo() replaces the table, so look the entry up again instead of
    // keeping it across a connection.
    float workModeMaxRange(std::size_t entry) const;
    // The reference to an array fixes the size at 15 in the type, so a pointer or a field of
    // another length does not compile. The type does not promise a terminating zero: a name may
    // fill all 15 characters, and reading must stop there.
    void updateDeviceNameFromPacket(const char (&field)[15]);

    static constexpr double kShowImageMargin = 0.08;

    // Every number, flag and enumeration below has an initial value, so each getter is defined
    // before the first packet or connection. Keep this for new members: a plain number without an
    // initialiser would hold an arbitrary value, and the first write would be compared with it.
    uint8_t m_packType{0};
    uint8_t m_dataWidth{0};
    uint32_t m_packTime1{0};
    uint16_t m_packTime2{0};
    uint16_t m_numPerRow{0};
    uint16_t m_numPerCol{0};
    uint16_t m_rowNumPerPack{0};
    uint16_t m_rowSerialNum{0};
    uint16_t m_packSerialNum{0};
    uint16_t m_packNumPerFrame{0};
    uint32_t m_frameSerialNum{0};
    QString m_deviceName;
    uint8_t m_workMode{0};
    float m_acousticVelocity{0};
    uint32_t m_dataHeight{0};
    float m_maxDist{0};
    float m_distReso{0};
    float m_horAngleReso{90};
    float m_verAngleReso{0};
    float m_longitude{0};
    float m_latitude{0};
    float m_altitude{0};
    float m_status{0};
    float m_yaw{0};
    float m_pitch{0};
    float m_roll{0};
    float m_speed{0};
    float m_direction{0};
    uint8_t m_syncModel{0};
    float m_workCycle{0};
    uint8_t m_power{0};
    uint8_t m_sigModel{0};
    uint8_t m_TVGSet{0};
    uint32_t m_syncDelay{0};
    uint8_t m_windowFunc{0};
    float m_TVGA{0};
    float m_TVGB{0};
    float m_TVGC{0};
    uint8_t m_brightness{0};
    uint8_t m_dynImprove{0};
    float m_press{0};
    float m_temp1{0};
    float m_temp2{0};
    uint64_t m_utcTime{0};
    float m_gamma{0};
    uint8_t m_workModeNum{1};
    float m_maxRange{0};
    int m_brightnessBase{16};
    QStringList m_searchedNameAndIp;
    // Written out because a zero-initialised UserStatus would be Plus.
    UserStatus m_userStatus{UserStatus::Lite};
    ConnectStatus m_connectStatus{ConnectStatus::None};
    QString m_hostIp{QStringLiteral("127.0.0.1")};
    QString m_hostUdpPort{QStringLiteral("5008")};
    QString m_dstIp{QStringLiteral("192.168.1.100")};
    QString m_linkHealthLine;
    uint32_t m_statusFrameSerialNum{0};
    uint64_t m_statusUtcTime{0};
    QString m_linkHealthTable;
    // sonarStatusText() can be asked for before the scene has written a status, so 0 has to remain
    // a value that the text code understands.
    int m_sonarStatus{0};
    bool m_noData{false};
    bool m_headLost{false};
    bool m_hasFrame{false};
    QString m_recordingBadge;
    bool m_recordingSpaceLow = false;
    bool m_isScreenProjection{false};
    bool m_isMirrorHor{false};
    bool m_isAvoidCollision{false};
    bool m_isDemodulatingChart{false};
    double m_sonarInScreenOriginX{0};
    double m_sonarInScreenOriginY{0};
    double m_screenActualRatio{0};
    ColorTable::colorName m_colorTable{ColorTable::Orange};
    QString m_videoCodec{QStringLiteral("h264")};
    // Setters compare with these defaults too: on a fresh hub setArcCount(3) or
    // setBrightnessBase(16) changes nothing and sends no signal. A view that waits for the first
    // notification would stay unset, so it has to read the property when it is created.
    int m_arcCount{3};
    int m_chordCount{3};
    QStringList m_supportWorkModel;
    bool m_isDoaData{false};
    float m_doaMinAngle{0};
    float m_doaMaxAngle{0};
    float m_doaMinFre{0};
    float m_doaMaxFre{0};
    float m_doaFreq{0};
    float m_doaFregValue{0};
    float m_doa{0};
    float m_doaValue{0};
    bool m_haveDoaMode{false};
    bool m_isMirrorVec{false};
    float m_frequency{0};
    bool m_isReadingFile{false};
    bool m_isSavingFile{false};
    int m_isHaveDem{100};
    bool m_demodulation{false};
    bool m_pauseWindow{false};
    double m_showImageWidth{0};
    double m_showImageHeight{0};
    bool m_sumDemodulation{true};
    int m_sumPointValue{0};
    bool m_isShowSonarScale{true};
    double m_screenProjectionWidth{0};
    double m_screenProjectionHeight{0};
    // 1.0 is the neutral ratio, so sizes multiplied or divided by it stay as they are until the
    // scene reports the real one; a start value of 0 would turn them into zero or infinity. The
    // same holds for m_showImagePixelRatio.
    double m_screenProjectionPixelRatio{1.0};
    double m_showImagePixelRatio{1.0};
    bool m_isArm{false};
    float m_trx25DDirectionAngle{0};
    int m_vt25DModeFlag{0};
    int m_aesaModeFlag{0};
    uint8_t m_aesaMode{0};

    // The device information record of the last connection; the work-mode
    // table is read from it. All zero before the first connection.
    std::array<uint8_t, KtForwardSDK::DeviceInfoRecord::kSize> m_deviceRecord{};
};
