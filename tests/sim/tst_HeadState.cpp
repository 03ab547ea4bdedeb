/*
 * Applies commands to a HeadState and checks the settings it then holds and the frame geometry
 * that follows from them. Commands are built directly as ParsedCommand values, without going
 * through the parser. State changes go through apply(), or through setters for the stream's
 * address and start flag; snapshot() gives a copy to compare, and the static geometry() derives
 * period, rows and aperture from that copy and the configuration.
 */
#include "CommandParser.h"
#include "HeadState.h"
#include "sdk/CommandProtocol.h"

#include <QTest>

#include <cstring>

using namespace KtForwardSDK;

namespace {

// T decides both the bytes written and the length: 5 for a uint8_t, 8 for a float, 12 for a
// uint64_t. Callers name T because a deduced one would be wrong: 300 would go in as the bits of an
// int, not of a float.
template<typename T>
ParsedCommand command(uint8_t code, T value)
{
    ParsedCommand c;
    c.code = code;
    c.frame = {'C', 'M', 'D', code};
    std::memcpy(c.frame.data() + 4, &value, sizeof value);
    c.length = 4 + sizeof value;
    return c;
}

// Carries one zero byte after the code, so its length is 5. The advanced TVG test uses it as a
// shell and sets parameters and length itself.
ParsedCommand bare(uint8_t code)
{
    return command<uint8_t>(code, 0);
}

} // namespace

class tst_HeadState : public QObject
{
    Q_OBJECT
private slots:
    void defaultsFollowTheOptions();
    void rangeIsLimitedByTheWorkMode();
    void onlyOfferedWorkModesAreTaken();
    void period_data();
    void period();
    void rangeResolutionSetsTheRows_data();
    void rangeResolutionSetsTheRows();
    void angleSetting_data();
    void angleSetting();
    void unusableValuesAreIgnored_data();
    void unusableValuesAreIgnored();
    void tvgPresetSetsTheCoefficients();
    void timeAndPressure();
    void factoryResetKeepsTheStream();
};

void tst_HeadState::defaultsFollowTheOptions()
{
    // No range is configured here, so it has to come from the work mode; the other values checked
    // against options are set below.
    SimConfig config;
    config.initial.power = 42;
    config.initial.dataSource = 4;
    config.format.aperture = 90;
    const HeadSettings s = HeadState(config).snapshot();
    QCOMPARE(s.range, 120.0f); // the first mode's maximum
    QCOMPARE(s.power, uint8_t(42));
    QCOMPARE(s.dataSource, uint8_t(4));
    QCOMPARE(s.angleSetting, 90.0f);
    QVERIFY(!s.started);
    QVERIFY(s.udpUpload);
    QVERIFY(!s.hasReceiveAddress);
}

void tst_HeadState::rangeIsLimitedByTheWorkMode()
{
    SimConfig config;
    HeadState state(config);
    // A range above the mode's limit is cut to it, not ignored. The last two arguments of apply()
    // are the head's clock in milliseconds and its current depth; they matter to the time and
    // pressure commands and are 0 elsewhere.
    state.apply(command<float>(Range, 300), 0, 0);
    QCOMPARE(state.snapshot().range, 120.0f);
    state.apply(command<float>(Range, 80), 0, 0);
    QCOMPARE(state.snapshot().range, 80.0f);
    // Mode 1 reaches 40 m: a longer range shrinks to it.
    state.apply(command<uint8_t>(WorkMode, 1), 0, 0);
    QCOMPARE(state.snapshot().workMode, uint8_t(1));
    QCOMPARE(state.snapshot().range, 40.0f);
}

void tst_HeadState::onlyOfferedWorkModesAreTaken()
{
    SimConfig config;
    // The new mode gets number 2, which relies on the default device having exactly two modes. Its
    // last field marks it as not selectable.
    config.device.modes.push_back({300000.0f, 200.0f, false});
    HeadState state(config);
    state.apply(command<uint8_t>(WorkMode, 2), 0, 0); // not selectable
    QCOMPARE(state.snapshot().workMode, uint8_t(0));
    state.apply(command<uint8_t>(WorkMode, 7), 0, 0); // does not exist
    QCOMPARE(state.snapshot().workMode, uint8_t(0));
}

void tst_HeadState::period_data()
{
    QTest::addColumn<float>("range");
    QTest::addColumn<float>("period");
    QTest::addColumn<float>("used");
    // Automatic: the round trip of the range at the sound speed, plus processing time.
    QTest::newRow("automatic, 120 m") << 120.0f << 0.0f << 0.17f;
    QTest::newRow("automatic, 30 m") << 30.0f << 0.0f << 0.05f;
    // A non-zero period is used as it stands; the 30 m round trip would give 0.05 s.
    QTest::newRow("fixed") << 30.0f << 0.25f << 0.25f;
}

void tst_HeadState::period()
{
    QFETCH(float, range);
    QFETCH(float, period);
    QFETCH(float, used);
    SimConfig config;
    HeadState state(config);
    state.apply(command<float>(Range, range), 0, 0);
    state.apply(command<float>(Period, period), 0, 0);
    // The derived period is a float sum, hence a tolerance instead of an exact comparison.
    QVERIFY(std::abs(HeadState::geometry(state.snapshot(), config).period - used) < 1e-5f);
}

void tst_HeadState::rangeResolutionSetsTheRows_data()
{
    QTest::addColumn<float>("resolution");
    QTest::addColumn<int>("rows");
    QTest::addColumn<float>("step");
    // All rows use a range of 40 m. A resolution of 0 leaves the configured 1000 samples, 40 /
    // 1000 = 0.04 m apart.
    QTest::newRow("none: the sample count") << 0.0f << 1000 << 0.04f;
    // 40 m / 0.05 m = 800 rows, within the limits, so the step is the resolution asked for.
    QTest::newRow("5 cm") << 0.05f << 800 << 0.05f;
    // More rows than a frame may have: the step grows to fit.
    QTest::newRow("5 mm") << 0.005f << int(HeadState::kMaxRows) << 40.0f / HeadState::kMaxRows;
    // 10 m steps would give 4 rows; the count is raised to the minimum and the step shrinks so
    // that the rows still span 40 m.
    QTest::newRow("coarse") << 10.0f << int(HeadState::kMinRows) << 40.0f / HeadState::kMinRows;
}

void tst_HeadState::rangeResolutionSetsTheRows()
{
    QFETCH(float, resolution);
    QFETCH(int, rows);
    QFETCH(float, step);
    SimConfig config;
    HeadState state(config);
    state.apply(command<float>(Range, 40), 0, 0);
    state.apply(command<float>(RangeResolution, resolution), 0, 0);
    const FrameGeometry g = HeadState::geometry(state.snapshot(), config);
    QCOMPARE(int(g.rows), rows);
    QVERIFY(std::abs(g.rangeStep - step) < 1e-6f);
}

// One parameter has two meanings: a large value is the aperture in degrees, a small one the
// spacing between beams. With 512 beams, 0.25 gives 128 degrees and 0.703125 gives exactly 360.
void tst_HeadState::angleSetting_data()
{
    QTest::addColumn<float>("setting");
    QTest::addColumn<float>("aperture");
    QTest::newRow("aperture") << 90.0f << 90.0f;
    QTest::newRow("beam spacing") << 0.25f << 128.0f; // 512 beams
    QTest::newRow("full circle") << 0.703125f << 360.0f;
}

void tst_HeadState::angleSetting()
{
    QFETCH(float, setting);
    QFETCH(float, aperture);
    SimConfig config;
    HeadState state(config);
    state.apply(command<float>(AngleResolution, setting), 0, 0);
    const FrameGeometry g = HeadState::geometry(state.snapshot(), config);
    QCOMPARE(g.angleField, setting); // the header echoes the setting as sent
    QCOMPARE(g.aperture, aperture);
}

void tst_HeadState::unusableValuesAreIgnored_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<float>("value");
    QTest::newRow("negative range") << int(Range) << -5.0f;
    QTest::newRow("range not a number") << int(Range) << std::nanf("");
    QTest::newRow("infinite period") << int(Period) << INFINITY;
    QTest::newRow("sound speed out of water") << int(SoundSpeed) << 340.0f;
    QTest::newRow("zero gamma") << int(Gamma) << 0.0f;
    QTest::newRow("angle beyond a circle") << int(AngleResolution) << 400.0f;
}

void tst_HeadState::unusableValuesAreIgnored()
{
    QFETCH(int, code);
    QFETCH(float, value);
    SimConfig config;
    HeadState state(config);
    // All five settings are compared with this copy, so a refused value that ended up in another
    // of these fields would be noticed too.
    const HeadSettings before = state.snapshot();
    state.apply(command<float>(uint8_t(code), value), 0, 0);
    const HeadSettings after = state.snapshot();
    QCOMPARE(after.range, before.range);
    QCOMPARE(after.period, before.period);
    QCOMPARE(after.soundSpeed, before.soundSpeed);
    QCOMPARE(after.gamma, before.gamma);
    QCOMPARE(after.angleSetting, before.angleSetting);
}

void tst_HeadState::tvgPresetSetsTheCoefficients()
{
    SimConfig config;
    HeadState state(config);
    // Preset 7 stands for a curve with 30 as its C and no B term.
    state.apply(command<uint8_t>(TvgPreset, 7), 0, 0);
    QCOMPARE(state.snapshot().tvgC, 30.0f);
    QCOMPARE(state.snapshot().tvgB, 0.0f);
    const float abc[3] = {2, 0.1f, 22};
    ParsedCommand advanced = bare(AdvancedTvg);
    // The coefficients follow the code as three floats in the order A, B, C at offsets 4, 8 and
    // 12, which makes the length 16.
    std::memcpy(advanced.frame.data() + 4, abc, sizeof abc);
    advanced.length = 16;
    state.apply(advanced, 0, 0);
    QCOMPARE(state.snapshot().tvgA, 2.0f);
    QCOMPARE(state.snapshot().tvgB, 0.1f);
    QCOMPARE(state.snapshot().tvgC, 22.0f);
    QCOMPARE(state.snapshot().tvgPreset, uint8_t(7)); // the preset number stays
}

void tst_HeadState::timeAndPressure()
{
    SimConfig config;
    HeadState state(config);
    // The head keeps the difference between the time sent and its own clock: 5000 - 1000 = 4000
    // ms.
    state.apply(command<uint64_t>(TimeService, 5000), 1000, 0);
    QCOMPARE(state.snapshot().clockOffsetMs, int64_t(4000));
    // Takes the depth passed as the last argument as the new zero, whatever the command's own
    // parameter.
    state.apply(bare(PressureZero), 0, 12.5f);
    QCOMPARE(state.snapshot().depthOffset, 12.5f);
}

void tst_HeadState::factoryResetKeepsTheStream()
{
    SimConfig config;
    HeadState state(config);
    state.setReceiveAddress({10, 77, 0, 1}, 5008);
    state.setStarted(true);
    state.apply(command<uint8_t>(TxPower, 5), 0, 0);
    state.apply(command<float>(Gamma, 0.5f), 0, 0);
    // Saving first shows that the reset goes back to the defaults (power 80, gamma 1) and not to
    // the saved values (5 and 0.5).
    state.apply(bare(SaveConfig), 0, 0);
    state.apply(bare(FactoryReset), 0, 0);
    const HeadSettings s = state.snapshot();
    QCOMPARE(s.power, uint8_t(80));
    QCOMPARE(s.gamma, 1.0f);
    // Start flag, address and port outlive the reset, so a running stream goes on to the same
    // receiver.
    QVERIFY(s.started);
    QVERIFY(s.hasReceiveAddress);
    QCOMPARE(s.receivePort, uint16_t(5008));
}

QTEST_APPLESS_MAIN(tst_HeadState)
#include "tst_HeadState.moc"
