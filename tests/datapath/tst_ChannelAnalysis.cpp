/*
 * Feeds small synthetic frames to three analyses of channel data and compares the results with
 * values worked out by hand. A frame is stored row by row with one byte per channel, so row r and
 * channel c lie at r * channels + c. Most tests mark single channels, rows or values so that the
 * result tells which input bytes were used. Others pass empty frames, selections out of range,
 * unusable apertures or raw data that is cut short. The three analyses share no state here, so
 * their tests can run in any order.
 */
#include "datapath/ChannelFanResampler.h"
#include "datapath/ColorPalettes.h"
#include "datapath/DemodulationChartCurves.h"
#include "datapath/StrongestChannel.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <vector>

// Tests of the channel-data analyses: the strongest channel, the fan
// resampling and the demodulation chart curves.
class tst_ChannelAnalysis : public QObject {
    Q_OBJECT
private slots:
    void strongestChannel_data();
    void strongestChannel();
    void fanBackgroundOutsideTheFan_data();
    void fanBackgroundOutsideTheFan();
    void fanDegenerateFrameGivesBackground_data();
    void fanDegenerateFrameGivesBackground();
    void fanEdgesShowFirstAndLastChannel();
    void chartCurves_data();
    void chartCurves();
    void chartPhaseOfKnownPairs_data();
    void chartPhaseOfKnownPairs();
};

// Converts to size_t before multiplying, so the product is not formed in int.
static std::vector<uint8_t> frameBytes(int rows, int channels, uint8_t fill = 1)
{
    return std::vector<uint8_t>(std::size_t(rows) * channels, fill);
}

// The expected sums cover at most 100 rows. They start at row 0 for 150 rows and at half the
// height for 201 and 400. A stripe outside that window leaves the sums of the channels equal, and
// a tie gives channel 0.
void tst_ChannelAnalysis::strongestChannel_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("brightColumn");
    QTest::addColumn<int>("brightFrom"); // rows of the bright stripe
    QTest::addColumn<int>("brightTo");
    QTest::addColumn<int>("expected");
    QTest::newRow("150 rows, column 10 bright over rows 0-99") << 150 << 64 << 10 << 0 << 100 << 10;
    QTest::newRow("150 rows, bright only below row 100 is not seen")
        << 150 << 64 << 10 << 100 << 150 << 0;
    QTest::newRow("400 rows starts at row 200") << 400 << 64 << 33 << 200 << 300 << 33;
    QTest::newRow("400 rows, bright above row 200 is not seen") << 400 << 64 << 33 << 0 << 200 << 0;
    // With fewer than 100 rows the sum has to stop at the end of the frame.
    QTest::newRow("40 rows sums only the frame's rows") << 40 << 16 << 15 << 0 << 40 << 15;
    QTest::newRow("one row") << 1 << 8 << 7 << 0 << 1 << 7;
    // Row 100, not half a row further, where each sum would mix two channels.
    QTest::newRow("201 rows starts at row 100") << 201 << 2 << 1 << 100 << 201 << 1;
    // The bright rows 100 to 199 are exactly the 100 rows summed when 201 / 2 is cut to 100.
    QTest::newRow("201 rows, 64 channels") << 201 << 64 << 5 << 100 << 200 << 5;
    // Frames without rows or without channels have nothing to compare and give channel 0.
    QTest::newRow("no rows") << 0 << 8 << 3 << 0 << 0 << 0;
    QTest::newRow("no channels") << 10 << 0 << 0 << 0 << 0 << 0;
}

void tst_ChannelAnalysis::strongestChannel()
{
    QFETCH(int, rows);
    QFETCH(int, channels);
    QFETCH(int, brightColumn);
    QFETCH(int, brightFrom);
    QFETCH(int, brightTo);
    QFETCH(int, expected);
    // The background of 5 is well below the stripe's 200: over 100 rows the bright channel sums to
    // 20000 and the others to 500.
    auto bytes = frameBytes(rows, channels, 5);
    for (int r = brightFrom; r < brightTo; ++r)
        bytes[std::size_t(r) * channels + brightColumn] = 200;
    // A buffer of exactly the frame's size: any read past it is a fault under the sanitizer.
    std::vector<uint8_t> exact(bytes);
    // An empty frame is passed as a null pointer, so the sizes must be checked before the data is
    // touched.
    QCOMPARE(StrongestChannel::fFindStrongestChannel(
                 exact.empty() ? nullptr : exact.data(), rows, channels),
        expected);
}

void tst_ChannelAnalysis::fanBackgroundOutsideTheFan_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("background");
    // 90° fan: from 45° to 135°, apex just below (300, 299).
    QTest::newRow("straight up, middle") << 300 << 150 << false;
    QTest::newRow("near the apex") << 300 << 295 << false;
    QTest::newRow("top left corner, beyond radius") << 0 << 0 << true;
    QTest::newRow("low left, angle above 135") << 10 << 290 << true;
    // 290 pixels right of the apex is still inside the radius of 300, so it is the angle of about
    // 2 degrees that makes this background. The row above is its mirror image on the left.
    QTest::newRow("low right, angle below 45") << 590 << 290 << true;
    // 100 across and 173 up is a slope of about 60 degrees, at a distance of about 200. The next
    // row swaps the two lengths to get 30 degrees, which is outside the 45 to 135 range at the
    // same distance.
    QTest::newRow("at 60 degrees") << 300 + 100 << 300 - 173 << false;
    QTest::newRow("at 30 degrees") << 300 + 173 << 300 - 100 << true;
    QTest::newRow("straight up, top row") << 300 << 0 << true; // radius 300: on the arc, outside
    QTest::newRow("straight up, second row") << 300 << 1 << false;
}

void tst_ChannelAnalysis::fanBackgroundOutsideTheFan()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, background);
    const int rows = 50, channels = 32;
    // Every value 255 in the grey palette: inside the fan is white.
    const auto bytes = frameBytes(rows, channels, 255);
    const ChannelFanResampler resampler;
    const QImage fan
        = resampler.resample(bytes.data(), rows, channels, 90.0f, ColorTable::palette(0));
    // The image has a fixed size that does not depend on the 50 rows and 32 channels of the frame.
    QCOMPARE(fan.size(), QSize(600, 300));
    QCOMPARE(fan.pixel(x, y), background ? qRgb(0, 29, 65) : qRgb(255, 255, 255));
}

void tst_ChannelAnalysis::fanDegenerateFrameGivesBackground_data()
{
    QTest::addColumn<float>("aperture");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channels");
    QTest::newRow("A = 0") << 0.0f << 10 << 8;
    QTest::newRow("negative A") << -30.0f << 10 << 8;
    // A test for zero or less does not catch NaN, because comparisons with NaN are false, and
    // infinity passes it as well. Both need a check of their own.
    QTest::newRow("NaN A") << std::numeric_limits<float>::quiet_NaN() << 10 << 8;
    QTest::newRow("infinite A") << std::numeric_limits<float>::infinity() << 10 << 8;
    QTest::newRow("N = 0") << 90.0f << 10 << 0;
    QTest::newRow("no rows") << 90.0f << 0 << 8;
}

void tst_ChannelAnalysis::fanDegenerateFrameGivesBackground()
{
    QFETCH(float, aperture);
    QFETCH(int, rows);
    QFETCH(int, channels);
    // Holds at least one byte so that data() points to something even when a count is 0. The
    // resampler still receives the real counts.
    const auto bytes = frameBytes(std::max(rows, 1), std::max(channels, 1), 255);
    const QImage fan = ChannelFanResampler().resample(
        bytes.data(), rows, channels, aperture, ColorTable::palette(0));
    QCOMPARE(fan.size(), QSize(600, 300));
    // Every seventh pixel in both directions gives 3698 comparisons instead of 180000, spread over
    // the whole image.
    for (int y = 0; y < fan.height(); y += 7)
        for (int x = 0; x < fan.width(); x += 7)
            QCOMPARE(fan.pixel(x, y), qRgb(0, 29, 65));
}

void tst_ChannelAnalysis::fanEdgesShowFirstAndLastChannel()
{
    // The first two channels at 40, the last two at 220, the rest at 100:
    // the left edge of a 180° fan shows the first channels, the right edge
    // the last ones (the edge pixels interpolate between two channels).
    const int rows = 20, channels = 16;
    auto bytes = frameBytes(rows, channels, 100);
    // The pattern is the same in each row, so the expected colours depend on the angle alone and
    // not on the distance from the apex.
    for (int r = 0; r < rows; ++r) {
        uint8_t *line = bytes.data() + std::size_t(r) * channels;
        line[0] = line[1] = 40;
        line[channels - 2] = line[channels - 1] = 220;
    }
    const QImage fan = ChannelFanResampler().resample(
        bytes.data(), rows, channels, 180.0f, ColorTable::palette(0));
    // The bottom row lies level with the apex, where a 180 degree fan has its two outer edges. The
    // point in the middle looks straight up and falls on the channels left at 100.
    QCOMPARE(fan.pixel(2, 299), qRgb(40, 40, 40));
    QCOMPARE(fan.pixel(597, 299), qRgb(220, 220, 220));
    QCOMPARE(fan.pixel(300, 150), qRgb(100, 100, 100));
}

// The strength curve runs over the rows of one channel and the contrast curve over the channels of
// one row. Selections outside the frame move to the nearest valid index: channel 99 of 4 becomes
// 3, row 500 of 10 becomes 9, negative ones become 0. Of the sample codes used, just 17 yields a
// phase point per row.
void tst_ChannelAnalysis::chartCurves_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sampleCode");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("usedChannel");
    QTest::addColumn<int>("usedRow");
    QTest::addColumn<int>("phasePoints");
    QTest::newRow("dataWidth 0: no phase") << 30 << 8 << 0 << 3 << 5 << 3 << 5 << 0;
    QTest::newRow("I/Q: phase per row") << 30 << 8 << 17 << 3 << 5 << 3 << 5 << 30;
    QTest::newRow("16-bit: no phase") << 12 << 4 << 1 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("channel beyond the frame is clamped") << 10 << 4 << 0 << 99 << 2 << 3 << 2 << 0;
    QTest::newRow("row beyond the frame is clamped") << 10 << 4 << 0 << 1 << 500 << 1 << 9 << 0;
    QTest::newRow("negative selection is clamped") << 10 << 4 << 17 << -5 << -1 << 0 << 0 << 10;
}

void tst_ChannelAnalysis::chartCurves()
{
    QFETCH(int, rows);
    QFETCH(int, channels);
    QFETCH(int, sampleCode);
    QFETCH(int, channel);
    QFETCH(int, row);
    QFETCH(int, usedChannel);
    QFETCH(int, usedRow);
    QFETCH(int, phasePoints);
    // Byte (row r, channel c) = 10 r + c, so each point names its source.
    std::vector<uint8_t> bytes(std::size_t(rows) * channels);
    // Values above 255 wrap: row 29, channel 7 gives 297, stored as 41. The expected values below
    // go through the same cast and wrap alike.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < channels; ++c)
            bytes[std::size_t(r) * channels + c] = uint8_t(10 * r + c);
    const std::vector<uint8_t> raw(std::size_t(rows) * channels * 4, 1);
    const auto curves = DemodulationChartCurves::fUpdateDemodulatingChart(
        bytes.data(), rows, channels, uint8_t(sampleCode), raw.data(), raw.size(), channel, row);
    QCOMPARE(curves.strength.size(), rows);
    QCOMPARE(curves.contrast.size(), channels);
    QCOMPARE(curves.phase.size(), phasePoints);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(curves.strength[i], QPointF(i, uint8_t(10 * i + usedChannel)));
    // With row 500 clamped to 9, for example, the point of channel 2 must be 92.
    for (int j = 0; j < channels; ++j)
        QCOMPARE(curves.contrast[j], QPointF(j, uint8_t(10 * usedRow + j)));
}

void tst_ChannelAnalysis::chartPhaseOfKnownPairs_data()
{
    QTest::addColumn<QList<int>>("iq"); // I, Q of rows 0, 1, ... of the chosen channel
    QTest::addColumn<QList<double>>("phase");
    QTest::addColumn<int>("frameBytes"); // raw bytes the frame holds; -1 all
    const double pi = 3.14159265358979323846;
    // The phase is atan2(Q, I): the pair 0, 1 gives pi / 2 and -1, 0 gives pi. The pair 100, 100
    // gives pi / 4, the same angle as any other pair of equal positive values.
    QTest::newRow("quadrants") << QList<int> { 1, 0, 0, 1, -1, 0, 0, -1, 100, 100 }
                               << QList<double> { 0, pi / 2, pi, -pi / 2, pi / 4 } << -1;
    // Uses the limits of a 16-bit value, where negating -32768 in 16 bits would overflow.
    QTest::newRow("extremes") << QList<int> { -32768, 0, 32767, -32768 }
                              << QList<double> { pi, std::atan2(-32768.0, 32767.0) } << -1;
    // Two channels, chosen channel 1: row 1's pair lies at bytes 12..15.
    QTest::newRow("frame cut inside row 1")
        << QList<int> { 3, 4, 5, 6 } << QList<double> { std::atan2(4.0, 3.0) } << 15;
}

void tst_ChannelAnalysis::chartPhaseOfKnownPairs()
{
    QFETCH(QList<int>, iq);
    QFETCH(QList<double>, phase);
    // Within this method the name means the column's number and hides the helper function
    // frameBytes.
    QFETCH(int, frameBytes);
    const int channels = 2, ch = 1;
    const int rows = int(iq.size() / 2);
    // Channel 0 keeps zeros, so picking the wrong channel would give phases of 0.
    std::vector<int16_t> raw(std::size_t(rows) * channels * 2, 0);
    for (int r = 0; r < rows; ++r) {
        // Indexes count 16-bit values, two for each pair. Row 1 of channel 1 starts at index 6,
        // which is byte 12.
        raw[(std::size_t(r) * channels + ch) * 2] = int16_t(iq[2 * r]);
        raw[(std::size_t(r) * channels + ch) * 2 + 1] = int16_t(iq[2 * r + 1]);
    }
    const std::size_t size = frameBytes < 0 ? raw.size() * 2 : std::size_t(frameBytes);
    // Copies just the bytes the frame is meant to hold, so the 15-byte case has no byte 15 behind
    // it. Row 1 then lacks the last byte of its Q value and must give no phase point.
    std::vector<uint8_t> exact(
        reinterpret_cast<uint8_t *>(raw.data()), reinterpret_cast<uint8_t *>(raw.data()) + size);
    const std::vector<uint8_t> bytes(std::size_t(rows) * channels, 0);
    const auto curves = DemodulationChartCurves::fUpdateDemodulatingChart(
        bytes.data(), rows, channels, 17, exact.data(), exact.size(), ch, 0);
    QCOMPARE(curves.phase.size(), phase.size());
    for (int i = 0; i < phase.size(); ++i) {
        QCOMPARE(curves.phase[i].x(), double(i));
        // Uses an absolute tolerance, because the relative comparison of QCOMPARE has no slack
        // where the expected phase is 0.
        QVERIFY2(std::abs(curves.phase[i].y() - phase[i]) < 1e-12,
            qPrintable(QString::number(curves.phase[i].y())));
    }
}

QTEST_APPLESS_MAIN(tst_ChannelAnalysis)
#include "tst_ChannelAnalysis.moc"
