/*
 * Checks the hub that holds the program's state as properties: which writes count as a change,
 * what is notified and logged, and how binary records from the device turn into property values.
 * Two builders write such records at fixed byte offsets, and the hub decodes them through its
 * packet and device information updates. Spies on the notify signals and a log capture show the
 * side effects. Further tests cover lookups by work mode, text formatting, the clipboard and
 * changes posted from a worker thread. Each test builds its own hub, so no state passes from one
 * to the next.
 */
#include "common/LogCapture.h"
#include "core/InformationCenter.h"
#include "core/PostToHub.h"
#include "sdk/DeviceInfoRecord.h"
#include "sdk/packageInfo.h"

#include <QClipboard>
#include <QDate>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using KtForwardSDK::packageInfo;
namespace Record = KtForwardSDK::DeviceInfoRecord;

namespace {

// NaN is unequal even to itself, so a setter that compares old and new values sees a change each
// time it is written.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A packet header written byte by byte at the wire offsets, independently of
// the struct, so that a wrong offset or an aligned read shows up.
class RawHeader
{
public:
    // Fields that a test does not write read as zero, which also means packet type 0 and no beams.
    RawHeader() { m_bytes.fill(0); }
    // The template argument fixes how many bytes are written, so callers name it rather than let a
    // literal decide. memcpy allows odd offsets such as the float at 109. The offset is not
    // checked and must leave room for the value inside the header.
    template<typename T>
    RawHeader &put(std::size_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    // The name field covers bytes 32 to 46. It is cleared first so that a short name leaves
    // nothing of a longer one behind. The size is passed in because a name may contain a zero
    // byte, and it must not exceed 15, or the copy runs into the work mode at 47.
    RawHeader &name(const char *text, std::size_t size)
    {
        std::memset(m_bytes.data() + 32, 0, 15);
        std::memcpy(m_bytes.data() + 32, text, size);
        return *this;
    }
    // The bytes are laid over the struct as they are, so the header buffer must be at least as
    // large as the struct.
    packageInfo info() const
    {
        packageInfo info;
        std::memcpy(&info, m_bytes.data(), sizeof info);
        return info;
    }

private:
    std::array<uint8_t, KtForwardSDK::kPacketHeaderSize> m_bytes;
};

// A header with a distinct value in every field the hub reads.
RawHeader fullHeader()
{
    RawHeader h;
    // Type 0 and 256 beams matter for the angle at offset 64, which the hub converts with them.
    // The name is given with 10 bytes, so text follows its terminating zero and the hub has to
    // stop at "S1".
    h.put<uint8_t>(0, 0).put<uint8_t>(1, 1).put<uint32_t>(2, 0x01020304u).put<uint16_t>(6, 0x0506)
        .put<uint16_t>(8, 256).put<uint16_t>(10, 512).put<uint16_t>(12, 4).put<uint16_t>(14, 12)
        .put<uint16_t>(16, 3).put<uint16_t>(18, 128).put<uint32_t>(20, 777777u)
        .name("S1\0garbage", 10).put<uint8_t>(47, 2).put<float>(48, 1500.5f)
        .put<uint32_t>(52, 640u).put<float>(56, 40.0f).put<float>(60, 0.02f).put<float>(64, 0.5f)
        .put<float>(68, 20.0f).put<float>(72, 120.25f).put<float>(76, 30.5f).put<float>(80, -3.0f)
        .put<float>(84, 7.0f).put<float>(88, 181.5f).put<float>(92, -2.5f).put<float>(96, 1.25f)
        .put<float>(100, 2.0f).put<float>(104, 90.0f).put<uint8_t>(108, 1).put<float>(109, 0.125f)
        .put<uint8_t>(113, 3).put<uint8_t>(114, 4).put<uint8_t>(115, 5).put<uint32_t>(116, 123456u)
        .put<uint8_t>(120, 2).put<float>(121, 1.5f).put<float>(125, 2.5f).put<float>(129, 3.5f)
        .put<uint8_t>(133, 60).put<uint8_t>(134, 1).put<uint8_t>(135, 6).put<float>(136, 1234.0f)
        .put<float>(140, 21.5f).put<float>(144, 22.5f).put<uint64_t>(148, 1715000000123ull)
        .put<float>(168, 0.8f).put<float>(176, 37500.0f).put<float>(180, 4.5f)
        .put<float>(184, -12.0f).put<float>(188, 6.5f).put<float>(192, 33.0f);
    return h;
}

// A device information record built at the documented offsets.
class DeviceRecord
{
public:
    // The record starts at full length and all zero. Tests of truncated answers cut it afterwards.
    DeviceRecord() : m_bytes(Record::kSize, '\0') {}
    // Writing through data() detaches the array first, so a copy handed out earlier by bytes()
    // does not change with it.
    template<typename T>
    DeviceRecord &put(std::size_t offset, T value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
        return *this;
    }
    // The count and the flags are independent, so a test can announce fewer or more modes than it
    // marks. Flags start at byte 30, one per mode; with more than eight they run into bytes 38 and
    // 39, which hold the two mode flags tested below.
    DeviceRecord &modes(uint8_t count, std::vector<uint8_t> selectable)
    {
        put<uint8_t>(28, count);
        for (std::size_t i = 0; i < selectable.size(); ++i)
            put<uint8_t>(30 + i, selectable[i]);
        return *this;
    }
    // Entries are 96 bytes apart, with the range 56 bytes behind the frequency. Mode 1 therefore
    // has its frequency at 224 and its range at 280.
    DeviceRecord &entry(std::size_t mode, float frequency, float maxRange)
    {
        return put<float>(128 + 96 * mode, frequency).put<float>(184 + 96 * mode, maxRange);
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// One spy per notify signal of the hub, by property name.
class NotifySpies
{
public:
    // Spies count from their creation, so build this after the setup whose signals should not
    // show.
    explicit NotifySpies(InformationCenter &hub)
    {
        const QMetaObject *meta = hub.metaObject();
        // Starting at the property offset leaves out the properties inherited from QObject.
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            if (property.hasNotifySignal())
                m_spies.emplace_back(property.name(),
                                     std::make_unique<QSignalSpy>(&hub, property.notifySignal()));
        }
    }
    // Names come out in the order in which the hub declares its properties, and expected lists
    // must follow that order.
    QStringList notified() const
    {
        QStringList names;
        for (const auto &[name, spy] : m_spies) {
            if (spy->count() > 0)
                names << name;
        }
        return names;
    }

private:
    // A spy is a QObject and can be neither copied nor moved, so the vector holds pointers to
    // them.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

class tst_InformationCenter : public QObject
{
    Q_OBJECT
private slots:
    void videoCodecSetting_data();
    void videoCodecSetting();
    void defaults_data();
    void defaults();
    void constructionLogsRangeLimitOnce();
    void floatComparison_data();
    void floatComparison();
    void doubleComparison_data();
    void doubleComparison();
    void frequencyComparesExactlyAndAlwaysLogs();
    void changeLogs_data();
    void changeLogs();
    void horizontalAngle_data();
    void horizontalAngle();
    void packageUpdateReadsEveryField();
    void packageUpdateNotifiesOnlyChangedFields();
    void packageUpdateConvertsAngleWithItsOwnGeometry();
    void packageNameWithoutTerminator();
    void deviceInfoModes_data();
    void deviceInfoModes();
    void deviceInfoEmptyModeListKeepsPreviousList();
    void deviceInfoCapability_data();
    void deviceInfoCapability();
    void deviceInfoResetsModeAndAppliesEntryZero();
    void deviceInfoShortRecordReadsAsZero();
    void workModeLookups();
    void workModeLookupOutsideTable_data();
    void workModeLookupOutsideTable();
    void frequencyLockedDuringPlayback();
    void connectStatusSettersAlwaysNotify();
    void statusTests();
    void doaSlotsNotifyUnconditionally();
    void toFixed_data();
    void toFixed();
    void clipboardFileNamePrefix();
    void hostAddressesAreIpv4();
    void workerChangesArriveInGuiThread();
};

void tst_InformationCenter::defaults_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("horAngleReso") << "horAngleReso" << QVariant(60.0f);
    QTest::newRow("maxDist") << "maxDist" << QVariant(90.0f);
    QTest::newRow("maxRange") << "maxRange" << QVariant(150.0f);
    // The variant has to hold a uint8_t like the property, so the type is named here instead of
    // being left to the literal.
    QTest::newRow("workModeNum") << "workModeNum" << QVariant::fromValue<uint8_t>(1);
    QTest::newRow("brightnessBase") << "brightnessBase" << QVariant(16);
    QTest::newRow("hostIp") << "hostIp" << QVariant(QStringLiteral("127.0.0.1"));
    QTest::newRow("hostUdpPort") << "hostUdpPort" << QVariant(QStringLiteral("5008"));
    QTest::newRow("dstIp") << "dstIp" << QVariant(QStringLiteral("192.168.1.100"));
    QTest::newRow("isHaveDem") << "isHaveDem" << QVariant(100);
    QTest::newRow("arcCount") << "arcCount" << QVariant(3);
    QTest::newRow("chordCount") << "chordCount" << QVariant(3);
    QTest::newRow("showImageMargin") << "showImageMargin" << QVariant(0.08);
    QTest::newRow("sumDemodulation") << "sumDemodulation" << QVariant(true);
    QTest::newRow("isShowSonarScale") << "isShowSonarScale" << QVariant(true);
    QTest::newRow("screenProjectionPixelRatio") << "screenProjectionPixelRatio" << QVariant(1.0);
    QTest::newRow("showImagePixelRatio") << "showImagePixelRatio" << QVariant(1.0);
    QTest::newRow("frequency") << "frequency" << QVariant(0.0f);
    QTest::newRow("deviceName") << "deviceName" << QVariant(QString());
    QTest::newRow("colorTable") << "colorTable" << QVariant::fromValue(ColorTable::Orange);
    // The last two rows use the names under which the properties are registered, which begin with
    // "m_"; the row labels do not.
    QTest::newRow("userStatus") << "m_userStatus"
                                << QVariant::fromValue(InformationCenter::UserStatus::Lite);
    QTest::newRow("connectStatus") << "m_connectStatus"
                                   << QVariant::fromValue(InformationCenter::ConnectStatus::None);
}

void tst_InformationCenter::defaults()
{
    QFETCH(QString, property);
    QFETCH(QVariant, expected);
    InformationCenter hub;
    const QVariant value = hub.property(property.toLatin1().constData());
    // A misspelt property name yields an invalid variant, and this check reports the name instead
    // of a confusing mismatch.
    QVERIFY2(value.isValid(), qPrintable(property));
    QCOMPARE(value, expected);
}

void tst_InformationCenter::constructionLogsRangeLimitOnce()
{
    // The capture must exist before the hub, because the expected line is written during
    // construction.
    LogCapture log;
    InformationCenter hub;
    QCOMPARE(log.lines(), QStringList{QStringLiteral("设置最大距离限制： 150")});
}

void tst_InformationCenter::floatComparison_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("to");
    QTest::addColumn<bool>("notifies");
    // The expected results fit the fuzzy rule that two floats are equal when their difference
    // times 100000 is at most the smaller magnitude. From zero that magnitude is 0, so even a tiny
    // step is a change. For 100.0005 and 100 the product is about 50, below 100, and nothing
    // happens; for 100 and 100.002 it is about 200, and the property notifies.
    QTest::newRow("zero to tiny") << QByteArray("yaw") << 0.0f << 0.000001f << true;
    QTest::newRow("tiny to zero") << QByteArray("pitch") << 0.000001f << 0.0f << true;
    QTest::newRow("within 1e-5 relative") << QByteArray("maxDist") << 100.0005f << 100.0f << false;
    QTest::newRow("beyond 1e-5 relative") << QByteArray("maxDist") << 100.0f << 100.002f << true;
    QTest::newRow("negative within") << QByteArray("TVGA") << -5.0f << -5.00001f << false;
    QTest::newRow("sign change") << QByteArray("roll") << 1.0f << -1.0f << true;
    QTest::newRow("zero to zero") << QByteArray("gamma") << 0.0f << 0.0f << false;
    QTest::newRow("NaN to NaN") << QByteArray("press") << kNaN << kNaN << true;
}

void tst_InformationCenter::floatComparison()
{
    QFETCH(QByteArray, property);
    QFETCH(float, from);
    QFETCH(float, to);
    QFETCH(bool, notifies);
    InformationCenter hub;
    // The start value is set before the spy exists, so only the second write is counted.
    // setProperty returns false for an unknown name or an unsuitable type.
    QVERIFY(hub.setProperty(property, from));
    // The property is known only by name, so its notify signal has to be looked up in the meta
    // object.
    const QMetaProperty meta =
        hub.metaObject()->property(hub.metaObject()->indexOfProperty(property));
    QSignalSpy spy(&hub, meta.notifySignal());
    QVERIFY(hub.setProperty(property, to));
    QCOMPARE(spy.count(), notifies ? 1 : 0);
    // A write that is treated as no change must also leave the old value in place, so 100.0005
    // stays and is not replaced by 100. NaN needs its own test because it never equals the
    // expected NaN.
    const float stored = hub.property(property).toFloat();
    const float expected = notifies ? to : from;
    QVERIFY(std::isnan(expected) ? std::isnan(stored) : stored == expected);
}

void tst_InformationCenter::doubleComparison_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<bool>("notifies");
    QTest::newRow("zero to tiny") << QByteArray("screenActualRatio") << 0.0 << 1e-300 << true;
    // For doubles the factor is 1e12. A step of 1e-13 from 1.0 gives 0.1, below 1, and is ignored;
    // a step of 1e-10 gives 100 and counts.
    QTest::newRow("within 1e-12 relative") << QByteArray("sonarInScreenOriginX") << 1.0
                                           << 1.0 + 1e-13 << false;
    // A change the single-precision rule would swallow.
    QTest::newRow("beyond 1e-12 relative") << QByteArray("sonarInScreenOriginY") << 1.0
                                           << 1.0 + 1e-10 << true;
    QTest::newRow("to zero") << QByteArray("showImageWidth") << 968.0 << 0.0 << true;
}

void tst_InformationCenter::doubleComparison()
{
    QFETCH(QByteArray, property);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(bool, notifies);
    InformationCenter hub;
    QVERIFY(hub.setProperty(property, from));
    const QMetaProperty meta =
        hub.metaObject()->property(hub.metaObject()->indexOfProperty(property));
    QSignalSpy spy(&hub, meta.notifySignal());
    QVERIFY(hub.setProperty(property, to));
    QCOMPARE(spy.count(), notifies ? 1 : 0);
    QCOMPARE(hub.property(property).toDouble(), notifies ? to : from);
}

void tst_InformationCenter::frequencyComparesExactlyAndAlwaysLogs()
{
    InformationCenter hub;
    QSignalSpy spy(&hub, &InformationCenter::frequencyChanged);
    LogCapture log;

    // The second identical call notifies nobody but still writes its log line, hence one signal
    // and two lines.
    hub.setFrequency(375000.0f);
    hub.setFrequency(375000.0f);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(log.count(QStringLiteral("设置频率： 375000")), 2);

    // Close enough for the fuzzy rule, still a change here.
    hub.setFrequency(375000.03f);
    QCOMPARE(spy.count(), 2);

    // An exact comparison finds NaN different from NaN, so both calls notify and the count goes
    // from 2 to 4.
    hub.setFrequency(kNaN);
    hub.setFrequency(kNaN);
    QCOMPARE(spy.count(), 4);
    QVERIFY(std::isnan(hub.frequency()));
}

void tst_InformationCenter::changeLogs_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("line");
    QTest::newRow("brightness") << QByteArray("brightness") << QVariant::fromValue<uint8_t>(65)
                                << QStringLiteral("设置亮度： 65");
    // This line has a blank after the first word, which sets the base value's message apart from
    // the brightness message above.
    QTest::newRow("brightnessBase") << QByteArray("brightnessBase") << QVariant(20)
                                    << QStringLiteral("设置 亮度： 20");
    QTest::newRow("maxRange") << QByteArray("maxRange") << QVariant(60.5f)
                              << QStringLiteral("设置最大距离限制： 60.5");
}

// These three log on a change only.
void tst_InformationCenter::changeLogs()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, line);
    InformationCenter hub;
    LogCapture log;
    QVERIFY(hub.setProperty(property, value));
    // The second write repeats the value and must add no line, so exactly one is expected.
    QVERIFY(hub.setProperty(property, value));
    QCOMPARE(log.lines(), QStringList{line});
}

void tst_InformationCenter::horizontalAngle_data()
{
    QTest::addColumn<int>("packType");
    QTest::addColumn<int>("numPerRow");
    QTest::addColumn<float>("written");
    QTest::addColumn<float>("stored");
    // For packet type 0 a value below 3 is taken as an angle per beam and multiplied by the beam
    // count: 1.5 x 80 = 120. Values from 3 upwards are stored as they are, and so is anything with
    // another packet type.
    QTest::newRow("beam resolution x beams") << 0 << 80 << 1.5f << 120.0f;
    QTest::newRow("not beam data") << 1 << 80 << 1.5f << 1.5f;
    // The multiplication also happens with no beams, so 2.9 x 0 stores 0.
    QTest::newRow("no beams") << 0 << 0 << 2.9f << 0.0f;
    QTest::newRow("3 is an opening angle") << 0 << 80 << 3.0f << 3.0f;
    QTest::newRow("opening angle") << 0 << 256 << 130.0f << 130.0f;
}

void tst_InformationCenter::horizontalAngle()
{
    QFETCH(int, packType);
    QFETCH(int, numPerRow);
    QFETCH(float, written);
    QFETCH(float, stored);
    InformationCenter hub;
    // The conversion takes place inside the angle's setter, so packet type and beam count must be
    // set before it.
    hub.setPackType(uint8_t(packType));
    hub.setNumPerRow(uint16_t(numPerRow));
    hub.setHorAngleReso(written);
    QCOMPARE(hub.horAngleReso(), stored);
}

void tst_InformationCenter::packageUpdateReadsEveryField()
{
    InformationCenter hub;
    LogCapture log;
    // The expected values below are those written by fullHeader. A field read at a wrong offset
    // would pick up a neighbour's bytes and fail its own line.
    hub.f_updatePackageInfo(fullHeader().info());

    QCOMPARE(hub.packType(), uint8_t(0));
    QCOMPARE(hub.dataWidth(), uint8_t(1));
    QCOMPARE(hub.packTime1(), 0x01020304u);
    QCOMPARE(hub.packTime2(), uint16_t(0x0506));
    QCOMPARE(hub.numPerRow(), uint16_t(256));
    QCOMPARE(hub.numPerCol(), uint16_t(512));
    QCOMPARE(hub.rowNumPerPack(), uint16_t(4));
    QCOMPARE(hub.rowSerialNum(), uint16_t(12));
    QCOMPARE(hub.packSerialNum(), uint16_t(3));
    QCOMPARE(hub.packNumPerFrame(), uint16_t(128));
    QCOMPARE(hub.frameSerialNum(), 777777u);
    QCOMPARE(hub.deviceName(), QStringLiteral("S1"));
    QCOMPARE(hub.workMode(), uint8_t(2));
    // This and several other fields have odd or otherwise unaligned neighbours in the packet, so
    // the values arrive intact only if the packed layout matches byte for byte.
    QCOMPARE(hub.acousticVelocity(), 1500.5f);
    QCOMPARE(hub.dataHeight(), 640u);
    QCOMPARE(hub.maxDist(), 40.0f);
    QCOMPARE(hub.distReso(), 0.02f);
    QCOMPARE(hub.horAngleReso(), 128.0f); // 0.5 per beam x 256 beams
    QCOMPARE(hub.verAngleReso(), 20.0f);
    QCOMPARE(hub.longitude(), 120.25f);
    QCOMPARE(hub.latitude(), 30.5f);
    QCOMPARE(hub.altitude(), -3.0f);
    QCOMPARE(hub.status(), 7.0f);
    QCOMPARE(hub.yaw(), 181.5f);
    QCOMPARE(hub.pitch(), -2.5f);
    QCOMPARE(hub.roll(), 1.25f);
    QCOMPARE(hub.speed(), 2.0f);
    QCOMPARE(hub.direction(), 90.0f);
    QCOMPARE(hub.syncModel(), uint8_t(1));
    QCOMPARE(hub.workCycle(), 0.125f);
    QCOMPARE(hub.power(), uint8_t(3));
    QCOMPARE(hub.sigModel(), uint8_t(4));
    QCOMPARE(hub.TVGSet(), uint8_t(5));
    QCOMPARE(hub.syncDelay(), 123456u);
    QCOMPARE(hub.windowFunc(), uint8_t(2));
    QCOMPARE(hub.TVGA(), 1.5f);
    QCOMPARE(hub.TVGB(), 2.5f);
    QCOMPARE(hub.TVGC(), 3.5f);
    QCOMPARE(hub.brightness(), uint8_t(60));
    QCOMPARE(hub.dynImprove(), uint8_t(1));
    QCOMPARE(hub.aesaMode(), uint8_t(6));
    QCOMPARE(hub.press(), 1234.0f);
    QCOMPARE(hub.temp1(), 21.5f);
    QCOMPARE(hub.temp2(), 22.5f);
    QCOMPARE(hub.utcTime(), uint64_t(1715000000123ull));
    QCOMPARE(hub.gamma(), 0.8f);
    QCOMPARE(hub.doaFreq(), 37500.0f);
    QCOMPARE(hub.doaFregValue(), 4.5f);
    QCOMPARE(hub.doa(), -12.0f);
    QCOMPARE(hub.doaValue(), 6.5f);
    QCOMPARE(hub.trx25DDirectionAngle(), 33.0f);
    QCOMPARE(log.count(QStringLiteral("设置亮度： 60")), 1);
}

void tst_InformationCenter::packageUpdateNotifiesOnlyChangedFields()
{
    InformationCenter hub;
    RawHeader header = fullHeader();
    hub.f_updatePackageInfo(header.info());

    // The first update has already filled the hub, so the spies see only what the second one
    // changes. Four fields differ, and no other property may notify.
    NotifySpies spies(hub);
    header.put<uint32_t>(20, 777778u).put<float>(88, 182.0f).put<float>(92, -2.0f)
        .put<float>(96, 1.0f);
    hub.f_updatePackageInfo(header.info());
    QCOMPARE(spies.notified(),
             (QStringList{"frameSerialNum", "yaw", "pitch", "roll"}));

    // The same record again changes nothing.
    NotifySpies quiet(hub);
    // The header still carries 0.5 while the hub holds the converted 128. The update has to
    // convert before it compares, or the angle would notify for every repeated record.
    hub.f_updatePackageInfo(header.info());
    QCOMPARE(quiet.notified(), QStringList());
}

void tst_InformationCenter::packageUpdateConvertsAngleWithItsOwnGeometry()
{
    InformationCenter hub;
    // The previous frame was channel data with another beam count.
    hub.setPackType(1);
    hub.setNumPerRow(80);
    RawHeader header;
    header.put<uint8_t>(0, 0).put<uint16_t>(8, 512).put<float>(64, 0.25f);
    hub.f_updatePackageInfo(header.info());
    // The record's own 512 beams give 0.25 x 512 = 128. With the 80 beams of the previous frame
    // the result would be 20, and with its packet type the angle would stay 0.25.
    QCOMPARE(hub.horAngleReso(), 128.0f);

    header.put<uint8_t>(0, 1).put<float>(64, 0.5f);
    hub.f_updatePackageInfo(header.info());
    // In the other direction the new type must apply at once. Converting with the previous type 0
    // would give 0.5 x 512 = 256.
    QCOMPARE(hub.horAngleReso(), 0.5f);
}

void tst_InformationCenter::packageNameWithoutTerminator()
{
    InformationCenter hub;
    RawHeader header;
    // Fifteen name bytes and the work mode right behind them.
    header.name("ABCDEFGHIJKLMNO", 15).put<uint8_t>(47, 'Z');
    hub.f_updatePackageInfo(header.info());
    // The name fills its field and has no terminating zero. A read that looked for one would run
    // on and append the Z of the work mode.
    QCOMPARE(hub.deviceName(), QStringLiteral("ABCDEFGHIJKLMNO"));

    QSignalSpy spy(&hub, &InformationCenter::deviceNameChanged);
    // The builder clears the field before writing, so a longer result than "S2" could only come
    // from the hub.
    header.name("S2", 2);
    hub.f_updatePackageInfo(header.info());
    QCOMPARE(hub.deviceName(), QStringLiteral("S2"));
    QCOMPARE(spy.count(), 1);

    // A nameless record (the start-up picture's) keeps the known name.
    hub.f_updatePackageInfo(KtForwardSDK::packageInfo{});
    QCOMPARE(hub.deviceName(), QStringLiteral("S2"));
    QCOMPARE(spy.count(), 1);
}

void tst_InformationCenter::deviceInfoModes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<std::vector<uint8_t>>("flags");
    QTest::addColumn<QStringList>("supported");
    QTest::addColumn<int>("modeNum");
    QTest::addColumn<bool>("doa");
    // Supported modes are the indexes with a flag other than 0, and the mode number is the length
    // of that list: flags 1, 0, 1, 1 give modes 0, 2 and 3. The fourth flag being 1 also turns on
    // DOA.
    QTest::newRow("four, three selectable")
        << 4 << std::vector<uint8_t>{1, 0, 1, 1} << QStringList{"0", "2", "3"} << 3 << true;
    // When no mode is marked, all announced modes count as supported.
    QTest::newRow("two, none marked")
        << 2 << std::vector<uint8_t>{0, 0} << QStringList{"0", "1"} << 2 << false;
    // Only the first two flags are looked at, so the third, although set, adds no mode.
    QTest::newRow("flags beyond the count ignored")
        << 2 << std::vector<uint8_t>{0, 1, 1} << QStringList{"1"} << 1 << false;
    QTest::newRow("DOA flag 2 is selectable, not DOA")
        << 4 << std::vector<uint8_t>{1, 0, 0, 2} << QStringList{"0", "3"} << 2 << false;
}

void tst_InformationCenter::deviceInfoModes()
{
    QFETCH(int, count);
    QFETCH(std::vector<uint8_t>, flags);
    QFETCH(QStringList, supported);
    QFETCH(int, modeNum);
    QFETCH(bool, doa);
    InformationCenter hub;
    // The flag starts out false, and a record without DOA leaves it so without a signal. That is
    // why the rows without DOA expect 0 notifications throughout.
    QSignalSpy doaSpy(&hub, &InformationCenter::haveDoaModeChanged);
    hub.f_updateDeviceInfo(DeviceRecord().modes(uint8_t(count), flags).bytes());
    QCOMPARE(hub.supportWorkModel(), supported);
    QCOMPARE(int(hub.workModeNum()), modeNum);
    QCOMPARE(hub.haveDoaMode(), doa);
    QCOMPARE(doaSpy.count(), doa ? 1 : 0);

    // The DOA flag notifies again on the next connection; a head without the
    // DOA mode clears it, once.
    hub.f_updateDeviceInfo(DeviceRecord().modes(uint8_t(count), flags).bytes());
    QCOMPARE(doaSpy.count(), doa ? 2 : 0);
    hub.f_updateDeviceInfo(DeviceRecord().modes(1, {1}).bytes());
    QCOMPARE(hub.haveDoaMode(), false);
    QCOMPARE(doaSpy.count(), doa ? 3 : 0);
    hub.f_updateDeviceInfo(DeviceRecord().modes(1, {1}).bytes());
    QCOMPARE(doaSpy.count(), doa ? 3 : 0);
}

void tst_InformationCenter::deviceInfoEmptyModeListKeepsPreviousList()
{
    InformationCenter hub;
    hub.f_updateDeviceInfo(DeviceRecord().modes(4, {1, 0, 1, 1}).bytes());
    QSignalSpy listSpy(&hub, &InformationCenter::supportWorkModelChanged);
    // A count of 0 sets the mode number to 0 but leaves the list and its signal alone. Code that
    // reads both must be ready for a list longer than the number says.
    hub.f_updateDeviceInfo(DeviceRecord().modes(0, {}).bytes());
    QCOMPARE(hub.workModeNum(), uint8_t(0));
    QCOMPARE(hub.supportWorkModel(), (QStringList{"0", "2", "3"}));
    QCOMPARE(listSpy.count(), 0);
}

void tst_InformationCenter::deviceInfoCapability_data()
{
    QTest::addColumn<uint32_t>("word");
    QTest::addColumn<int>("haveDem");
    // The whole word 0x00040403 means 2, although bit 10 is set in it too. It must therefore be
    // compared before the bit is tested, or it would give 0 like the next row.
    QTest::newRow("demodulation word") << 0x00040403u << 2;
    QTest::newRow("bit 10 set") << 0x00000400u << 0;
    QTest::newRow("all set") << 0xFFFFFFFFu << 0;
    // This is the same word with bit 10 cleared, which gives 1. A set bit gives 0 and a clear one
    // gives 1, so a word of zero also reads as 1.
    QTest::newRow("bit 10 clear") << 0x00040003u << 1;
    QTest::newRow("zero") << 0u << 1;
    // Bits 9 and 11 are set here, so a test with a mask one place off would be caught.
    QTest::newRow("neighbour bits only") << 0x00000A00u << 1;
}

void tst_InformationCenter::deviceInfoCapability()
{
    QFETCH(uint32_t, word);
    QFETCH(int, haveDem);
    InformationCenter hub;
    QSignalSpy spy(&hub, &InformationCenter::isHaveDemChanged);
    const QByteArray record = DeviceRecord().put<uint32_t>(24, word).modes(1, {1}).bytes();
    hub.f_updateDeviceInfo(record);
    QCOMPARE(hub.isHaveDem(), haveDem);
    hub.f_updateDeviceInfo(record);
    QCOMPARE(spy.count(), 2); // notifies even without a change
}

void tst_InformationCenter::deviceInfoResetsModeAndAppliesEntryZero()
{
    InformationCenter hub;
    // A mode other than 0 is set first so that the reset by the record is visible.
    hub.setWorkMode(5);
    DeviceRecord record;
    record.modes(3, {1, 1, 1}).put<uint8_t>(29, 24).put<uint8_t>(38, 1).put<uint8_t>(39, 2);
    // The name starts at byte 1; byte 0 is left at zero and does not end it.
    record.put<char>(1, 'V').put<char>(2, 'T').put<char>(3, '9');
    // Entry 1 differs in both values, so taking range or frequency from the wrong entry would
    // show.
    record.entry(0, 450000.0f, 60.0f).entry(1, 900000.0f, 30.0f);
    LogCapture log;
    hub.f_updateDeviceInfo(record.bytes());

    QCOMPARE(hub.deviceName(), QStringLiteral("VT9"));
    QCOMPARE(hub.workMode(), uint8_t(0));
    QCOMPARE(hub.maxRange(), 60.0f);
    QCOMPARE(hub.frequency(), 450000.0f);
    QCOMPARE(hub.brightnessBase(), 24);
    QCOMPARE(hub.vt25DModeFlag(), 1);
    QCOMPARE(hub.aesaModeFlag(), 2);
    // The base value is reported twice in different words, once with the text of its setter and
    // once with that of the record.
    QCOMPARE(log.count(QStringLiteral("设置 亮度： 24")), 1);
    QCOMPARE(log.count(QStringLiteral("基础亮度： 24")), 1);
    // One line is logged for each of the eight table entries, although this record announces only
    // three modes.
    QCOMPARE(log.countStartingWith(QStringLiteral("模式：")), 8);
}

void tst_InformationCenter::deviceInfoShortRecordReadsAsZero()
{
    InformationCenter hub;
    // A complete record comes first and leaves a range of 7 and a frequency of 5. The zeros
    // expected after the short one therefore prove that the old values were overwritten and not
    // kept.
    hub.f_updateDeviceInfo(DeviceRecord().modes(2, {1, 1}).entry(0, 5.0f, 7.0f).bytes());
    QCOMPARE(hub.maxRange(), 7.0f);

    // A truncated answer: the head up to the flags, no work-mode table.
    const QByteArray head = DeviceRecord().modes(2, {1, 1}).bytes().left(40);
    // Forty bytes end just behind the mode flags. The first table entry, at 128 and 184, lies past
    // the end and reads as 0.
    hub.f_updateDeviceInfo(head);
    QCOMPARE(hub.supportWorkModel(), (QStringList{"0", "1"}));
    QCOMPARE(hub.maxRange(), 0.0f);
    QCOMPARE(hub.frequency(), 0.0f);

    hub.f_updateDeviceInfo(QByteArray());
    // An empty answer reads as a capability word of 0, which has bit 10 clear and so gives 1.
    QCOMPARE(hub.isHaveDem(), 1);
    QCOMPARE(hub.workModeNum(), uint8_t(0));
}

void tst_InformationCenter::workModeLookups()
{
    InformationCenter hub;
    DeviceRecord record;
    record.modes(8, {1, 1, 1, 1, 1, 1, 1, 1});
    // Each mode gets its own multiple, so the value found tells which entry was read: mode 7 has
    // the range 10 x 8 = 80 and mode 3 the frequency 100000 x 4 = 400000.
    for (std::size_t mode = 0; mode < 8; ++mode)
        record.entry(mode, 100000.0f * float(mode + 1), 10.0f * float(mode + 1));
    hub.f_updateDeviceInfo(record.bytes());

    // Mode 7 is the last entry of the table, where an error in the spacing of entries would have
    // added up the most.
    hub.f_updateMaxRange(7);
    QCOMPARE(hub.maxRange(), 80.0f);
    hub.fUpdateFrequency(3);
    QCOMPARE(hub.frequency(), 400000.0f);
}

void tst_InformationCenter::workModeLookupOutsideTable_data()
{
    QTest::addColumn<int>("mode");
    // 8 is the first number behind the table, and -1 must not wrap into a valid index.
    QTest::newRow("8") << 8;
    QTest::newRow("200") << 200;
    QTest::newRow("-1") << -1;
}

// A record may announce more than eight modes; numbers past the table change nothing.
void tst_InformationCenter::workModeLookupOutsideTable()
{
    QFETCH(int, mode);
    InformationCenter hub;
    // Round brackets make ten flags of value 1. Braces would make two elements, 10 and 1.
    std::vector<uint8_t> flags(10, 1);
    hub.f_updateDeviceInfo(DeviceRecord().modes(10, flags).entry(0, 1.0f, 2.0f).bytes());
    // The list of supported modes follows the announced count and may hold numbers without a table
    // entry, so the lookups have to check the range themselves.
    QCOMPARE(hub.supportWorkModel().size(), 10);

    QSignalSpy rangeSpy(&hub, &InformationCenter::maxRangeChanged);
    QSignalSpy frequencySpy(&hub, &InformationCenter::frequencyChanged);
    LogCapture log;
    hub.f_updateMaxRange(mode);
    hub.fUpdateFrequency(mode);
    QCOMPARE(rangeSpy.count(), 0);
    QCOMPARE(frequencySpy.count(), 0);
    QCOMPARE(hub.maxRange(), 2.0f);
    QCOMPARE(hub.frequency(), 1.0f);
    // Each of the two calls logs its own message, so a refused lookup is never silent.
    QCOMPARE(log.countContaining(QStringLiteral("超出工作模式表的范围")), 2);
}

void tst_InformationCenter::frequencyLockedDuringPlayback()
{
    InformationCenter hub;
    hub.f_updateDeviceInfo(DeviceRecord().modes(2, {1, 1}).entry(0, 1.0f, 2.0f)
                               .entry(1, 3.0f, 4.0f).bytes());
    hub.setIsReadingFile(true);
    LogCapture log;
    // The refusal must be the only line, which also shows that the frequency setter, which logs on
    // every call, was not reached.
    hub.fUpdateFrequency(1);
    QCOMPARE(hub.frequency(), 1.0f);
    QCOMPARE(log.lines(), QStringList{QStringLiteral("错误，切换回放文件不能切换频率")});

    // The range limit is not locked.
    hub.f_updateMaxRange(1);
    QCOMPARE(hub.maxRange(), 4.0f);
    hub.setIsReadingFile(false);
    hub.fUpdateFrequency(1);
    QCOMPARE(hub.frequency(), 3.0f);
}

void tst_InformationCenter::connectStatusSettersAlwaysNotify()
{
    InformationCenter hub;
    QSignalSpy spy(&hub, &InformationCenter::connectStatusChanged);
    // The status is already None, and the call notifies all the same. The count then goes to 3
    // with the two repeated calls and to 4 with Connected.
    hub.f_setConnectStatusNone();
    QCOMPARE(spy.count(), 1);
    hub.f_setConnectStatusTryConnect();
    hub.f_setConnectStatusTryConnect();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(hub.connectStatus(), InformationCenter::ConnectStatus::TryConnect);
    hub.f_setConnectStatusConnected();
    QCOMPARE(hub.connectStatus(), InformationCenter::ConnectStatus::Connected);

    // The property's own setter notifies on a change only.
    hub.setConnectStatus(InformationCenter::ConnectStatus::Connected);
    // The count stays at 4, because this setter finds the value unchanged.
    QCOMPARE(spy.count(), 4);
}

void tst_InformationCenter::statusTests()
{
    using CS = InformationCenter::ConnectStatus;
    using US = InformationCenter::UserStatus;
    InformationCenter hub;
    // The connection tests read the hub's own status, not their argument.
    QVERIFY(hub.f_connectStatusIsNone(CS::Connected));
    QVERIFY(!hub.f_connnectStatusIsConnected(CS::Connected));
    // From here on the arguments again contradict the hub's status on purpose, so a test that used
    // its argument would give the opposite answer.
    hub.f_setConnectStatusConnected();
    QVERIFY(hub.f_connnectStatusIsConnected(CS::None));
    QVERIFY(!hub.f_connectStatusIsTryConnect(CS::TryConnect));

    // The level tests read their argument, not the hub's level (Lite).
    QVERIFY(hub.f_userStatusIsPlus(US::Plus));
    QVERIFY(hub.f_userStatusIsPro(US::Pro));
    QVERIFY(!hub.f_userStatusIsLite(US::Plus));
    QVERIFY(hub.f_userStatusIsLite(hub.userStatus()));
}

void tst_InformationCenter::doaSlotsNotifyUnconditionally()
{
    InformationCenter hub;
    QSignalSpy typeSpy(&hub, &InformationCenter::isDoaDataChanged);
    QSignalSpy minSpy(&hub, &InformationCenter::doaMinFreChanged);
    QSignalSpy maxSpy(&hub, &InformationCenter::doaMaxAngleChanged);
    // Repeated values notify each time, so two equal calls are expected to give two signals, for
    // the type as well as for the frequency limits.
    hub.slotsIsDoaData(false);
    hub.slotsIsDoaData(false);
    hub.slotsDoaFre(10.0f, 20.0f);
    hub.slotsDoaFre(10.0f, 20.0f);
    hub.slotsDoaAngle(-60.0f, 60.0f);
    QCOMPARE(typeSpy.count(), 2);
    QCOMPARE(minSpy.count(), 2);
    QCOMPARE(maxSpy.count(), 1);
    QCOMPARE(hub.doaMaxFre(), 20.0f);
    QCOMPARE(hub.doaMinAngle(), -60.0f);
}

void tst_InformationCenter::toFixed_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("precision");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logsNoDot");
    QTest::newRow("trailing zeros") << 12.5 << 3 << "12.5" << false;
    QTest::newRow("only zeros") << 3.0 << 2 << "3" << false;
    // Only zeros behind the dot may go: "100.0" becomes "100" and not "1".
    QTest::newRow("zeros before the dot stay") << 100.0 << 1 << "100" << false;
    // With precision 0 the text is "10" and has no dot. It must be returned as it is, since
    // stripping its zero would leave "1"; the log line marks this path.
    QTest::newRow("no dot") << 10.0 << 0 << "10" << true;
    QTest::newRow("zero") << 0.0 << 2 << "0" << false;
    QTest::newRow("negative") << -1.250 << 3 << "-1.25" << false;
    // Rounding comes first and gives "2.00", then the zeros and the dot are removed.
    QTest::newRow("rounded") << 2.0049 << 2 << "2" << false;
    QTest::newRow("inner zero kept") << 1.05 << 4 << "1.05" << false;
}

void tst_InformationCenter::toFixed()
{
    QFETCH(double, number);
    QFETCH(int, precision);
    QFETCH(QString, text);
    QFETCH(bool, logsNoDot);
    InformationCenter hub;
    LogCapture log;
    QCOMPARE(hub.fToFixedRemoveInvalidZeroAndDot(number, precision), text);
    QCOMPARE(log.count(QStringLiteral("没有小数点不进行任何处理")), logsNoDot ? 1 : 0);
}

void tst_InformationCenter::clipboardFileNamePrefix()
{
    InformationCenter hub;
    hub.setDeviceName(QStringLiteral("S1"));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    LogCapture log;
    hub.f_setSaveFileNameToClipboard();
    const QString expected = QStringLiteral("S1_") + today + QLatin1Char('_');
    // The clipboard needs a GUI application, which is why this program uses the main function with
    // GUI at its end.
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(log.count(QStringLiteral("复制到剪贴板的值： ") + expected), 1);
}

void tst_InformationCenter::hostAddressesAreIpv4()
{
    InformationCenter hub;
    const QStringList addresses = hub.f_getHostIpAddrs();
    // The loopback address has to be in the list, so the list is not empty even on a machine
    // without a network.
    QVERIFY(addresses.contains(QStringLiteral("127.0.0.1")));
    for (const QString &address : addresses) {
        QHostAddress parsed;
        // Parsing comes first, as only a valid address has a protocol to compare.
        QVERIFY2(parsed.setAddress(address), qPrintable(address));
        QCOMPARE(parsed.protocol(), QAbstractSocket::IPv4Protocol);
    }
}

void tst_InformationCenter::workerChangesArriveInGuiThread()
{
    InformationCenter hub;
    QThread *guiThread = QThread::currentThread();
    QList<QThread *> ratioThreads;
    QStringList tips;
    QList<QThread *> tipThreads;
    // With a direct connection the handler runs in whichever thread emits the signal, so the
    // thread recorded is the emitting one. The default connection would move the handler to the
    // GUI thread and hide a signal emitted by the worker.
    connect(&hub, &InformationCenter::screenActualRatioChanged, this,
            [&] { ratioThreads << QThread::currentThread(); }, Qt::DirectConnection);
    connect(&hub, &InformationCenter::sigTipsCMD, this,
            [&](const QString &tip) {
                tips << tip;
                tipThreads << QThread::currentThread();
            },
            Qt::DirectConnection);

    std::thread worker([&hub] {
        for (int i = 1; i <= 50; ++i) {
            // The value is copied into the posted function, because that function runs after this
            // loop, and even the worker, has ended.
            const double ratio = i;
            postToHub(hub, [ratio](InformationCenter &h) { h.setScreenActualRatio(ratio); });
        }
        const QString tip = QStringLiteral("录制完成");
        postToHub(hub, [tip](InformationCenter &h) { emit h.sigTipsCMD(tip); });
    });
    // Joining before the event loop runs works only because posting does not wait for the GUI
    // thread. If it waited, both threads would block here.
    worker.join();

    // Nothing has happened yet: the changes wait for the GUI thread's event loop.
    QCOMPARE(hub.screenActualRatio(), 0.0);
    // This check runs the event loop while it waits. The tip was posted last, so once it is there
    // the fifty ratio changes before it have been applied too.
    QTRY_COMPARE(tips, QStringList{QStringLiteral("录制完成")});
    QCOMPARE(hub.screenActualRatio(), 50.0);
    // Every value from 1 to 50 differs from the one before it, starting at 0, so each post gives
    // one signal and none may be merged or lost.
    QCOMPARE(ratioThreads.size(), 50);
    for (QThread *thread : std::as_const(ratioThreads))
        QCOMPARE(thread, guiThread);
    QCOMPARE(tipThreads, QList<QThread *>{guiThread});

    // From the GUI thread itself the change is immediate.
    postToHub(hub, [](InformationCenter &h) { h.setPauseWindow(true); });
    QVERIFY(hub.pauseWindow());
}

void tst_InformationCenter::videoCodecSetting_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::newRow("mp4v chosen") << "h264"
                                 << "mp4v"
                                 << "mp4v" << 1;
    QTest::newRow("h264 again") << "mp4v"
                                << "h264"
                                << "h264" << 1;
    QTest::newRow("spelt otherwise") << "mp4v"
                                     << "H.264"
                                     << "h264" << 1;
    // "avc1" is another accepted spelling of h264, so the value is understood but already in place
    // and no signal follows.
    QTest::newRow("same") << "h264"
                          << "avc1"
                          << "h264" << 0;
    // A stored word from elsewhere (an edited settings file) is refused.
    QTest::newRow("unknown") << "mp4v"
                             << "hevc"
                             << "mp4v" << 0;
    QTest::newRow("empty") << "h264"
                           << ""
                           << "h264" << 0;
}

void tst_InformationCenter::videoCodecSetting()
{
    QFETCH(QString, before);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(int, changes);
    InformationCenter hub;
    QCOMPARE(hub.videoCodec(), QStringLiteral("h264"));
    // The start value is set before the spy is created, so its change is not counted.
    hub.setVideoCodec(before);
    QSignalSpy changed(&hub, &InformationCenter::videoCodecChanged);
    // A warning is expected only for refused words. The "avc1" row also has no change but gives no
    // warning, and an announced message that never comes would fail the test.
    if (changes == 0 && text != QLatin1String("avc1"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^未知的视频编码")));
    hub.setVideoCodec(text);
    QCOMPARE(hub.videoCodec(), after);
    QCOMPARE(changed.count(), changes);
}

// The main function with GUI support is needed for the clipboard; the running application also
// provides the event loop that delivers posted changes.
QTEST_MAIN(tst_InformationCenter)
#include "tst_InformationCenter.moc"
