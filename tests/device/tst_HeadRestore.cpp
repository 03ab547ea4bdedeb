#include "common/ScriptedPeer.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/CmdDialog.h"
#include "device/HeadRestore.h"
#include "sdk/CommandProtocol.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>

using namespace KtForwardSDK;

// The restore that brings a connected head to the operator's state, against
// a scripted command service on loopback (in a private namespace): a head
// that restarted gets what the operator set in this run, not only what the
// settings file kept, even though the last frame before the restart already
// showed those values; start and transmitter follow the operator's; a loss
// shows the head stopped and silent.
class tst_HeadRestore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restartedHeadGetsTheOperatorsSetting_data();
    void restartedHeadGetsTheOperatorsSetting();
    void startAndTransmitterAsTheOperatorHadThem_data();
    void startAndTransmitterAsTheOperatorHadThem();
    void lossShowsTheHeadStoppedAndSilent();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

QByteArray u8(int v)
{
    return QByteArray(1, char(uint8_t(v)));
}

QByteArray f32(float v)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &v, 4);
    return b;
}

// The value bytes of the last frame with `code` from index `from` on.
QByteArray lastValue(const std::vector<Bytes> &frames, std::size_t from, int code, int size)
{
    QByteArray found;
    for (std::size_t i = from; i < frames.size(); ++i) {
        const Bytes &f = frames[i];
        if (f.size() >= std::size_t(4 + size) && f[3] == code)
            found = QByteArray(reinterpret_cast<const char *>(f.data()) + 4, size);
    }
    return found;
}

struct Station {
    explicit Station(InformationCenter::UserStatus level)
    {
        ini.setGamma(0);
        ini.setBrightness(20);
        ini.setCurDist(40);
        hub.setUserStatus(level);
        hub.setHostIp(kLoopback);
        hub.setHostUdpPort(QStringLiteral("5008"));
    }
    InformationCenter hub;
    IniInfo ini;
    CmdDialog cmd;
    HeadRestore restore { hub, cmd, ini };

    // Runs the whole restore and waits for its last step.
    bool bring()
    {
        QSignalSpy finished(&restore, &HeadRestore::finished);
        restore.bring();
        return finished.wait(5000);
    }
};

} // namespace

void tst_HeadRestore::init()
{
    QCOMPARE(qgetenv("VV_NETNS"), QByteArray("1"));
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void tst_HeadRestore::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void tst_HeadRestore::restartedHeadGetsTheOperatorsSetting_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("value");
    // The settings file holds range 40 m and brightness 20; the operator set
    // other values in this run, and those are what the head had.
    QTest::newRow("range") << "maxSetting" << QStringList { "25" } << int(Range) << f32(25);
    QTest::newRow("brightness") << "luminSetting" << QStringList { "18" } << int(Brightness)
                                << u8(18);
    QTest::newRow("gamma") << "gammaSetting" << QStringList { "1.5" } << int(Gamma) << f32(1.5f);
    QTest::newRow("TVG preset") << "ntvgSetting" << QStringList { "5" } << int(TvgPreset) << u8(5);
    QTest::newRow("work mode") << "switchWorkMode" << QStringList { "1" } << int(WorkMode) << u8(1);
    QTest::newRow("sound speed") << "speedSetting" << QStringList { "1480" } << int(SoundSpeed)
                                 << f32(1480);
}

void tst_HeadRestore::restartedHeadGetsTheOperatorsSetting()
{
    QFETCH(QString, slot);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QByteArray, value);
    ScriptedPeer head(kCommandPort, kLoopback.toStdString());
    QVERIFY(head.listening());
    Station station(InformationCenter::UserStatus::Pro);
    QVERIFY(station.cmd.tryConnect(kLoopback, kLoopback));

    const QByteArray name = slot.toLatin1();
    const bool intArgument = slot == QLatin1String("switchWorkMode");
    if (intArgument)
        QVERIFY(QMetaObject::invokeMethod(
            &station.cmd, name.constData(), Q_ARG(int, arguments.first().toInt())));
    else
        QVERIFY(QMetaObject::invokeMethod(
            &station.cmd, name.constData(), Q_ARG(QString, arguments.first())));
    QTRY_VERIFY(!lastValue(head.frames(), 0, code, value.size()).isEmpty());
    // The head's frames then carry the operator's values.
    packageInfo frame {};
    frame.maxDist = 25;
    frame.brightness = 18;
    frame.TVGSet = 5;
    frame.workMode = 1;
    frame.workCycle = 0.2f;
    station.cmd.getCurInfo(frame);

    // The head restarts: a new connection to a head that has forgotten all.
    head.resetConnection();
    QVERIFY(station.cmd.tryConnect(kLoopback, kLoopback));
    QTRY_COMPARE(head.connections(), 2);
    const std::size_t mark = head.frames().size();
    QVERIFY(station.bring());
    QTest::qWait(CmdDialog::kRangeDelayMs + 100); // a range may follow its cycle
    QCOMPARE(lastValue(head.frames(), mark, code, value.size()), value);
    // And the address to send the data to.
    QVERIFY(!lastValue(head.frames(), mark, SetRecvAddress, 6).isEmpty());
}

void tst_HeadRestore::startAndTransmitterAsTheOperatorHadThem_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("power");
    QTest::addColumn<bool>("startSent");
    const int pro = int(InformationCenter::UserStatus::Pro);
    const int lite = int(InformationCenter::UserStatus::Lite);
    QTest::newRow("special, started, transmitting") << pro << true << 255 << true;
    QTest::newRow("special, started, transmitter off") << pro << true << 0 << true;
    QTest::newRow("special, stopped") << pro << false << 0 << false;
    // The standard level starts its head at every connect, as it always did.
    QTest::newRow("standard, transmitting") << lite << true << 80 << true;
}

void tst_HeadRestore::startAndTransmitterAsTheOperatorHadThem()
{
    QFETCH(int, level);
    QFETCH(bool, started);
    QFETCH(int, power);
    QFETCH(bool, startSent);
    ScriptedPeer head(kCommandPort, kLoopback.toStdString());
    QVERIFY(head.listening());
    Station station { InformationCenter::UserStatus(level) };
    QVERIFY(station.cmd.tryConnect(kLoopback, kLoopback));
    station.cmd.startSetting(started ? 1 : 0);
    station.cmd.txSetting(QString::number(power));
    QCOMPARE(station.cmd.isHeadStarted(), started);
    QCOMPARE(station.cmd.transmitPower(), power);

    head.resetConnection();
    QVERIFY(station.cmd.tryConnect(kLoopback, kLoopback));
    // Nothing is known of a head just connected.
    QCOMPARE(station.cmd.isHeadStarted(), false);
    QCOMPARE(station.cmd.transmitPower(), 0);
    const std::size_t mark = head.frames().size();
    QVERIFY(station.bring());
    QCOMPARE(lastValue(head.frames(), mark, TxPower, 1), u8(power));
    QCOMPARE(lastValue(head.frames(), mark, Start, 1), startSent ? u8(1) : QByteArray());
    // The buttons read the head's state: what it acknowledged.
    QCOMPARE(station.cmd.isHeadStarted(), startSent);
    QCOMPARE(station.cmd.transmitPower(), power);
}

void tst_HeadRestore::lossShowsTheHeadStoppedAndSilent()
{
    ScriptedPeer head(kCommandPort, kLoopback.toStdString());
    QVERIFY(head.listening());
    Station station(InformationCenter::UserStatus::Pro);
    QVERIFY(station.cmd.tryConnect(kLoopback, kLoopback));
    station.cmd.startSetting(1);
    station.cmd.txSetting(QStringLiteral("255"));
    QSignalSpy lost(&station.cmd, &CmdDialog::sig_disconnect);
    QSignalSpy power(&station.cmd, &CmdDialog::transmitPowerChanged);
    head.resetConnection();
    QVERIFY(lost.wait(CmdDialog::kHeartbeatMs + 2000));
    QCOMPARE(station.cmd.isHeadStarted(), false);
    QCOMPARE(station.cmd.transmitPower(), 0);
    QCOMPARE(power.count(), 1);
    // What the operator had stays for the head's return.
    QVERIFY(station.cmd.operatorSettings().started());
    QCOMPARE(station.cmd.operatorSettings().transmitPower(), 255);
}

QTEST_GUILESS_MAIN(tst_HeadRestore)
#include "tst_HeadRestore.moc"
