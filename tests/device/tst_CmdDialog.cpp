/*
 * Drives a CmdDialog over a real loopback connection and checks it from both ends: the frames a
 * scripted head receives and the messages the user would see. A test builds a Station, which
 * starts the head, hooks the dialog's signals and message boxes into one shared journal, and by
 * default connects. The test then clears the journal, calls a setter directly or by its name in
 * the calls() table, and compares reports, signals and frames with the expected ones. Frame
 * expectations are built from small byte helpers, so they don't depend on the encoder under test.
 * Several tests wait on real timers, and their time limits follow from a heartbeat period of 3 s.
 */
#include "EventLoopLatency.h"
#include "ScriptedPeer.h"
#include "device/CmdDialog.h"
#include "device/DeviceDialogs.h"
#include "device/SettingRules.h"
#include "sdk/CommandProtocol.h"
#include "sdk/packageInfo.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace KtForwardSDK;

namespace {

// Everything the command layer told the user, in order.
struct Journal {
    // Entries start with a word for their kind ("report", "failed", "mask", "info", "warning",
    // "choose") and keep the order in which they happened, so one list comparison checks wording
    // and sequence together.
    QStringList events;
    // The path the next file choice returns. A null string stands for a choice the user cancelled.
    QString nextFile;
};

// Stands in for the message boxes and the file chooser, so that no test blocks on a window. Calls
// are written to the journal, and the file choice is answered from it.
class FakeDialogs : public DeviceDialogs {
public:
    explicit FakeDialogs(std::shared_ptr<Journal> journal)
        : m_journal(std::move(journal))
    {
    }
    void warning(const QString &title, const QString &text) override
    {
        m_journal->events << QStringLiteral("warning %1|%2").arg(title, text);
    }
    QString openFileName(
        const QString &caption, const QString &directory, const QString &filter) override
    {
        m_journal->events << QStringLiteral("choose %1|%2|%3").arg(caption, directory, filter);
        return m_journal->nextFile;
    }

private:
    // Shared with the Station and its signal handlers. The dialog owns this object, so shared
    // ownership keeps the journal valid whichever of them goes first.
    std::shared_ptr<Journal> m_journal;
};

// Puts the low byte first by shifting, so the result doesn't depend on the byte order of the host:
// le(1008, 4) gives F0 03 00 00. The width may be at most 8, since a larger one would shift a
// 64-bit value by 64 bits or more, which is undefined.
QByteArray le(uint64_t v, int width)
{
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out.append(char(uint8_t(v >> (8 * i))));
    return out;
}

// Keeps the low eight bits: 255 stays FF, while 296 would become 40. Expected values therefore
// have to be in range already.
QByteArray u8(int v)
{
    return QByteArray(1, char(uint8_t(v)));
}

// Copies the bit pattern instead of converting the value, then writes it low byte first: 1.0f is
// 3F800000 and goes out as 00 00 80 3F. Comparisons against it are exact to the bit, so the
// dialog's own arithmetic has to land on the same float.
QByteArray f32(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    return le(bits, 4);
}

// Takes ints because octets such as 192 don't fit a signed char and would be refused as narrowing
// in a char list.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(uint8_t(b)));
    return out;
}

// Builds a whole frame: three letters, the code at index 3, and the parameters from index 4 on.
// countCode() and settingFrames() rely on these positions.
QByteArray cmd(int code, const QByteArray &parameters = QByteArray())
{
    return QByteArray("CMD") + char(uint8_t(code)) + parameters;
}

// Makes a copy, so the result stays valid after the peer's frame list it was taken from is gone.
QByteArray toQ(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// A command layer and a scripted head on the command port of 127.0.0.1.
struct Station {
    // The handlers are connected before tryConnect(), so the messages of the connection itself are
    // in the journal too. That is why most tests clear the journal before the call they examine.
    // The parameter hides the name connect, hence the explicit QObject::connect.
    explicit Station(bool connect = true)
    {
        dialog = std::make_unique<CmdDialog>();
        dialog->setDialogs(std::make_unique<FakeDialogs>(journal));
        // The handlers capture their own copy of the shared pointer, not the Station, so signals
        // sent while the dialog is being destroyed still have a journal to write to.
        auto j = journal;
        QObject::connect(dialog.get(), &CmdDialog::sig_cmdMsg,
            [j](const QString &t) { j->events << QStringLiteral("report ") + t; });
        QObject::connect(dialog.get(), &CmdDialog::sigCloseForbiddenMask,
            [j] { j->events << QStringLiteral("mask"); });
        QObject::connect(dialog.get(), &CmdDialog::sigInfoDialog,
            [j](const QString &title, const QString &text) {
                j->events << QStringLiteral("info %1|%2").arg(title, text);
            });
        QObject::connect(
            dialog.get(), &CmdDialog::sigFailed, [j] { j->events << QStringLiteral("failed"); });
        if (connect)
            connected
                = dialog->tryConnect(QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    }
    // Picks the report entries and cuts off the seven characters of "report ". Other events are
    // dropped, so a test that must exclude a warning or a "failed" has to compare journal->events
    // instead.
    QStringList reports() const
    {
        QStringList out;
        for (const QString &e : journal->events)
            if (e.startsWith(QStringLiteral("report ")))
                out << e.mid(7);
        return out;
    }
    // Takes what the peer has recorded so far, without waiting. Use it where the call has already
    // waited for its answer, or where a marker frame would disturb the test or could not be sent.
    QList<QByteArray> frames() const
    {
        QList<QByteArray> out;
        for (const Bytes &b : peer.frames())
            out << toQ(b);
        return out;
    }
    // Frames from index `from` on, once a marker frame shows that the peer has seen them all.
    QList<QByteArray> framesAfter(int from)
    {
        // Mode 3 serves as the marker because syncSetting() has no change filter and so sends it
        // whatever the current settings are. It needs an open connection, and it adds a report of
        // its own, so the journal has to be checked before this call.
        dialog->syncSetting(3);
        peer.waitForFrames(std::size_t(from) + 1, 2000);
        // The marker is taken off so that callers see just the frames under test. If it isn't
        // last, an extra entry goes in its place, which also fails a test that expects no frames
        // at all: a dead connection can't pass for a suppressed command.
        QList<QByteArray> out = frames().mid(from);
        if (!out.isEmpty() && out.last() == cmd(SyncMode, u8(3)))
            out.removeLast();
        else
            out << "marker missing";
        return out;
    }

    // The order of these members matters. The peer is built first, so it exists when the
    // constructor body connects, and it is destroyed last, after the dialog, whose destructor
    // still sends stop frames.
    ScriptedPeer peer { kCommandPort };
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::unique_ptr<CmdDialog> dialog;
    bool connected = false;
};

using Call = std::function<void(CmdDialog &)>;

// Maps the text of a call to the call itself, so data rows can name it. The key has to match the
// row's text exactly, arguments included; "maxSetting()" passes an empty text. The table is built
// on first use and then shared by all rows.
const QHash<QString, Call> &calls()
{
    static const QHash<QString, Call> table = {
        { "syncSetting(0)", [](CmdDialog &d) { d.syncSetting(0); } },
        { "syncSetting(7)", [](CmdDialog &d) { d.syncSetting(7); } },
        { "startSetting(0)", [](CmdDialog &d) { d.startSetting(0); } },
        { "startSetting(1)", [](CmdDialog &d) { d.startSetting(1); } },
        { "startSetting(2)", [](CmdDialog &d) { d.startSetting(2); } },
        { "txSetting(255)", [](CmdDialog &d) { d.txSetting("255"); } },
        { "passiveDetection(1)", [](CmdDialog &d) { d.passiveDetection(1); } },
        { "sigModeSetting(0)", [](CmdDialog &d) { d.sigModeSetting(0); } },
        { "sigModeSetting(3)", [](CmdDialog &d) { d.sigModeSetting(3); } },
        { "sigModeSetting(8)", [](CmdDialog &d) { d.sigModeSetting(8); } },
        { "ntvgSetting(0)", [](CmdDialog &d) { d.ntvgSetting("0"); } },
        { "ntvgSetting(5)", [](CmdDialog &d) { d.ntvgSetting("5"); } },
        { "ntvgSetting(7)", [](CmdDialog &d) { d.ntvgSetting("7"); } },
        { "delaySetting(0.25)", [](CmdDialog &d) { d.delaySetting("0.25"); } },
        { "speedSetting(1500)", [](CmdDialog &d) { d.speedSetting("1500"); } },
        { "dataSetting(4)", [](CmdDialog &d) { d.dataSetting(4); } },
        { "winSetting(0)", [](CmdDialog &d) { d.winSetting(0); } },
        { "winSetting(2)", [](CmdDialog &d) { d.winSetting(2); } },
        { "winSetting(4)", [](CmdDialog &d) { d.winSetting(4); } },
        { "adtvgSetting(0,0,0)", [](CmdDialog &d) { d.adtvgSetting("0", "0", "0"); } },
        { "adtvgSetting(1.005,2,3)", [](CmdDialog &d) { d.adtvgSetting("1.005", "2", "3"); } },
        { "adtvgSetting(1,2,3.5)", [](CmdDialog &d) { d.adtvgSetting("1", "2", "3.5"); } },
        { "adtvgSetting(1.5,2,3)", [](CmdDialog &d) { d.adtvgSetting("1.5", "2", "3"); } },
        { "luminSetting(0)", [](CmdDialog &d) { d.luminSetting("0"); } },
        { "luminSetting(7)", [](CmdDialog &d) { d.luminSetting("7"); } },
        { "luminSetting(40)", [](CmdDialog &d) { d.luminSetting("40"); } },
        { "luminSetting(41)", [](CmdDialog &d) { d.luminSetting("41"); } },
        { "luminSetting(296)", [](CmdDialog &d) { d.luminSetting("296"); } },
        { "dynImproveSetting(0)", [](CmdDialog &d) { d.dynImproveSetting(0); } },
        { "dynImproveSetting(1)", [](CmdDialog &d) { d.dynImproveSetting(1); } },
        { "distResSetting(0)", [](CmdDialog &d) { d.distResSetting("0"); } },
        { "distResSetting(50)", [](CmdDialog &d) { d.distResSetting("50"); } },
        { "distResSetting(50.9)", [](CmdDialog &d) { d.distResSetting("50.9"); } },
        { "distResSetting(52)", [](CmdDialog &d) { d.distResSetting("52"); } },
        { "angleResSetting(0)", [](CmdDialog &d) { d.angleResSetting("0"); } },
        { "angleResSetting(120)", [](CmdDialog &d) { d.angleResSetting("120"); } },
        { "angleResSetting(130.005)", [](CmdDialog &d) { d.angleResSetting("130.005"); } },
        { "angleResSetting(130.5)", [](CmdDialog &d) { d.angleResSetting("130.5"); } },
        { "gammaSetting(0.8)", [](CmdDialog &d) { d.gammaSetting("0.8"); } },
        { "dhcpFlay(1)", [](CmdDialog &d) { d.dhcpFlay(1); } },
        { "switchWorkMode(0)", [](CmdDialog &d) { d.switchWorkMode(0); } },
        { "switchWorkMode(1)", [](CmdDialog &d) { d.switchWorkMode(1); } },
        { "switchWorkMode(2)", [](CmdDialog &d) { d.switchWorkMode(2); } },
        { "faesaModeSetting(2)", [](CmdDialog &d) { d.faesaModeSetting("2"); } },
        { "saveConfigInfo()", [](CmdDialog &d) { d.saveConfigInfo(); } },
        { "restoreFacSet()", [](CmdDialog &d) { d.restoreFacSet(); } },
        { "setUdpSendFlag(0)", [](CmdDialog &d) { d.setUdpSendFlag(0); } },
        { "setUdpSendFlag(1)", [](CmdDialog &d) { d.setUdpSendFlag(1); } },
        { "realFcSetting(200)", [](CmdDialog &d) { d.realFcSetting("200"); } },
        { "doaFcSetting(37.5)", [](CmdDialog &d) { d.doaFcSetting("37.5"); } },
        { "firNSetting(64)", [](CmdDialog &d) { d.firNSetting("64"); } },
        { "detectionThreshold(12.7)", [](CmdDialog &d) { d.detectionThreshold("12.7"); } },
        { "detectionThreshold(300)", [](CmdDialog &d) { d.detectionThreshold("300"); } },
        { "detectionThreshold(-4)", [](CmdDialog &d) { d.detectionThreshold("-4"); } },
        { "medianFilter(1)", [](CmdDialog &d) { d.medianFilter(1); } },
        { "verAngle(12.5)", [](CmdDialog &d) { d.verAngle("12.5"); } },
        { "trx25DDirectionAngle(-30)", [](CmdDialog &d) { d.trx25DDirectionAngle("-30"); } },
        { "maxSetting(0)", [](CmdDialog &d) { d.maxSetting("0"); } },
        { "setDevDefaultIp(192.168.1.100)",
            [](CmdDialog &d) { d.setDevDefaultIp("192.168.1.100"); } },
        { "ipAndPortSetting(192.168.1.100,5008)",
            [](CmdDialog &d) { d.ipAndPortSetting("192.168.1.100", "5008"); } },
        { "timeService()", [](CmdDialog &d) { d.timeService(); } },
        // Boundaries and refused texts of the setting rules.
        { "txSetting(0)", [](CmdDialog &d) { d.txSetting("0"); } },
        { "txSetting(100)", [](CmdDialog &d) { d.txSetting("100"); } },
        { "txSetting(300)", [](CmdDialog &d) { d.txSetting("300"); } },
        { "txSetting(abc)", [](CmdDialog &d) { d.txSetting("abc"); } },
        { "speedSetting(1700)", [](CmdDialog &d) { d.speedSetting("1700"); } },
        { "speedSetting(-1500)", [](CmdDialog &d) { d.speedSetting("-1500"); } },
        { "speedSetting(1e9)", [](CmdDialog &d) { d.speedSetting("1e9"); } },
        { "speedSetting(abc)", [](CmdDialog &d) { d.speedSetting("abc"); } },
        { "delaySetting(-3)", [](CmdDialog &d) { d.delaySetting("-3"); } },
        { "verAngle(180)", [](CmdDialog &d) { d.verAngle("180"); } },
        { "verAngle(99999)", [](CmdDialog &d) { d.verAngle("99999"); } },
        { "trx25DDirectionAngle(90)", [](CmdDialog &d) { d.trx25DDirectionAngle("90"); } },
        { "trx25DDirectionAngle(400)", [](CmdDialog &d) { d.trx25DDirectionAngle("400"); } },
        { "trx25DDirectionAngle(abc)", [](CmdDialog &d) { d.trx25DDirectionAngle("abc"); } },
        { "maxSetting(abc)", [](CmdDialog &d) { d.maxSetting("abc"); } },
        { "maxSetting()", [](CmdDialog &d) { d.maxSetting(""); } },
        { "maxSetting(-5)", [](CmdDialog &d) { d.maxSetting("-5"); } },
        { "maxSetting(1e8)", [](CmdDialog &d) { d.maxSetting("1e8"); } },
        { "maxSetting(151)", [](CmdDialog &d) { d.maxSetting("151"); } },
        { "periodSetting(-1)", [](CmdDialog &d) { d.periodSetting("-1"); } },
        { "gammaSetting(0)", [](CmdDialog &d) { d.gammaSetting("0"); } },
        { "adtvgSetting(1,x,3)", [](CmdDialog &d) { d.adtvgSetting("1", "x", "3"); } },
        { "firNSetting(70000)", [](CmdDialog &d) { d.firNSetting("70000"); } },
        { "realFcSetting(-1)", [](CmdDialog &d) { d.realFcSetting("-1"); } },
        { "doaFcSetting(0)", [](CmdDialog &d) { d.doaFcSetting("0"); } },
        { "faesaModeSetting(3)", [](CmdDialog &d) { d.faesaModeSetting("3"); } },
        { "ipAndPortSetting(192.168.1.100,0)",
            [](CmdDialog &d) { d.ipAndPortSetting("192.168.1.100", "0"); } },
        { "ipAndPortSetting(192.168.1.100,65535)",
            [](CmdDialog &d) { d.ipAndPortSetting("192.168.1.100", "65535"); } },
        { "setDevDefaultIp(192.168.1.300)",
            [](CmdDialog &d) { d.setDevDefaultIp("192.168.1.300"); } },
    };
    return table;
}

// An unknown name is recorded as a failure here, but the check leaves just this helper: the
// calling test goes on to its own comparisons. A mistyped row therefore shows this message first.
void invoke(const QString &name, CmdDialog &dialog)
{
    const auto it = calls().find(name);
    QVERIFY2(it != calls().end(), qPrintable(name));
    (*it)(dialog);
}

// The header of a frame from a sonar that has been set up once.
packageInfo tunedFrame()
{
    // The braces set all fields to zero, so anything not assigned below counts as zero to the
    // change filters. The values are the ones the "unchanged" rows of changeFilters_data() repeat,
    // so the two have to be altered together.
    packageInfo info {};
    info.brightness = 40;
    info.windowFunc = 2;
    info.sigModel = 3;
    info.TVGSet = 5;
    info.workMode = 1;
    info.dynImprove = 1;
    // In metres, while distResSetting() takes millimetres: this is the 50 of the "equal" row.
    info.distReso = 0.05f;
    info.horAngleReso = 130.0f;
    info.TVGA = 1.0f;
    info.TVGB = 2.0f;
    info.TVGC = 3.0f;
    info.maxDist = 50.0f;
    // The range tests work with 750 m per second of cycle, so 0.2 s allow up to 150 m.
    info.workCycle = 0.2f;
    return info;
}

// The size is tested before index 3 is read, so a short frame counts as no match instead of
// reading past its end. It finds a code among other frames, where the exact sequence is not the
// point.
int countCode(const QList<QByteArray> &frames, int code)
{
    int n = 0;
    for (const QByteArray &f : frames)
        n += f.size() >= 4 && uint8_t(f[3]) == code;
    return n;
}

} // namespace

// Each slot ending in _data fills the rows for the slot of the same name without it. The tests
// build their own Station, or a bare CmdDialog where no head is needed, so settings, timers and
// recorded frames don't pass from one row to the next.
class tst_CmdDialog : public QObject {
    Q_OBJECT
private slots:
    void connectAndDisconnect();
    void failedConnectKeepsStoredPair();
    void unreachableConnectIsBounded();
    void settingFrames_data();
    void settingFrames();
    void timeServiceSendsCurrentTime();
    void changeFilters_data();
    void changeFilters();
    void invalidTextsSendNothing_data();
    void invalidTextsSendNothing();
    void rangeBeyondCycleSendsAutomaticCycleFirst();
    void rangeWithinCycleIsSentAtOnce();
    void periodSetting_data();
    void periodSetting();
    void badReply_data();
    void badReply();
    void nothingSentIsNoSuccess_data();
    void nothingSentIsNoSuccess();
    void malformedAddressesSendNothing_data();
    void malformedAddressesSendNothing();
    void heartbeat_data();
    void heartbeat();
    void closedConnectionNoticedAtEveryLevel_data();
    void closedConnectionNoticedAtEveryLevel();
    void headStarted_data();
    void headStarted();
    void sendFailureThenLostConnection_data();
    void sendFailureThenLostConnection();
    void tvgPausesHeartbeat();
    void versionAnswer();
    void versionTimeout();
    void versionWhileClosed();
    void delayedResult_data();
    void delayedResult();
    void delayedOperationNotSent_data();
    void delayedOperationNotSent();
    void upload_data();
    void upload();
    void receiverUpload();
    void uploadWithoutConnection();
    void uploadLeavesTheWindowResponsive();
    void uploadCutShortIsReported();
    void paramQueryLogsTwoBytes();
    void statusRecordToConfigInfo();
    void isUpdateAppNotifiesOnChange();
    void destructionStopsTheSonar();
};

void tst_CmdDialog::connectAndDisconnect()
{
    Station s(false);
    // Set up before the connection is made, because a spy sees only what is sent after its
    // creation.
    QSignalSpy sockets(s.dialog.get(), &CmdDialog::sigSocket);
    QVERIFY(s.dialog->tryConnect("127.0.0.1", "127.0.0.1"));
    QCOMPARE(s.reports(), QStringList { "连接成功：127.0.0.1" });
    QCOMPARE(sockets.count(), 1);
    QVERIFY(sockets.at(0).at(0).value<TYPE_SOCKET>() != kInvalidSocket);
    QVERIFY(s.dialog->connectOrNot());
    QCOMPARE(s.dialog->lastSonarIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.dialog->lastHostIp(), QStringLiteral("127.0.0.1"));

    s.journal->events.clear();
    s.dialog->disconnected();
    // Power goes to zero before the head is stopped, and neither frame is reported as a setting:
    // the one report is that of the disconnection. The frames are read directly, since no marker
    // can follow on a closed connection.
    QCOMPARE(s.frames(), (QList<QByteArray> { cmd(TxPower, u8(0)), cmd(Start, u8(0)) }));
    QCOMPARE(s.reports(), QStringList { "断开连接" });
    QVERIFY(!s.dialog->connectOrNot());
    QVERIFY(s.peer.waitForClientClose(1, 2000));
}

void tst_CmdDialog::failedConnectKeepsStoredPair()
{
    Station s;
    QVERIFY(s.connected);
    s.journal->events.clear();
    QElapsedTimer timer;
    timer.start();
    // Nothing listens on this loopback address.
    QVERIFY(!s.dialog->tryConnect("127.0.0.3", "127.0.0.1"));
    // tryConnect() blocks its caller, so the time limit is part of what is promised. The failure
    // signal comes before the report, and the stored addresses stay those of the last connection
    // that succeeded.
    QVERIFY(timer.elapsed() < 1500);
    QCOMPARE(s.journal->events, (QStringList { "failed", "report 连接失败：127.0.0.3" }));
    QCOMPARE(s.dialog->lastSonarIp(), QStringLiteral("127.0.0.1"));
    QCOMPARE(s.dialog->lastHostIp(), QStringLiteral("127.0.0.1"));
}

void tst_CmdDialog::unreachableConnectIsBounded()
{
    // Without the prepared network, the outcome for these addresses would depend on the routes of
    // the machine the test runs on, so the test is skipped.
    if (qgetenv("VV_NETNS") != "1")
        QSKIP("needs the private network namespace (scripts/netns-run)");
    Station s(false);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!s.dialog->tryConnect("10.77.0.99", "10.77.0.1"));
    QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(s.reports(), QStringList { "连接失败：10.77.0.99" });
}

// The row names are keys of calls(), and settingFrames() looks up the call by the current row's
// name. No frame header has been handed over yet, so the filtered settings count as zero and the
// rows for them use other values, which get through.
void tst_CmdDialog::settingFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("startSetting(1)") << cmd(Start, u8(1)) << QStringList { "启动" };
    QTest::newRow("startSetting(0)") << cmd(Start, u8(0)) << QStringList { "停止启动" };
    // A value other than 0 and 1 is still sent as it is, but produces no report.
    QTest::newRow("startSetting(2)") << cmd(Start, u8(2)) << QStringList {};
    // An undefined mode isn't held back: the byte goes out and only the report says that it is
    // undefined.
    QTest::newRow("syncSetting(7)")
        << cmd(SyncMode, u8(7)) << QStringList { "设置同步模式：未定义的同步模式" };
    QTest::newRow("txSetting(255)") << cmd(TxPower, u8(255)) << QStringList { "设置发射功率：255" };
    QTest::newRow("passiveDetection(1)")
        << cmd(PassiveDetection, u8(1)) << QStringList { "被动检测" };
    QTest::newRow("sigModeSetting(8)")
        << cmd(SignalMode, u8(8)) << QStringList { "设置信号模式：CW 5us" };
    QTest::newRow("ntvgSetting(7)") << cmd(TvgPreset, u8(7)) << QStringList { "设置tvg：固定C=30" };
    QTest::newRow("delaySetting(0.25)")
        << cmd(SyncDelay, f32(0.25f)) << QStringList { "设置同步延迟：0.25" };
    QTest::newRow("speedSetting(1500)")
        << cmd(SoundSpeed, f32(1500.0f)) << QStringList { "设置声速：1500" };
    QTest::newRow("dataSetting(4)") << cmd(DataSource, u8(4)) << QStringList { "上传数据源：JPG" };
    QTest::newRow("winSetting(4)")
        << cmd(WindowFunction, u8(4)) << QStringList { "设置窗函数：Hamming" };
    QTest::newRow("adtvgSetting(1.5,2,3)") << cmd(AdvancedTvg, f32(1.5f) + f32(2.0f) + f32(3.0f))
                                           << QStringList { "设置高级TVG：1.5  2  3" };
    QTest::newRow("luminSetting(7)") << cmd(Brightness, u8(7)) << QStringList { "设置亮度：7" };
    QTest::newRow("dynImproveSetting(1)")
        << cmd(DynamicImprove, u8(1)) << QStringList { "设置动态改善：true" };
    // Entered in millimetres and sent in metres, so 50 becomes 0.05; the report repeats the number
    // as entered.
    QTest::newRow("distResSetting(50)")
        << cmd(RangeResolution, f32(0.05f)) << QStringList { "设置距离分辨率：50" };
    QTest::newRow("angleResSetting(120)") << cmd(AngleResolution, f32(120.0f)) << QStringList {};
    QTest::newRow("gammaSetting(0.8)")
        << cmd(Gamma, f32(0.8f)) << QStringList { "设置伽马系数：0.8" };
    QTest::newRow("dhcpFlay(1)") << cmd(StaticIpEnable, u8(1))
                                 << QStringList { "设置静态IP使能：true" };
    QTest::newRow("switchWorkMode(2)") << cmd(WorkMode, u8(2)) << QStringList { "设置工作模式：2" };
    QTest::newRow("faesaModeSetting(2)")
        << cmd(TransmitMode, u8(2)) << QStringList { "设置发射模式：2" };
    QTest::newRow("saveConfigInfo()") << cmd(SaveConfig) << QStringList { "保存配置成功" };
    QTest::newRow("restoreFacSet()") << cmd(FactoryReset) << QStringList { "恢复出厂成功" };
    // The argument is the reverse of what is sent: 0 turns the upload on and sends 1, while 1
    // turns it off and sends 0. The report follows the byte that was sent.
    QTest::newRow("setUdpSendFlag(0)")
        << cmd(UdpUpload, u8(1)) << QStringList { "设置udp数据上传：true" };
    QTest::newRow("setUdpSendFlag(1)")
        << cmd(UdpUpload, u8(0)) << QStringList { "设置udp数据上传：false" };
    // Entered in kHz and sent in Hz: 200 becomes 200000, and 37.5 in the next row becomes 37500.
    // The reports keep the entered unit.
    QTest::newRow("realFcSetting(200)")
        << cmd(CentreFrequency, f32(200000.0f)) << QStringList { "设置频率：200" };
    QTest::newRow("doaFcSetting(37.5)")
        << cmd(PassiveFrequency, f32(37500.0f)) << QStringList { "设置被动检测频率：37.5" };
    QTest::newRow("firNSetting(64)") << cmd(FirN, le(64, 2)) << QStringList { "设置firN：64" };
    // The fraction is cut off, not rounded: 12.7 goes out as 12. This setting has no success
    // report.
    QTest::newRow("detectionThreshold(12.7)") << cmd(DetectionThreshold, u8(12)) << QStringList {};
    QTest::newRow("txSetting(0)") << cmd(TxPower, u8(0)) << QStringList { "设置发射功率：0" };
    QTest::newRow("txSetting(100)") << cmd(TxPower, u8(100)) << QStringList { "设置发射功率：100" };
    QTest::newRow("speedSetting(1700)")
        << cmd(SoundSpeed, f32(1700.0f)) << QStringList { "设置声速：1700" };
    QTest::newRow("verAngle(180)")
        << cmd(VerticalAngle, f32(180.0f)) << QStringList { "设置垂直开角：180" };
    QTest::newRow("trx25DDirectionAngle(90)")
        << cmd(DirectionAngle25D, f32(90.0f)) << QStringList { "设置2.5D朝向：90" };
    QTest::newRow("ipAndPortSetting(192.168.1.100,65535)")
        << bytes({ 67, 77, 68, 0, 100, 1, 168, 192, 255, 255 })
        << QStringList { "设置接收ip和端口成功", "接收ip：192.168.1.100 接收端口：65535" };
    QTest::newRow("medianFilter(1)") << cmd(MedianFilter, u8(1)) << QStringList { "中值滤波：1" };
    QTest::newRow("verAngle(12.5)")
        << cmd(VerticalAngle, f32(12.5f)) << QStringList { "设置垂直开角：12.5" };
    QTest::newRow("trx25DDirectionAngle(-30)")
        << cmd(DirectionAngle25D, f32(-30.0f)) << QStringList { "设置2.5D朝向：-30" };
    QTest::newRow("setDevDefaultIp(192.168.1.100)") << cmd(DefaultIp, bytes({ 100, 1, 168, 192 }))
                                                    << QStringList { "设置默认ip：192.168.1.100" };
    // The frame is written out byte by byte. The octets of the address go last one first, 100 1
    // 168 192, and the port goes low byte first: 5008 is 19 * 256 + 144, hence 144, 19.
    QTest::newRow("ipAndPortSetting(192.168.1.100,5008)")
        << bytes({ 67, 77, 68, 0, 100, 1, 168, 192, 144, 19 })
        << QStringList { "设置接收ip和端口成功", "接收ip：192.168.1.100 接收端口：5008" };
}

void tst_CmdDialog::settingFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, reports);
    Station s;
    QVERIFY(s.connected);
    s.journal->events.clear();
    // Counted after connecting, so that frames the connection might cause are left out of the
    // comparison.
    const int before = int(s.peer.frames().size());
    QSignalSpy ports(s.dialog.get(), &CmdDialog::sig_recvSonarPort);
    invoke(QTest::currentDataTag(), *s.dialog);
    QCOMPARE(s.reports(), reports);
    QCOMPARE(s.framesAfter(before), QList<QByteArray> { frame });
    // Code 0 is the receive address command. It alone announces a port to the rest of the program;
    // for all other rows the signal must stay silent.
    QCOMPARE(ports.count(), frame.at(3) == 0 ? 1 : 0);
    // The expected port is put together from bytes 8 and 9 of the frame: 144 | 19 << 8 is 5008.
    // The signal has to name the same port as the one sent to the head.
    if (frame.at(3) == 0)
        QCOMPARE(ports.at(0).at(0).toString(),
            QString::number(uint8_t(frame.at(8)) | uint8_t(frame.at(9)) << 8));
}

void tst_CmdDialog::timeServiceSendsCurrentTime()
{
    Station s;
    s.journal->events.clear();
    // The time sent can't be predicted, so the clock is read on both sides of the call and the
    // value must lie between the two. The second reading comes before framesAfter(), whose marker
    // would otherwise widen the interval.
    const auto before = uint64_t(QDateTime::currentMSecsSinceEpoch());
    s.dialog->timeService();
    const auto after = uint64_t(QDateTime::currentMSecsSinceEpoch());
    QCOMPARE(s.reports(), QStringList { "UTC授时" });
    const QList<QByteArray> frames = s.framesAfter(0);
    QCOMPARE(frames.size(), 1);
    // Four bytes of header and code, then eight bytes of milliseconds since the epoch.
    QCOMPARE(frames[0].size(), 12);
    QCOMPARE(frames[0].left(4), cmd(TimeService));
    uint64_t sent;
    std::memcpy(&sent, frames[0].constData() + 4, 8);
    QVERIFY(sent >= before && sent <= after);
}

// A filtered setter compares its argument with the last frame header handed to getCurInfo() and
// stays silent if nothing would change. Rows come in pairs on either side of that comparison,
// first without any header and then with the values of tunedFrame().
void tst_CmdDialog::changeFilters_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("tuned"); // a frame has reported the settings of tunedFrame()
    QTest::addColumn<QByteArray>("frame"); // empty: suppressed

    // Before the first frame every filtered field is zero.
    QTest::newRow("luminSetting 0, no frame") << "luminSetting(0)" << false << QByteArray();
    QTest::newRow("winSetting 0, no frame") << "winSetting(0)" << false << QByteArray();
    QTest::newRow("sigModeSetting 0, no frame") << "sigModeSetting(0)" << false << QByteArray();
    QTest::newRow("ntvgSetting 0, no frame") << "ntvgSetting(0)" << false << QByteArray();
    QTest::newRow("switchWorkMode 0, no frame") << "switchWorkMode(0)" << false << QByteArray();
    QTest::newRow("dynImproveSetting 0, no frame")
        << "dynImproveSetting(0)" << false << QByteArray();
    QTest::newRow("adtvgSetting 0 0 0, no frame") << "adtvgSetting(0,0,0)" << false << QByteArray();
    // The counterpart to the zero rows above: without a filter, a zero goes out even before the
    // first frame.
    QTest::newRow("syncSetting 0 has no filter")
        << "syncSetting(0)" << false << cmd(SyncMode, u8(0));
    QTest::newRow("luminSetting 7, no frame")
        << "luminSetting(7)" << false << cmd(Brightness, u8(7));

    QTest::newRow("brightness unchanged") << "luminSetting(40)" << true << QByteArray();
    QTest::newRow("brightness changed") << "luminSetting(41)" << true << cmd(Brightness, u8(41));
    QTest::newRow("window unchanged") << "winSetting(2)" << true << QByteArray();
    QTest::newRow("window changed") << "winSetting(0)" << true << cmd(WindowFunction, u8(0));
    QTest::newRow("signal mode unchanged") << "sigModeSetting(3)" << true << QByteArray();
    QTest::newRow("signal mode changed") << "sigModeSetting(8)" << true << cmd(SignalMode, u8(8));
    QTest::newRow("tvg unchanged") << "ntvgSetting(5)" << true << QByteArray();
    QTest::newRow("tvg changed") << "ntvgSetting(7)" << true << cmd(TvgPreset, u8(7));
    QTest::newRow("work mode unchanged") << "switchWorkMode(1)" << true << QByteArray();
    QTest::newRow("work mode changed") << "switchWorkMode(2)" << true << cmd(WorkMode, u8(2));
    QTest::newRow("dynamic unchanged") << "dynImproveSetting(1)" << true << QByteArray();
    QTest::newRow("dynamic changed")
        << "dynImproveSetting(0)" << true << cmd(DynamicImprove, u8(0));
    QTest::newRow("range resolution equal") << "distResSetting(50)" << true << QByteArray();
    // Compared with a tolerance: 50.9 is 0.9 mm away from the current 50 and counts as unchanged,
    // while 52 in the next row is 2 mm away and is sent.
    QTest::newRow("range resolution within 1 mm") << "distResSetting(50.9)" << true << QByteArray();
    QTest::newRow("range resolution changed")
        << "distResSetting(52)" << true << cmd(RangeResolution, f32(0.052f));
    QTest::newRow("angle within 0.01") << "angleResSetting(130.005)" << true << QByteArray();
    QTest::newRow("angle changed")
        << "angleResSetting(130.5)" << true << cmd(AngleResolution, f32(130.5f));
    QTest::newRow("advanced tvg within 0.01") << "adtvgSetting(1.005,2,3)" << true << QByteArray();
    // One value outside the tolerance is enough, here 3.5 against 3, and then all three are sent,
    // including the two that stayed the same.
    QTest::newRow("advanced tvg, one changed")
        << "adtvgSetting(1,2,3.5)" << true << cmd(AdvancedTvg, f32(1.0f) + f32(2.0f) + f32(3.5f));
}

void tst_CmdDialog::changeFilters()
{
    QFETCH(QString, call);
    QFETCH(bool, tuned);
    QFETCH(QByteArray, frame);
    Station s;
    QVERIFY(s.connected);
    if (tuned)
        s.dialog->getCurInfo(tunedFrame());
    s.journal->events.clear();
    const int before = int(s.peer.frames().size());
    invoke(call, *s.dialog);
    // A suppressed call must leave no trace of any kind, so the whole journal is compared. This
    // has to come before framesAfter(), whose marker adds a report.
    if (frame.isEmpty())
        QCOMPARE(s.journal->events, QStringList {}); // nothing reported either
    QCOMPARE(s.framesAfter(before),
        frame.isEmpty() ? QList<QByteArray> {} : QList<QByteArray> { frame });
}

// The rows hold well-formed numbers outside the limits, texts that are no numbers, and an empty
// one. The row name is also the key into calls().
void tst_CmdDialog::invalidTextsSendNothing_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("failure");
    // Lets the test fetch the expected limits from SettingRules, so their wording is written in
    // one place only.
    QTest::addColumn<QString>("key"); // the rule that refuses it
    struct Row {
        const char *call;
        const char *failure;
        const char *key;
    };
    // Texts that once went out as wrapped bytes, zeros or wild floats.
    const Row rows[] = {
        { "maxSetting(0)", "设置作用距离失败", "range" },
        { "maxSetting(abc)", "设置作用距离失败", "range" },
        { "maxSetting()", "设置作用距离失败", "range" },
        { "maxSetting(-5)", "设置作用距离失败", "range" },
        { "maxSetting(1e8)", "设置作用距离失败", "range" },
        { "maxSetting(151)", "设置作用距离失败", "range" },
        { "txSetting(300)", "设置发射功率失败", "power" },
        { "txSetting(abc)", "设置发射功率失败", "power" },
        { "speedSetting(-1500)", "设置声速失败", "soundSpeed" },
        { "speedSetting(1e9)", "设置声速失败", "soundSpeed" },
        { "speedSetting(abc)", "设置声速失败", "soundSpeed" },
        { "delaySetting(-3)", "设置同步延迟失败", "syncDelay" },
        { "verAngle(99999)", "设置垂直开角失败", "verticalAngle" },
        { "trx25DDirectionAngle(400)", "设置2.5D朝向失败", "direction25D" },
        { "trx25DDirectionAngle(abc)", "设置2.5D朝向失败", "direction25D" },
        { "luminSetting(296)", "设置亮度失败", "brightness" },
        { "distResSetting(0)", "设置距离分辨率失败", "distReso" },
        { "angleResSetting(0)", "设置角度分辨率失败", "angle" },
        { "periodSetting(-1)", "设置工作周期失败", "cycle" },
        { "gammaSetting(0)", "设置伽马系数失败", "gamma" },
        { "adtvgSetting(1,x,3)", "设置高级TVG失败", "tvg" },
        { "firNSetting(70000)", "设置firN失败", "firN" },
        { "realFcSetting(-1)", "设置频率失败", "frequency" },
        { "doaFcSetting(0)", "设置被动检测频率失败", "doaFrequency" },
        { "faesaModeSetting(3)", "设置发射模式模式失败", "transmitMode" },
        { "detectionThreshold(300)", "设置检测阈值失败", "threshold" },
        { "detectionThreshold(-4)", "设置检测阈值失败", "threshold" },
        { "ipAndPortSetting(192.168.1.100,0)", "设置接收ip和端口失败", "receivePort" },
        { "setDevDefaultIp(192.168.1.300)", "设置默认ip失败", "sonarIp" },
    };
    // The failure texts are not ASCII, so the narrow strings are decoded as UTF-8 explicitly.
    for (const Row &r : rows) {
        QTest::newRow(r.call) << QString::fromUtf8(r.call) << QString::fromUtf8(r.failure)
                              << QString::fromUtf8(r.key);
    }
}

void tst_CmdDialog::invalidTextsSendNothing()
{
    QFETCH(QString, call);
    QFETCH(QString, failure);
    QFETCH(QString, key);
    Station s;
    QVERIFY(s.connected);
    // A tuned head: no change filter can be what holds these back.
    s.dialog->getCurInfo(tunedFrame());
    // The whole journal is compared below, not just the reports: a text refused by the rules must
    // not raise "failed" as well, which badReply() shows for a command the head refuses.
    s.journal->events.clear();
    const int before = int(s.peer.frames().size());
    QSignalSpy ports(s.dialog.get(), &CmdDialog::sig_recvSonarPort);
    // Without its limit check, luminSetting(296) would end up as the byte 40, because 296 - 256 =
    // 40, which is exactly the brightness tunedFrame() reports.
    invoke(call, *s.dialog);
    // The failure, with the limits the text broke.
    QCOMPARE(s.journal->events,
        QStringList { QStringLiteral("report ") + failure + QStringLiteral("：")
            + SettingRules().limitsText(key) });
    QCOMPARE(ports.count(), 0);
    // Nothing pending either: a range refused now is not sent later.
    if (key == QLatin1String("range"))
        QTest::qWait(CmdDialog::kRangeDelayMs + 200);
    QCOMPARE(s.framesAfter(before), QList<QByteArray> {});
}

// A range that the current cycle is too short for takes two steps: first a period of 0, which lets
// the head choose its cycle, and after a delay the range itself.
void tst_CmdDialog::rangeBeyondCycleSendsAutomaticCycleFirst()
{
    Station s;
    s.journal->events.clear();
    QElapsedTimer timer;
    timer.start();
    // No frame yet: the cycle is 0, so any range is beyond what it allows.
    s.dialog->maxSetting("120");
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(Period, f32(0.0f)) });
    // Nothing is reported yet, because the range hasn't been sent. Its report comes together with
    // the second frame.
    QCOMPARE(s.reports(), QStringList {});
    QTRY_COMPARE_WITH_TIMEOUT(s.frames().size(), 2, 2000);
    // The delay gives the head time to change its cycle, so the range must not arrive early. 450
    // ms leaves some slack for timer accuracy.
    QVERIFY2(timer.elapsed() >= 450, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(s.frames().at(1), cmd(Range, f32(120.0f)));
    QCOMPARE(s.reports(), QStringList { "设置作用距离：120" });
    // Once only: the range timer stops after sending.
    QTest::qWait(700);
    QCOMPARE(countCode(s.frames(), Range), 1);
}

void tst_CmdDialog::rangeWithinCycleIsSentAtOnce()
{
    Station s;
    s.dialog->getCurInfo(tunedFrame()); // 0.2 s per frame allows 150 m
    s.journal->events.clear();
    s.dialog->maxSetting("100");
    QCOMPARE(s.reports(), QStringList { "设置作用距离：100" });
    // Still suppressed although 100 was sent just before: the filter compares with the last
    // header, which says 50, not with the last command. The difference of 0.005 is within the
    // tolerance.
    s.dialog->maxSetting("50.005"); // the current range
    QCOMPARE(s.framesAfter(0), QList<QByteArray> { cmd(Range, f32(100.0f)) });
    // Long enough for the delayed path to have fired, so a second range frame from it would be
    // counted here.
    QTest::qWait(700);
    QCOMPARE(countCode(s.frames(), Range), 1);
}

// The rows pair a range from the header with an entered cycle. At 750 m per second of cycle, 75 m
// need more than 75 / 750 = 0.1 s.
void tst_CmdDialog::periodSetting_data()
{
    QTest::addColumn<float>("range");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<bool>("refused");

    // 75 m allow no cycle shorter than 0.1 s; the current cycle is 0.5 s.
    QTest::newRow("too short") << 75.0f << "0.05" << QByteArray()
                               << QStringList { "工作周期设置有误，请重新设置" } << true;
    // The limit itself is refused too: the cycle has to be longer than 0.1 s, not equal to it.
    QTest::newRow("at the limit") << 75.0f << "0.1" << QByteArray()
                                  << QStringList { "工作周期设置有误，请重新设置" } << true;
    QTest::newRow("long enough") << 75.0f << "0.2" << cmd(Period, f32(0.2f))
                                 << QStringList { "设置工作周期：0.2" } << false;
    // Zero asks for the automatic cycle and is exempt from the lower limit, although it is smaller
    // than 0.1.
    QTest::newRow("automatic") << 75.0f << "0" << cmd(Period, f32(0.0f))
                               << QStringList { "设置工作周期：0" } << false;
    // Differs from the current 0.5 s by 0.00005, which counts as no change: nothing is sent and
    // nothing reported.
    QTest::newRow("unchanged") << 75.0f << "0.50005" << QByteArray() << QStringList {} << false;
    // With a range of 0 there is no limit to check against, so the entry is dropped silently
    // instead of being refused.
    QTest::newRow("no range known") << 0.0f << "0.2" << QByteArray() << QStringList {} << false;
}

void tst_CmdDialog::periodSetting()
{
    QFETCH(float, range);
    QFETCH(QString, text);
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, reports);
    QFETCH(bool, refused);
    Station s;
    packageInfo info {};
    info.maxDist = range;
    info.workCycle = 0.5f;
    s.dialog->getCurInfo(info);
    s.journal->events.clear();
    QSignalSpy refusals(s.dialog.get(), &CmdDialog::sigErrCirSet);
    s.dialog->periodSetting(text);
    QCOMPARE(s.reports(), reports);
    // A refusal also sends a signal carrying the cycle still in force, 0.5 s here, and not the
    // value that was refused.
    QCOMPARE(refusals.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(refusals.at(0).at(0).toFloat(), 0.5f);
    QCOMPARE(
        s.framesAfter(0), frame.isEmpty() ? QList<QByteArray> {} : QList<QByteArray> { frame });
}

void tst_CmdDialog::badReply_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("events");
    // Starting reports its text whatever the head answers, with the failure signal ahead of it.
    // The other setters wait for the answer, replace the success text by a failure text, and then
    // send the signal.
    QTest::newRow("failed before the report")
        << "startSetting(1)" << QStringList { "failed", "report 启动" };
    // A setting the head refuses is shown as failed, never as set.
    QTest::newRow("time service") << "timeService()"
                                  << QStringList { "report UTC授时失败", "failed" };
    QTest::newRow("vertical angle")
        << "verAngle(12.5)" << QStringList { "report 设置垂直开角失败", "failed" };
    QTest::newRow("sound speed") << "speedSetting(1500)"
                                 << QStringList { "report 设置声速失败", "failed" };
    QTest::newRow("receive address") << "ipAndPortSetting(192.168.1.100,5008)"
                                     << QStringList { "report 设置接收ip和端口失败", "failed" };
    QTest::newRow("default ip") << "setDevDefaultIp(192.168.1.100)"
                                << QStringList { "report 设置默认ip失败", "failed" };
    QTest::newRow("save") << "saveConfigInfo()" << QStringList { "report 保存配置失败", "failed" };
    QTest::newRow("threshold: no report") << "detectionThreshold(12.7)" << QStringList { "failed" };
}

void tst_CmdDialog::badReply()
{
    QFETCH(QString, call);
    QFETCH(QStringList, events);
    Station s;
    s.journal->events.clear();
    // The command does arrive and is answered, but with something other than an acknowledgement.
    // This differs from a lost connection, where no answer comes at all.
    s.peer.setDefaultAnswer(ScriptedPeer::reply(bytesOf("NO\n")));
    invoke(call, *s.dialog);
    QCOMPARE(s.journal->events, events);
    // A bad reply leaves the connection open.
    s.peer.setDefaultAnswer(ScriptedPeer::ack());
    s.journal->events.clear();
    // Success here shows two things: the socket was not closed by the bad reply, and no leftover
    // of it is taken for the answer to the next command.
    s.dialog->syncSetting(1);
    QCOMPARE(s.journal->events, QStringList { "report 设置同步模式：External-Sync" });
}

// All values are valid, so the rules let them pass and the failure text stands alone, without the
// limits that a refused text would add.
void tst_CmdDialog::nothingSentIsNoSuccess_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("reports");
    QTest::newRow("save") << "saveConfigInfo()" << QStringList { "保存配置失败" };
    QTest::newRow("factory reset") << "restoreFacSet()" << QStringList { "恢复出厂失败" };
    QTest::newRow("receive address")
        << "ipAndPortSetting(192.168.1.100,5008)" << QStringList { "设置接收ip和端口失败" };
    QTest::newRow("sync") << "syncSetting(7)" << QStringList { "设置同步模式失败" };
    QTest::newRow("power") << "txSetting(255)" << QStringList { "设置发射功率失败" };
}

void tst_CmdDialog::nothingSentIsNoSuccess()
{
    QFETCH(QString, call);
    QFETCH(QStringList, reports);
    Station s(false);
    QSignalSpy ports(s.dialog.get(), &CmdDialog::sig_recvSonarPort);
    invoke(call, *s.dialog);
    QCOMPARE(s.reports(), reports);
    QCOMPARE(ports.count(), 0);
    // A setting without a connection fails; it must not try to open one by itself, although the
    // peer is there to accept it.
    QCOMPARE(s.peer.connections(), 0);
}

// Address rows vary the first part with a good port, port rows do the reverse, so each expected
// text can name the limits of exactly one part.
void tst_CmdDialog::malformedAddressesSendNothing_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("port"); // empty: setDevDefaultIp
    QTest::addColumn<QString>("report");
    // The failure names the limits of the part that broke them.
    const QString recvFailed = QStringLiteral("设置接收ip和端口失败：")
        + SettingRules().limitsText(QStringLiteral("receiveIp"));
    const QString portFailed = QStringLiteral("设置接收ip和端口失败：")
        + SettingRules().limitsText(QStringLiteral("receivePort"));
    const QString defaultFailed
        = QStringLiteral("设置默认ip失败：") + SettingRules().limitsText(QStringLiteral("sonarIp"));
    QTest::newRow("three parts") << "192.168.1"
                                 << "5008" << recvFailed;
    QTest::newRow("five parts") << "1.2.3.4.5"
                                << "5008" << recvFailed;
    QTest::newRow("empty part") << "192..1.100"
                                << "5008" << recvFailed;
    QTest::newRow("octet over 255") << "192.168.1.256"
                                    << "5008" << recvFailed;
    QTest::newRow("four digits") << "192.168.1.0100"
                                 << "5008" << recvFailed;
    QTest::newRow("letters") << "192.168.1.x"
                             << "5008" << recvFailed;
    QTest::newRow("sign") << "192.168.1.+1"
                          << "5008" << recvFailed;
    QTest::newRow("space") << " 192.168.1.1"
                           << "5008" << recvFailed;
    QTest::newRow("empty") << ""
                           << "5008" << recvFailed;
    QTest::newRow("port too large") << "192.168.1.100"
                                    << "70000" << portFailed;
    // The port here is an empty string but not a null one. malformedAddressesSendNothing() uses
    // that difference: this row still goes to ipAndPortSetting(), while the rows with QString()
    // call setDevDefaultIp().
    QTest::newRow("port empty") << "192.168.1.100"
                                << "" << portFailed;
    QTest::newRow("port text") << "192.168.1.100"
                               << "50o8" << portFailed;
    QTest::newRow("default ip, three parts") << "10.0.0" << QString() << defaultFailed;
    QTest::newRow("default ip, letters") << "a.b.c.d" << QString() << defaultFailed;
}

void tst_CmdDialog::malformedAddressesSendNothing()
{
    QFETCH(QString, ip);
    QFETCH(QString, port);
    QFETCH(QString, report);
    Station s;
    s.journal->events.clear();
    QSignalSpy ports(s.dialog.get(), &CmdDialog::sig_recvSonarPort);
    // Has to be isNull() and not isEmpty(), or the row with the empty port would test the wrong
    // setter.
    if (port.isNull())
        s.dialog->setDevDefaultIp(ip);
    else
        s.dialog->ipAndPortSetting(ip, port);
    QCOMPARE(s.reports(), QStringList { report });
    QCOMPARE(ports.count(), 0);
    QCOMPARE(s.framesAfter(0), QList<QByteArray> {});
}

void tst_CmdDialog::heartbeat_data()
{
    QTest::addColumn<bool>("plus");
    QTest::newRow("standard user") << false;
    QTest::newRow("developer") << true;
}

void tst_CmdDialog::heartbeat()
{
    QFETCH(bool, plus);
    Station s;
    s.dialog->setIsPlus(plus);
    QSignalSpy lost(s.dialog.get(), &CmdDialog::sig_disconnect);
    // Covers the first tick at 3 s but not the second at 6 s, so exactly one heartbeat is expected
    // from a standard user and none from a developer.
    QTest::qWait(3400);
    QCOMPARE(s.frames(), plus ? QList<QByteArray> {} : QList<QByteArray> { cmd(Heartbeat) });
    QCOMPARE(lost.count(), 0);
}

void tst_CmdDialog::closedConnectionNoticedAtEveryLevel_data()
{
    QTest::addColumn<bool>("plus");
    QTest::newRow("standard user") << false;
    QTest::newRow("developer") << true;
}

// A head that drops the connection while nothing is being sent is noticed
// at the next heartbeat tick, at every level, without writing to it.
void tst_CmdDialog::closedConnectionNoticedAtEveryLevel()
{
    QFETCH(bool, plus);
    Station s;
    s.dialog->setIsPlus(plus);
    QSignalSpy lost(s.dialog.get(), &CmdDialog::sig_disconnect);
    s.peer.resetConnection();
    // The limit is one heartbeat period plus 400 ms of slack. The empty frame list below shows
    // that the loss was found without sending anything.
    QVERIFY(lost.wait(3400));
    QCOMPARE(s.frames(), QList<QByteArray> {});
}

// The count of changes tells an unchanged state from one that went back and forth: start and stop
// end as "not started" just like a refused start, but with two signals instead of none.
void tst_CmdDialog::headStarted_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("then"); // what follows the start
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("changes");
    QTest::newRow("acknowledged start") << false << "" << true << 1;
    QTest::newRow("refused start") << true << "" << false << 0;
    QTest::newRow("start, stop") << false << "stop" << false << 2;
    QTest::newRow("refused start, stop") << true << "stop" << false << 0;
    QTest::newRow("start, disconnect") << false << "disconnect" << false << 2;
}

// The head counts as started from an acknowledged start until a stop or
// the end of the connection; the frame watch relies on it.
void tst_CmdDialog::headStarted()
{
    QFETCH(bool, refused);
    QFETCH(QString, then);
    QFETCH(bool, started);
    QFETCH(int, changes);
    Station s;
    // This answer stays in force for the stop that may follow. After a refused start the state is
    // already "not started", so the stop changes nothing and sends no signal.
    if (refused)
        s.peer.setDefaultAnswer(ScriptedPeer::reply(bytesOf("NO\n")));
    QSignalSpy spy(s.dialog.get(), &CmdDialog::headStartedChanged);
    s.dialog->startSetting(1);
    QCOMPARE(s.dialog->isHeadStarted(), !refused);
    if (then == QLatin1String("stop"))
        s.dialog->startSetting(0);
    else if (then == QLatin1String("disconnect"))
        s.dialog->disconnected();
    QCOMPARE(s.dialog->isHeadStarted(), started);
    QCOMPARE(spy.count(), changes);
    // The guard is needed because last() must not be called on an empty list.
    if (changes > 0)
        QCOMPARE(spy.last().at(0).toBool(), started);
}

void tst_CmdDialog::sendFailureThenLostConnection_data()
{
    QTest::addColumn<bool>("plus");
    QTest::newRow("standard user") << false;
    QTest::newRow("developer") << true;
}

void tst_CmdDialog::sendFailureThenLostConnection()
{
    QFETCH(bool, plus);
    Station s;
    s.dialog->setIsPlus(plus);
    s.peer.resetConnection(); // the head lost power
    // Gives the reset time to reach the dialog's socket. Sent too early, the command could still
    // be written without an error.
    QTest::qWait(50);
    s.journal->events.clear();
    QSignalSpy lost(s.dialog.get(), &CmdDialog::sig_disconnect);
    QElapsedTimer timer;
    timer.start();
    s.dialog->syncSetting(2);
    // A failed send is reported as failed, never as the value set.
    QCOMPARE(s.reports(), QStringList { "设置同步模式失败" });
    // The failed send closed the connection: the next setting finds no socket.
    s.journal->events.clear();
    s.dialog->syncSetting(2);
    QCOMPARE(s.reports(), QStringList { "设置同步模式失败" });
    // Every level notices the closed connection at the next heartbeat tick;
    // the developer level sends no heartbeat for it.
    QVERIFY(lost.wait(3400));
    // The clock started after the connection was lost, so the next tick is at most 3 s away. The
    // failed sends must not have pushed it back.
    QVERIFY(timer.elapsed() <= 3300);
}

void tst_CmdDialog::tvgPausesHeartbeat()
{
    Station s;
    s.dialog->ntvgSetting("3"); // the heartbeat rests for 3 s from here, then runs every 3 s
    // Without the rest, a heartbeat would be due 3 s after connecting, before this wait ends. With
    // it, the first one comes at about 6 s, and the 2.5 s of the next check reach to 7 s.
    QTest::qWait(4500);
    QCOMPARE(countCode(s.frames(), Heartbeat), 0);
    QTRY_COMPARE_WITH_TIMEOUT(countCode(s.frames(), Heartbeat), 1, 2500);
}

void tst_CmdDialog::versionAnswer()
{
    Station s;
    // The text begins after two leading bytes and ends at the zero, which leaves V1.2.
    s.peer.setAnswer(VersionQuery, ScriptedPeer::reply(Bytes { 'N', 0, 'V', '1', '.', '2', 0 }));
    s.journal->events.clear();
    s.dialog->getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(
        s.journal->events, (QStringList { "mask", "info 版本信息|V1.2" }), 2000);
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(VersionQuery) });
    // The answer ended the wait: no time-out follows.
    QTest::qWait(3200);
    QCOMPARE(s.journal->events.size(), 2);
}

void tst_CmdDialog::versionTimeout()
{
    Station s;
    s.journal->events.clear();
    QElapsedTimer timer;
    timer.start();
    s.dialog->getVersionInfo();
    QTRY_VERIFY_WITH_TIMEOUT(!s.journal->events.isEmpty(), 4000);
    // The default answer the peer gives here is not taken for a version, so the dialog waits its
    // full 3 s; the limit is slightly lower to allow for timer accuracy.
    QVERIFY(timer.elapsed() >= 2900);
    QCOMPARE(s.journal->events, (QStringList { "mask", "info 版本信息|查询版本号超时，请重试" }));
    // The heartbeat rested while the answer was awaited.
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(VersionQuery) });
}

void tst_CmdDialog::versionWhileClosed()
{
    Station s(false);
    s.dialog->getVersionInfo();
    // All three entries are there when the call returns: no timer is waited for, and the mask is
    // taken down last so that the window isn't left blocked.
    QCOMPARE(
        s.journal->events, (QStringList { "info 版本信息|连接已断开", "report 断开连接", "mask" }));
}

// The number tells the outcomes apart: 1 and 0 for a calibration that worked or failed, 2 for a
// zeroed pressure, 3 for no result in time. An ERR counts as a result for the calibration but not
// for the zeroing.
void tst_CmdDialog::delayedResult_data()
{
    QTest::addColumn<bool>("compass");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("minMs");
    QTest::newRow("calibrated") << true << bytes({ 25, 0, 'O', 'K', '\n' }) << 1 << 0;
    QTest::newRow("calibration failed") << true << bytes({ 25, 0, 'E', 'R', 'R' }) << 0 << 0;
    QTest::newRow("pressure zeroed") << false << bytes({ 30, 0, 'O', 'K', '\n' }) << 2 << 0;
    // Not a result: the wait ends with the 10 s time-out.
    QTest::newRow("pressure ERR") << false << bytes({ 30, 0, 'E', 'R', 'R' }) << 3 << 9500;
}

void tst_CmdDialog::delayedResult()
{
    QFETCH(bool, compass);
    QFETCH(QByteArray, result);
    QFETCH(int, expected);
    QFETCH(int, minMs);
    Station s;
    const KfCMDInfo code = compass ? CompassCalibration : PressureZero;
    ScriptedPeer::Answer answer = ScriptedPeer::ack();
    answer.laterDelayMs = 200; // acknowledged at once, the result comes later
    answer.laterReply = Bytes(result.begin(), result.end());
    s.peer.setAnswer(code, answer);
    QSignalSpy results(s.dialog.get(), &CmdDialog::sigCompassRes);
    QElapsedTimer timer;
    timer.start();
    compass ? s.dialog->compassSetting() : s.dialog->pressZeroSetting();
    // The limit has to exceed the 10 s time-out in the last row, where minMs is 9500 and the wait
    // therefore lasts up to 11.5 s.
    QVERIFY(results.wait(minMs + 2000));
    QVERIFY2(timer.elapsed() >= minMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), expected);
    // No heartbeat competed with the reply channel while it waited.
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(code) });
    // The operation is over: commands get their acknowledgements again.
    s.journal->events.clear();
    // An acknowledgement reaches this command again, so the reply channel was handed back once the
    // result, or the time-out, was in.
    s.dialog->syncSetting(1);
    QCOMPARE(s.journal->events, QStringList { "report 设置同步模式：External-Sync" });
}

void tst_CmdDialog::delayedOperationNotSent_data()
{
    QTest::addColumn<bool>("compass");
    QTest::addColumn<bool>("everConnected");
    QTest::newRow("calibration, never connected") << true << false;
    QTest::newRow("zeroing, never connected") << false << false;
    QTest::newRow("calibration, head lost") << true << true;
    QTest::newRow("zeroing, head lost") << false << true;
}

// A calibration or zeroing that never left the station fails at once, and
// the heartbeat goes on to notice the lost head.
void tst_CmdDialog::delayedOperationNotSent()
{
    QFETCH(bool, compass);
    QFETCH(bool, everConnected);
    Station s(everConnected);
    QCOMPARE(s.connected, everConnected);
    if (everConnected) {
        s.peer.resetConnection();
        QTest::qWait(50);
    }
    QSignalSpy results(s.dialog.get(), &CmdDialog::sigCompassRes);
    QSignalSpy lost(s.dialog.get(), &CmdDialog::sig_disconnect);
    QElapsedTimer timer;
    timer.start();
    compass ? s.dialog->compassSetting() : s.dialog->pressZeroSetting();
    // The result is there as soon as the call returns, before any event loop has run: an operation
    // that was not sent doesn't wait for an answer.
    QCOMPARE(results.count(), 1);
    QCOMPARE(results.at(0).at(0).toInt(), CmdDialog::kOperationNotSent);
    QVERIFY(timer.elapsed() < 600);
    if (everConnected) {
        // The heartbeat rests while an operation waits for its result. Here it has to keep
        // running, or the lost head would go unnoticed.
        QVERIFY(lost.wait(3400));
        QVERIFY2(timer.elapsed() <= 3300, qPrintable(QString::number(timer.elapsed())));
    }
    QCOMPARE(results.count(), 1);
}

// The size rows sit on both sides of each limit: 1 and the maximum are accepted, 0 and the maximum
// plus one are refused. Choosing no file is no error and gives no warning.
void tst_CmdDialog::upload_data()
{
    QTest::addColumn<qint64>("size"); // -1: no file
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("warning");
    QTest::newRow("largest image") << CmdDialog::kMaxImageFileSize << true << QString();
    QTest::newRow("small image") << qint64(1) << true << QString();
    QTest::newRow("one byte too large")
        << CmdDialog::kMaxImageFileSize + 1 << true << "warning!|file is error!";
    QTest::newRow("empty") << qint64(0) << true << "warning!|file is error!";
    QTest::newRow("missing file") << qint64(-1) << true << "warning!|open file error!";
    QTest::newRow("nothing chosen") << qint64(-1) << false << QString();
}

void tst_CmdDialog::upload()
{
    QFETCH(qint64, size);
    QFETCH(bool, chosen);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("固件.vt"));
    QByteArray content;
    if (size >= 0) {
        content.resize(size);
        // The pattern runs through all 256 byte values before it repeats, because 7 is odd. A
        // lost, doubled or shifted byte therefore shows in the comparison.
        for (qint64 i = 0; i < size; ++i)
            content[i] = char(i * 7 + 3);
        // Declared inside this block so that the file is closed, and its buffer written out,
        // before updateApp() reads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), size);
    }
    Station s;
    s.journal->nextFile = chosen ? path : QString();
    s.journal->events.clear();
    QSignalSpy changed(s.dialog.get(), &CmdDialog::isUpdateAppChanged);
    const bool accepted = warning.isEmpty() && chosen;
    QCOMPARE(s.dialog->updateApp(), accepted);
    QCOMPARE(
        s.journal->events.value(0), QStringLiteral("choose Choose File|.|sonarInfo file(*.vt)"));
    // updateApp() sets the flag without sending the change signal; its caller learns the outcome
    // from the return value.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(s.dialog->isUpdateApp(), accepted);
    if (!accepted) {
        QCOMPARE(s.journal->events.mid(1),
            warning.isEmpty() ? QStringList {}
                              : QStringList { QStringLiteral("warning ") + warning });
        // A refused file must not disturb the head at all: not even the stop that precedes an
        // image has been sent.
        QCOMPARE(s.framesAfter(0), QList<QByteArray> {});
        return;
    }
    QCOMPARE(s.reports(), QStringList { "停止启动" });
    // The image leaves after updateApp() has returned, so it has to be waited for. It is the
    // second frame, behind the stop.
    QVERIFY(s.peer.waitForFrames(2, 5000));
    const QList<QByteArray> frames = s.frames();
    QCOMPARE(frames.at(0), cmd(Start, u8(0)));
    QCOMPARE(frames.at(1).size(), size + 8);
    // The length field counts the whole frame, that is four bytes of header and code, four of
    // length, and the image: an image of 1 byte gives 9.
    QCOMPARE(frames.at(1).left(8), cmd(AppUpgrade, le(uint64_t(size + 8), 4)));
    QVERIFY(frames.at(1).mid(8) == content);
}

void tst_CmdDialog::receiverUpload()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rcv.bin"));
    const QByteArray content(1000, '\x42');
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The file object lives until the end of the test, so it is closed here by hand; otherwise the
    // content might still sit in its buffer when the upload reads the file.
    f.close();
    Station s;
    s.journal->nextFile = path;
    s.journal->events.clear();
    QTest::ignoreMessage(QtDebugMsg, "接收机升级程\n");
    s.dialog->updateRcv();
    QCOMPARE(s.journal->events, QStringList { "choose Choose File|.|sonarInfo file(*.bin)" });
    QVERIFY(s.peer.waitForFrames(1, 2000));
    // Unlike the application image, this one is sent without stopping the head first. For 1000
    // bytes of content the length field is 1008.
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(ReceiverUpgrade, le(1008, 4)) + content });
    QVERIFY(!s.dialog->isUpdateApp());
}

void tst_CmdDialog::uploadWithoutConnection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.vt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(64, 'x'));
    f.close();
    Station s(false);
    s.journal->nextFile = path;
    // Set before the call that logs the message. It also acts as a check: the test fails if no
    // such warning appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^固件发送失败")));
    QVERIFY(!s.dialog->updateApp());
    QVERIFY(!s.dialog->isUpdateApp());
    QCOMPARE(s.journal->events.last(), QStringLiteral("warning warning!|连接已断开"));
}

namespace {
// Returns an empty array if the file could not be written in full, so callers check the size or
// isEmpty() first. The file is closed on return and ready to be read.
QByteArray writeImage(const QString &path, qint64 size)
{
    QByteArray content(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        content[i] = char(i * 13 + 5);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != size)
        return QByteArray();
    return content;
}
} // namespace

// The largest image to a head that reads slowly: the GUI thread keeps
// serving its event loop while the image goes out, reports progress up to
// the whole frame, and sends no other command into the image meanwhile.
void tst_CmdDialog::uploadLeavesTheWindowResponsive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.vt"));
    const QByteArray content = writeImage(path, CmdDialog::kMaxImageFileSize);
    QCOMPARE(content.size(), CmdDialog::kMaxImageFileSize);
    Station s;
    // Slows the head down so that the image takes more than a second. On a fast reader the upload
    // would be over before a blocked event loop could be noticed.
    s.peer.setReadPauseMs(20);
    s.journal->nextFile = path;
    QSignalSpy progress(s.dialog.get(), &CmdDialog::sigUpdateProgress);
    QSignalSpy finished(s.dialog.get(), &CmdDialog::sigUpdateFinished);
    EventLoopLatency latency;
    latency.start();
    QElapsedTimer timer;
    timer.start();
    QVERIFY(s.dialog->updateApp());
    // Starting includes the stop command, whose acknowledgement may take up to 500 ms; the image
    // itself must not be waited for here.
    QVERIFY2(timer.elapsed() < 600, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(s.dialog->isUpdateApp());
    QVERIFY(s.dialog->isUploading());
    // A command meanwhile would land inside the image: it is refused.
    s.dialog->syncSetting(1);
    QVERIFY(finished.wait(30000));
    // A hold shows at the tick after it. Only a tick's worth: the heartbeat may
    // run once the image is out, and its acknowledgement waits (as any
    // command's may, up to 500 ms) behind the image the slow head still reads.
    QTest::qWait(2 * EventLoopLatency::kIntervalMs);
    latency.stop();
    const qint64 uploadMs = timer.elapsed();
    // Progress is counted over the whole frame, so the eight bytes ahead of the image are
    // included.
    const qint64 total = content.size() + 8;
    qInfo().noquote() << "upload of" << total << "bytes:" << uploadMs << "ms, event loop held at most"
                      << latency.worstMs() << "ms";
    QVERIFY2(uploadMs > 1000, qPrintable(QString::number(uploadMs))); // the head was slow
    // A wall-clock bound on the event loop cannot hold under ThreadSanitizer,
    // which slows every thread many times; the rest of the upload is checked there too.
#if !defined(__SANITIZE_THREAD__)
    QVERIFY2(latency.worstMs() < 100,
             qPrintable(QStringLiteral("event loop held %1 ms during a %2 ms upload")
                            .arg(latency.worstMs())
                            .arg(uploadMs)));
#endif
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(s.dialog->isUpdateApp()); // until the scene's progress display ends
    QVERIFY(progress.count() >= 3);
    qint64 previous = 0;
    for (const QList<QVariant> &p : progress) {
        QCOMPARE(p.at(1).toLongLong(), total);
        // Progress may stand still but must not go back, and the last value has to equal the
        // total, so a display driven by it ends full.
        QVERIFY(p.at(0).toLongLong() >= previous);
        previous = p.at(0).toLongLong();
    }
    QCOMPARE(previous, total);
    QVERIFY(s.peer.waitForFrames(2, 5000));
    const QList<QByteArray> frames = s.frames();
    QCOMPARE(frames.at(0), cmd(Start, u8(0)));
    QCOMPARE(frames.at(1).size(), total);
    QVERIFY(frames.at(1).mid(8) == content);
    // Counts the command refused during the upload. framesAfter() can't be used here, because its
    // marker has the same code.
    QVERIFY(countCode(frames, SyncMode) == 0);
    // A heartbeat is tolerated only if the image was out before the first tick at 3 s, so that it
    // came after the image and not into it.
    QVERIFY(countCode(frames, Heartbeat) == 0 || uploadMs < 3000);
}

// The head goes away in the middle of an image: the failure is reported
// and the upgrade is not shown as running.
void tst_CmdDialog::uploadCutShortIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("app.vt"));
    QVERIFY(!writeImage(path, CmdDialog::kMaxImageFileSize).isEmpty());
    Station s;
    s.peer.setReadPauseMs(20);
    s.journal->nextFile = path;
    QSignalSpy finished(s.dialog.get(), &CmdDialog::sigUpdateFinished);
    QSignalSpy changed(s.dialog.get(), &CmdDialog::isUpdateAppChanged);
    QVERIFY(s.dialog->updateApp());
    // Enough for the upload to be under way but, with the slow reader, not finished, so the reset
    // falls into the middle of the image.
    QTest::qWait(300);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^固件发送失败")));
    s.peer.resetConnection();
    QVERIFY(finished.wait(12000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!s.dialog->isUpdateApp());
    // The one change is the flag going back to false. Setting it at the start sent no signal, and
    // after a success it would have stayed set.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!s.dialog->isUploading());
    QCOMPARE(s.journal->events.last(), QStringLiteral("warning warning!|连接已断开"));
}

void tst_CmdDialog::paramQueryLogsTwoBytes()
{
    Station s;
    // Zero everywhere except two neighbouring bytes, so reading at a wrong offset would log a 0.
    // The value 200 would come out negative if the byte were taken as signed.
    Bytes block(300, 0);
    block[31] = 7;
    block[32] = 200;
    s.peer.setAnswer(ParamQuery, ScriptedPeer::reply(block));
    // This is the actual check: an expected message that isn't logged makes the test fail.
    QTest::ignoreMessage(QtDebugMsg, "7   200");
    s.dialog->getParamInfo();
    QCOMPARE(s.frames(), QList<QByteArray> { cmd(ParamQuery) });
}

void tst_CmdDialog::statusRecordToConfigInfo()
{
    // No Station is needed, because the record is passed in directly and answered by a signal,
    // without any connection.
    CmdDialog dialog;
    QSignalSpy info(&dialog, &CmdDialog::sigConfigInfo);
    deviceSettingStatus status {};
    status.syncMode = 2;
    status.power = 80;
    status.period = 0.25f;
    status.maxDis = 120.0f;
    status.winFunc = 4;
    status.tvgC = 3.5f;
    status.luminance = 60;
    status.ip[0] = 192;
    status.ip[1] = 168;
    status.ip[2] = 1;
    status.ip[3] = 100;
    // A negative value shows that the port is passed on as a signed number and not turned into
    // 65534.
    status.port = -2;
    status.workMode = 3;
    dialog.rcvHeadInfo(status);
    QCOMPARE(info.count(), 1);
    const QList<QVariant> a = info.at(0);
    // The signal's arguments are told apart by position alone, so the fields above have mostly
    // different values to make an exchange of two of them visible.
    QCOMPARE(a.size(), 24);
    QCOMPARE(a[0].toInt(), 2);
    QCOMPARE(a[1].toInt(), 80);
    QCOMPARE(a[2].toFloat(), 0.25f);
    QCOMPARE(a[4].toFloat(), 120.0f);
    QCOMPARE(a[8].toInt(), 4);
    QCOMPARE(a[9].toFloat(), 2.0f); // the sync-mode byte
    QCOMPARE(a[13].toFloat(), 3.5f);
    QCOMPARE(a[16].toInt(), 60);
    // The octets are joined in the order of the array, first one first, unlike in the address
    // commands, where they are sent in reverse.
    QCOMPARE(a[18].toString(), QStringLiteral("192.168.1.100"));
    QCOMPARE(a[19].toInt(), -2);
    QCOMPARE(a[22].toInt(), 3);
    QCOMPARE(a[23].toBool(), true);
}

void tst_CmdDialog::isUpdateAppNotifiesOnChange()
{
    CmdDialog dialog;
    QSignalSpy changed(&dialog, &CmdDialog::isUpdateAppChanged);
    dialog.setProperty("isUpdateApp", false);
    QCOMPARE(changed.count(), 0);
    dialog.setProperty("isUpdateApp", true);
    // Repeats the value just set. The count of one shows that only a real change is announced.
    dialog.setProperty("isUpdateApp", true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dialog.property("isUpdateApp").toBool(), true);
}

void tst_CmdDialog::destructionStopsTheSonar()
{
    Station s;
    s.dialog.reset();
    // The frames are compared after the close has been seen, when no further one can follow on
    // this connection.
    QVERIFY(s.peer.waitForClientClose(1, 2000));
    // The destructor stops the head and sets its power to zero, then disconnects, which sends the
    // same two commands again in the other order, as in connectAndDisconnect(). Both pairs are
    // expected.
    QCOMPARE(s.frames(),
        (QList<QByteArray> {
            cmd(Start, u8(0)), cmd(TxPower, u8(0)), cmd(TxPower, u8(0)), cmd(Start, u8(0)) }));
}

// Supplies main() and the application object that the timers and waits above depend on. The class
// is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(tst_CmdDialog)
#include "tst_CmdDialog.moc"
