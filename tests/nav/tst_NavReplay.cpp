#include "nav/NavControl.h"
#include "nav/NavReplay.h"
#include "nav/NavSidecarWriter.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using Origin = NavSourceChoice::Origin;
using Quantity = NavSourceChoice::Quantity;
using Freshness = NavSourceChoice::Freshness;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The recording's first fix, UTC ms; the second is 2 s later, 0.001° further north.
constexpr int64_t kT0 = 1766000000000;
constexpr double kLatitudeA = 30.0, kLatitudeB = 30.001, kLongitude = 122.0;
// Where the head's own header puts it, and a live source meanwhile.
constexpr float kHeadLatitude = -33.5f, kHeadLongitude = -70.25f;
constexpr double kLiveLatitude = 10.5;

QByteArray withChecksum(const QByteArray &body)
{
    uint8_t sum = 0;
    for (char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// A GGA at `latitude` (north, whole minutes and decimals) and kLongitude east.
QByteArray gga(double latitude)
{
    const int degrees = int(latitude);
    const QByteArray minutes = QByteArray::number((latitude - degrees) * 60, 'f', 4);
    return withChecksum("GPGGA,120000," + QByteArray::number(degrees)
        + minutes.rightJustified(7, '0') + ",N,12200.0000,E,1,08,0.9,12.0,M,0.0,M,,");
}

KtForwardSDK::packageInfo frameAt(int64_t offsetMs, bool headFix = false)
{
    KtForwardSDK::packageInfo h;
    std::memset(&h, 0, sizeof h);
    h.utcTime = uint64_t(kT0 + offsetMs);
    if (headFix) {
        h.latitude = kHeadLatitude;
        h.longitude = kHeadLongitude;
        h.yaw = 45;
    }
    return h;
}

struct Frame {
    int offsetMs; // from the first fix
    bool headFix = false;
};

NavInput liveInput(double latitude)
{
    NavInput input;
    input.line.utcMs = kT0;
    input.line.source = QStringLiteral("nmea-udp:10110");
    input.line.kind = NavSidecarLine::Kind::Nmea;
    input.line.payload = gga(latitude);
    input.reading.position = NavGeodesy::Point { latitude, kLongitude };
    return input;
}

double shownLatitude(const NavControl &control)
{
    const auto p = control.state().position();
    return p ? p->latitude : kNaN;
}

} // namespace

Q_DECLARE_METATYPE(Frame)
Q_DECLARE_METATYPE(std::vector<Frame>)
Q_DECLARE_METATYPE(Origin)
Q_DECLARE_METATYPE(Freshness)

// Playback's navigation: a sidecar made here (two NMEA fixes 2 s apart)
// replayed frame by frame through the control the window shows.
class tst_NavReplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void frames_data();
    void frames();
    void sourceChoiceApplies_data();
    void sourceChoiceApplies();
    void pauseLeavesItLive();
    void endShowsTheLiveState();

private:
    // Opens the replay of m_record and waits for its sidecar to be read.
    bool openAndRead(NavReplay &replay, const QString &record);

    QTemporaryDir m_dir;
    QString m_record;
};

void tst_NavReplay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("tst_NavReplay"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_NavReplay"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("settings"));
    m_record = m_dir.filePath(QStringLiteral("run.DB"));
    NavSidecarWriter writer;
    QString error;
    QVERIFY2(writer.open(m_record, &error), qPrintable(error));
    QVERIFY(writer.writeNmea(kT0, QStringLiteral("nmea-udp:10110"), gga(kLatitudeA)));
    QVERIFY(writer.writeNmea(kT0 + 2000, QStringLiteral("nmea-udp:10110"), gga(kLatitudeB)));
    writer.close();
}

void tst_NavReplay::init()
{
    QSettings().clear();
}

bool tst_NavReplay::openAndRead(NavReplay &replay, const QString &record)
{
    QSignalSpy read(&replay, &NavReplay::tracksRead);
    replay.open({ record });
    return read.wait(5000);
}

void tst_NavReplay::frames_data()
{
    QTest::addColumn<std::vector<Frame>>("frames");
    // The position after the last frame; NaN: none.
    QTest::addColumn<double>("latitude");
    QTest::addColumn<Freshness>("freshness");
    QTest::addColumn<Origin>("origin");

    const double halfway = (kLatitudeA + kLatitudeB) / 2;
    const double head = double(kHeadLatitude);
    const auto N = Origin::Nmea, H = Origin::Head, X = Origin::None;
    const auto live = Freshness::Live, stale = Freshness::Stale, none = Freshness::None;
    QTest::newRow("at the first fix") << std::vector<Frame> { { 0 } } << kLatitudeA << live << N;
    QTest::newRow("between the fixes") << std::vector<Frame> { { 1000 } } << halfway << live << N;
    QTest::newRow("played on to the second")
        << std::vector<Frame> { { 0 }, { 500 }, { 1000 }, { 1500 }, { 2000 } } << kLatitudeB << live
        << N;
    QTest::newRow("3 s after the last fix: held")
        << std::vector<Frame> { { 5000 } } << kLatitudeB << live << N;
    QTest::newRow("4 s after the last fix") << std::vector<Frame> { { 6000 } } << kNaN << none << X;
    QTest::newRow("played on to 4 s after the last fix") << std::vector<Frame> { { 2000 }, { 3000 },
        { 4000 }, { 5000 }, { 6000 } } << kNaN << none << X;
    QTest::newRow("4 s before the first fix")
        << std::vector<Frame> { { -4000 } } << kNaN << none << X;
    QTest::newRow("seek back to the start")
        << std::vector<Frame> { { 2000 }, { 0 } } << kLatitudeA << live << N;
    QTest::newRow("seek back to before the fixes")
        << std::vector<Frame> { { 1000 }, { -4000 } } << kNaN << none << X;
    // The head's own fix in the last frames is not carried to the start.
    QTest::newRow("loop back: the head's fix of the end is not kept")
        << std::vector<Frame> { { 1500, true }, { 2000, true }, { 0 } } << kLatitudeA << live << N;
    QTest::newRow("the head's fix leads while it comes")
        << std::vector<Frame> { { 0, true }, { 500, true } } << head << live << H;
    // Judged on the frames' times: 4 s after its last fix, the head's is stale.
    QTest::newRow("the head's fix goes stale on the record's time")
        << std::vector<Frame> { { -8000, true }, { -6000 }, { -4000 } } << head << stale << H;
}

void tst_NavReplay::frames()
{
    QFETCH(std::vector<Frame>, frames);
    QFETCH(double, latitude);
    QFETCH(Freshness, freshness);
    QFETCH(Origin, origin);
    NavControl control;
    NavReplay replay(control);
    QVERIFY(openAndRead(replay, m_record));
    QVERIFY(control.showsReplay());
    for (const Frame &frame : frames)
        replay.showFrame(frameAt(frame.offsetMs, frame.headFix));
    const NavSourceChoice::State position = control.state().state(Quantity::Position);
    QCOMPARE(position.freshness, freshness);
    QCOMPARE(position.origin, origin);
    if (std::isnan(latitude)) {
        QVERIFY(!control.state().position());
        QVERIFY(control.positionText().contains(QString::fromUtf8("无定位")));
        return;
    }
    QVERIFY2(std::abs(shownLatitude(control) - latitude) < 1e-7,
        qPrintable(QString::number(shownLatitude(control), 'f', 9)));
    if (origin == Origin::Nmea) {
        QCOMPARE(control.state().position()->longitude, kLongitude);
        QCOMPARE(control.state().altitude().value_or(kNaN), 12.0);
    }
}

void tst_NavReplay::sourceChoiceApplies_data()
{
    QTest::addColumn<bool>("sidecar");
    QTest::addColumn<int>("source");
    QTest::addColumn<double>("latitude");

    const double head = double(kHeadLatitude);
    QTest::newRow("auto: the head's own fix leads") << true << int(NavControl::SourceAuto) << head;
    QTest::newRow("NMEA chosen") << true << int(NavControl::SourceNmea) << kLatitudeA;
    QTest::newRow("MAVLink chosen: none recorded")
        << true << int(NavControl::SourceMavlink) << kNaN;
    QTest::newRow("none chosen") << true << int(NavControl::SourceNone) << kNaN;
    QTest::newRow("no sidecar: the head's fix as before")
        << false << int(NavControl::SourceAuto) << head;
    QTest::newRow("no sidecar, NMEA chosen") << false << int(NavControl::SourceNmea) << kNaN;
}

void tst_NavReplay::sourceChoiceApplies()
{
    QFETCH(bool, sidecar);
    QFETCH(int, source);
    QFETCH(double, latitude);
    NavControl control;
    NavReplay replay(control);
    const QString record = sidecar ? m_record : m_dir.filePath(QStringLiteral("bare.DB"));
    QVERIFY(openAndRead(replay, record));
    replay.showFrame(frameAt(0, true));
    // A choice made while the replay is shown applies to it at once.
    control.setSource(int(Quantity::Position), source);
    QCOMPARE(shownLatitude(control), latitude);
}

void tst_NavReplay::pauseLeavesItLive()
{
    NavControl control;
    NavReplay replay(control);
    QVERIFY(openAndRead(replay, m_record));
    replay.showFrame(frameAt(1000));
    QCOMPARE(control.state().ageMs(Quantity::Position), std::optional<int64_t>(0));
    // Paused: no frame comes while the PC's clock goes on past the state's
    // refresh; the replay's age and freshness stay where the frame left them.
    QTest::qWait(NavState::kRefreshMs + 200);
    control.state().refresh();
    QCOMPARE(control.state().ageMs(Quantity::Position), std::optional<int64_t>(0));
    QCOMPARE(control.positionFreshness(), int(Freshness::Live));
    // Played on to 4 s after the frame, the position is out of reach.
    replay.showFrame(frameAt(5000));
    QCOMPARE(control.positionFreshness(), int(Freshness::Live));
    replay.showFrame(frameAt(5500));
    QCOMPARE(control.positionFreshness(), int(Freshness::None));
}

void tst_NavReplay::endShowsTheLiveState()
{
    NavControl control;
    NavReplay replay(control);
    const QString source = QStringLiteral("nmea-udp:10110");
    control.takeInputs(Origin::Nmea, source, { liveInput(kLiveLatitude) });
    QCOMPARE(shownLatitude(control), kLiveLatitude);
    QSignalSpy shown(&control, &NavControl::stateChanged);
    QVERIFY(openAndRead(replay, m_record));
    QVERIFY(shown.size() >= 1);
    replay.showFrame(frameAt(0));
    QCOMPARE(shownLatitude(control), kLatitudeA);
    // The live source goes on, still passed on for a recording, but is not shown.
    QSignalSpy raw(&control, &NavControl::navInputs);
    control.takeInputs(Origin::Nmea, source, { liveInput(kLiveLatitude + 1) });
    QCOMPARE(raw.size(), 1);
    QCOMPARE(shownLatitude(control), kLatitudeA);
    // The record's headers are the replay's, never the live head's.
    control.takeHeader(frameAt(0, true));
    replay.close();
    QVERIFY(!control.showsReplay());
    QCOMPARE(shownLatitude(control), kLiveLatitude + 1);
    QCOMPARE(control.state().state(Quantity::Position).origin, Origin::Nmea);
    QVERIFY(control.positionText().contains(QStringLiteral("11°30.000′N")));
    // Frames after the end change nothing.
    replay.showFrame(frameAt(2000));
    QCOMPARE(shownLatitude(control), kLiveLatitude + 1);
}

QTEST_GUILESS_MAIN(tst_NavReplay)
#include "tst_NavReplay.moc"
