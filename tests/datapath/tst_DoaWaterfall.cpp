/*
 * Feeds hand-built DOA frames to a DoaWaterfall and reads back its rows, limits and image. A row
 * holds 2N bytes, the frequency strengths in the first N and the angle strengths in the last N,
 * each multiplied, clamped and cut to a byte on the way in. addFrame() puts the new row on top and
 * returns the frame's limits, or a false result when the frame holds no complete bin. Earlier rows
 * last only while N stays the same.
 */
#include "datapath/DoaWaterfall.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// A DOA frame of N bins: frequencies, frequency strengths, angles, angle strengths.
struct DoaFrame {
    std::vector<float> frequencies, frequencyStrengths, angles, angleStrengths;

    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> out;
        // This order is the layout addFrame() reads, each array starting at a multiple of 4N
        // bytes: 0, 32, 64 and 96 for N = 8. All four need the same length, or the later ones
        // shift.
        for (const auto *array : { &frequencies, &frequencyStrengths, &angles, &angleStrengths }) {
            const auto *p = reinterpret_cast<const uint8_t *>(array->data());
            out.insert(out.end(), p, p + array->size() * 4);
        }
        return out;
    }
};

static DoaFrame uniformFrame(int n, float strength)
{
    DoaFrame f;
    for (int i = 0; i < n; ++i) {
        // Rising frequencies show how many bins were read: after k bins the maximum is k * 1000.
        f.frequencies.push_back(1000.0f * (i + 1));
        f.frequencyStrengths.push_back(strength);
        f.angles.push_back(-10.0f + i);
        f.angleStrengths.push_back(strength);
    }
    return f;
}

class tst_DoaWaterfall : public QObject {
    Q_OBJECT
private slots:
    void framesStackNewestFirst();
    void strengthByte_data();
    void strengthByte();
    void limitsAreTheFramesExtremes_data();
    void limitsAreTheFramesExtremes();
    void shortFrameUsesOnlyTheBinsItCarries_data();
    void shortFrameUsesOnlyTheBinsItCarries();
    void aNewBinCountStartsAgainEmpty();
    void imageIsTwoNWideAndHundredHigh();
};

void tst_DoaWaterfall::framesStackNewestFirst()
{
    DoaWaterfall waterfall;
    // Strength 10, 20, 30 with multiplier 1: row k holds frame 3 - k.
    for (int frame = 1; frame <= 3; ++frame) {
        const auto bytes = uniformFrame(4, 10.0f * frame).bytes();
        QVERIFY(waterfall.addFrame(bytes.data(), bytes.size(), 4, 1.0f, 1.0f));
    }
    for (int row = 0; row < DoaWaterfall::kRows; ++row) {
        // Rows 0, 1 and 2 hold 30, 20 and 10; rows that no frame has reached must read 0.
        const uint8_t expected = row < 3 ? uint8_t(10 * (3 - row)) : 0;
        for (int b = 0; b < 8; ++b)
            QCOMPARE(waterfall.row(row)[b], expected);
    }
}

void tst_DoaWaterfall::strengthByte_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("multiplier");
    QTest::addColumn<int>("expected");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QTest::newRow("truncated") << 12345.0f << 0.001f << 12;
    QTest::newRow("300 clamps to 255") << 300000.0f << 0.001f << 255;
    QTest::newRow("exactly 255") << 255.0f << 1.0f << 255;
    QTest::newRow("254.9") << 254.9f << 1.0f << 254;
    QTest::newRow("negative gives 0") << -50.0f << 1.0f << 0;
    // Converting NaN, infinity or an out-of-range float to an integer is undefined in C++, so such
    // values must be settled before the cast.
    QTest::newRow("NaN gives 0") << nan << 1.0f << 0;
    QTest::newRow("NaN multiplier gives 0") << 5.0f << nan << 0;
    QTest::newRow("infinity gives 255") << inf << 1.0f << 255;
    QTest::newRow("minus infinity gives 0") << -inf << 1.0f << 0;
}

void tst_DoaWaterfall::strengthByte()
{
    QFETCH(float, value);
    QFETCH(float, multiplier);
    QFETCH(int, expected);
    QCOMPARE(int(DoaWaterfall::strengthByte(value, multiplier)), expected);

    // The same value through a frame reaches both halves of row 0.
    DoaFrame f { { 1000 }, { value }, { 0 }, { value } };
    const auto bytes = f.bytes();
    DoaWaterfall waterfall;
    // With one bin, byte 0 is the frequency strength and byte 1 the angle strength. Both get the
    // same value and multiplier, so both must give the same byte.
    waterfall.addFrame(bytes.data(), bytes.size(), 1, multiplier, multiplier);
    QCOMPARE(int(waterfall.row(0)[0]), expected);
    QCOMPARE(int(waterfall.row(0)[1]), expected);
}

void tst_DoaWaterfall::limitsAreTheFramesExtremes_data()
{
    QTest::addColumn<QList<float>>("frequencies");
    QTest::addColumn<QList<float>>("angles");
    QTest::addColumn<QList<double>>("expected"); // min f, max f, min a, max a
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("rising") << QList<float> { 1000, 2000, 3000 } << QList<float> { -60, 0, 60 }
                            << QList<double> { 1000, 3000, -60, 60 };
    QTest::newRow("extremes inside")
        << QList<float> { 5000, 100, 9000, 200 } << QList<float> { 3, -45.5f, 7, 80.25f }
        << QList<double> { 100, 9000, -45.5, 80.25 };
    QTest::newRow("one bin") << QList<float> { 42000 } << QList<float> { -12 }
                             << QList<double> { 42000, 42000, -12, -12 };
    // Ordered comparisons with NaN are false, so a minimum or maximum started from a NaN first bin
    // could stay there. The limits must come from 2000 and 1000, and from 10 and -10.
    QTest::newRow("NaN first bin is ignored")
        << QList<float> { nan, 2000, 1000 } << QList<float> { 10, nan, -10 }
        << QList<double> { 1000, 2000, -10, 10 };
}

void tst_DoaWaterfall::limitsAreTheFramesExtremes()
{
    QFETCH(QList<float>, frequencies);
    QFETCH(QList<float>, angles);
    QFETCH(QList<double>, expected);
    const int n = int(frequencies.size());
    DoaFrame f = uniformFrame(n, 1);
    // Both lists need n values, since n comes from the frequencies alone and addFrame() finds the
    // angles by offset.
    f.frequencies.assign(frequencies.begin(), frequencies.end());
    f.angles.assign(angles.begin(), angles.end());
    const auto bytes = f.bytes();
    DoaWaterfall waterfall;
    const auto limits = waterfall.addFrame(bytes.data(), bytes.size(), n, 1, 1);
    QVERIFY(limits);
    QCOMPARE(limits->minFrequency, expected[0]);
    QCOMPARE(limits->maxFrequency, expected[1]);
    QCOMPARE(limits->minAngle, expected[2]);
    QCOMPARE(limits->maxAngle, expected[3]);
}

void tst_DoaWaterfall::shortFrameUsesOnlyTheBinsItCarries_data()
{
    QTest::addColumn<int>("bytesKept");
    QTest::addColumn<int>("binsUsed");
    QTest::addColumn<double>("maxFrequency"); // -1: no limits
    // N = 8: whole frame 128 bytes; bin i's angle strength at 96 + 4i.
    QTest::newRow("whole") << 128 << 8 << 8000.0;
    // A bin counts only when its last value is there in full: 127 - 96 = 31 bytes hold 7 whole
    // floats, so bin 7 is dropped.
    QTest::newRow("last bin cut by a byte") << 127 << 7 << 7000.0;
    QTest::newRow("three bins") << 96 + 12 << 3 << 3000.0;
    QTest::newRow("angle strengths missing") << 96 << 0 << -1.0;
    QTest::newRow("half a frame") << 64 << 0 << -1.0;
    QTest::newRow("empty") << 0 << 0 << -1.0;
}

void tst_DoaWaterfall::shortFrameUsesOnlyTheBinsItCarries()
{
    QFETCH(int, bytesKept);
    QFETCH(int, binsUsed);
    QFETCH(double, maxFrequency);
    const auto whole = uniformFrame(8, 100).bytes();
    // Only bytesKept bytes exist: anything read past them would be a fault.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + bytesKept);
    DoaWaterfall waterfall;
    // In the empty row cut.data() may be null, together with a size of 0.
    const auto limits = waterfall.addFrame(cut.data(), cut.size(), 8, 1, 1);
    QCOMPARE(bool(limits), maxFrequency >= 0);
    if (limits)
        QCOMPARE(limits->maxFrequency, maxFrequency);

    // A frame without a whole bin keeps the limits of the one before.
    const auto full = uniformFrame(8, 1).bytes();
    DoaWaterfall second;
    second.addFrame(full.data(), full.size(), 8, 1, 1);
    second.addFrame(cut.data(), cut.size(), 8, 1, 1);
    // Both frames share the same frequencies, so 8000 remains after a frame without a whole bin,
    // while three whole bins bring the maximum down to 3000.
    QCOMPARE(second.limits().maxFrequency, limits ? maxFrequency : 8000.0);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(int(waterfall.row(0)[i]), i < binsUsed ? 100 : 0);
        // The angle half starts at 8 even when fewer bins arrive: the split follows N, not the
        // bins used.
        QCOMPARE(int(waterfall.row(0)[8 + i]), i < binsUsed ? 100 : 0);
    }
}

void tst_DoaWaterfall::aNewBinCountStartsAgainEmpty()
{
    DoaWaterfall waterfall;
    const auto four = uniformFrame(4, 50).bytes();
    waterfall.addFrame(four.data(), four.size(), 4, 1, 1);
    waterfall.addFrame(four.data(), four.size(), 4, 1, 1);
    const auto six = uniformFrame(6, 70).bytes();
    waterfall.addFrame(six.data(), six.size(), 6, 1, 1);
    QCOMPARE(waterfall.binCount(), 6);
    // Two four-bin frames came before, so row 1 would not be 0 if the old rows survived the change
    // to 12 bytes a row.
    for (int b = 0; b < 12; ++b) {
        QCOMPARE(int(waterfall.row(0)[b]), 70);
        QCOMPARE(int(waterfall.row(1)[b]), 0);
    }
    waterfall.clear();
    QCOMPARE(int(waterfall.row(0)[0]), 0);
}

void tst_DoaWaterfall::imageIsTwoNWideAndHundredHigh()
{
    DoaWaterfall waterfall;
    QVERIFY(waterfall.image().isNull());
    const auto bytes = uniformFrame(5, 9).bytes();
    waterfall.addFrame(bytes.data(), bytes.size(), 5, 1, 1);
    const QImage image = waterfall.image();
    QCOMPARE(image.size(), QSize(10, 100));
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    // Format_Indexed8 has one byte per pixel, so a scan line reads as strengths; byte 9 is the
    // last angle bin.
    QCOMPARE(int(image.constScanLine(0)[9]), 9);
    QCOMPARE(int(image.constScanLine(1)[0]), 0);
    // N = 0 is refused and also drops the earlier picture, unlike a short frame, which keeps the
    // earlier limits.
    QVERIFY(!waterfall.addFrame(bytes.data(), bytes.size(), 0, 1, 1));
    QVERIFY(waterfall.image().isNull());
}

QTEST_APPLESS_MAIN(tst_DoaWaterfall)
#include "tst_DoaWaterfall.moc"
