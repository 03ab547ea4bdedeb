/*
 * Exercises two in-place steps on 8-bit pixels: averaging a frame with its predecessors, and
 * correcting gamma and brightness on playback. The mixer tests follow one order: set the count if
 * the default 2 is not wanted, call prepareForFrame with the frame kind so that the buffers match,
 * then pass the pixels to f_mixImgColor, which overwrites them with the mean. Buffers start at
 * zero, so means stay low until enough frames have gone through. Expected debug messages are
 * announced with ignoreMessage, and a test fails if one does not arrive.
 */
#include "datapath/FrameMixer.h"
#include "datapath/PlaybackCorrection.h"

#include <QTest>

#include <vector>

namespace {
std::vector<uint8_t> frame(std::size_t n, uint8_t value)
{
    return std::vector<uint8_t>(n, value);
}
} // namespace

class tst_FrameMixer : public QObject
{
    Q_OBJECT
private slots:
    void averagesTheLastFrames();
    void meanIsRoundedDown_data();
    void meanIsRoundedDown();
    void countChangeTakesEffectAtNextFrame();
    void kindChangeReallocatesBuffers();
    void mixCountLimits_data();
    void mixCountLimits();
    void unknownKindHasNothingToMix();
    void neverWritesPastItsBuffers();
    void playbackCorrection_data();
    void playbackCorrection();
    void impossibleGammaFallsBack();
};

void tst_FrameMixer::averagesTheLastFrames()
{
    FrameMixer mixer; // count 2
    const std::size_t n = 1000;
    // With zeroed buffers the means are (0 + 200) / 2 = 100, (200 + 100) / 2 = 150, (100 + 50) / 2
    // = 75 and (50 + 51) / 2 = 50.5, cut to 50. The second shows that the input is remembered and
    // not the mean: 100 fed back would give (100 + 100) / 2 = 100.
    const std::vector<std::pair<uint8_t, uint8_t>> inOut{{200, 100}, {100, 150}, {50, 75}, {51, 50}};
    for (auto [in, out] : inOut) {
        mixer.prepareForFrame(0);
        auto pixels = frame(n, in);
        QVERIFY(mixer.f_mixImgColor(pixels.data(), n));
        QCOMPARE(pixels, frame(n, out));
    }
}

void tst_FrameMixer::meanIsRoundedDown_data()
{
    QTest::addColumn<int>("count");
    for (int count : {2, 3, 7, 64, 255})
        QTest::addRow("%d frames", count) << count;
}

void tst_FrameMixer::meanIsRoundedDown()
{
    // Every pixel the exact integer mean of the last frames, for sums right
    // below and at multiples of the count (a reciprocal off by a little shows there).
    QFETCH(int, count);
    FrameMixer mixer;
    mixer.f_setMixMaxImgCount(count);
    const std::size_t n = 256;
    std::vector<std::vector<uint8_t>> frames;
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t> pixels(n);
        // Frame 0 holds i; later frames hold 255 or i by a pattern that shifts by 31 per frame.
        // With two frames, pixel 10 gives 70 + 31 = 101, below 128, so the sum is 10 + 255 = 265
        // and the mean 132; pixel 20 gives 171, so the sum is 20 + 20 = 40, an exact multiple.
        for (std::size_t i = 0; i < n; ++i)
            pixels[i] = uint8_t(f == 0 ? i : (i * 7 + std::size_t(f) * 31) % 256 < 128 ? 255 : i);
        frames.push_back(pixels);
    }
    std::vector<uint8_t> out;
    for (const auto &f : frames) {
        mixer.prepareForFrame(0);
        // The mixer overwrites its input, so it gets a copy and the frames stay intact for the
        // sums below. Only the output of the last call is checked, when every buffer has been
        // filled.
        out = f;
        QVERIFY(mixer.f_mixImgColor(out.data(), n));
    }
    for (std::size_t i = 0; i < n; ++i) {
        int sum = 0;
        for (const auto &f : frames)
            sum += f[i];
        QCOMPARE(int(out[i]), sum / count);
    }
}

void tst_FrameMixer::countChangeTakesEffectAtNextFrame()
{
    FrameMixer mixer;
    mixer.f_setMixMaxImgCount(3);
    mixer.prepareForFrame(0);
    QCOMPARE(mixer.bufferCount(), std::size_t(3));
    auto pixels = frame(10, 90);
    mixer.f_mixImgColor(pixels.data(), 10);
    QCOMPARE(pixels[0], uint8_t(30));

    mixer.f_setMixMaxImgCount(1);
    // Going from 3 buffers to 1 drops 2, the number in the message.
    QTest::ignoreMessage(QtDebugMsg, "删除容器数据 2");
    mixer.prepareForFrame(0);
    QCOMPARE(mixer.bufferCount(), std::size_t(1));
    pixels = frame(10, 77);
    QVERIFY(mixer.f_mixImgColor(pixels.data(), 10));
    QCOMPARE(pixels, frame(10, 77)); // unaveraged
}

void tst_FrameMixer::kindChangeReallocatesBuffers()
{
    FrameMixer mixer;
    mixer.f_setMixMaxImgCount(3);
    mixer.prepareForFrame(0);
    auto pixels = frame(100, 150);
    mixer.f_mixImgColor(pixels.data(), 100);

    QTest::ignoreMessage(QtDebugMsg, "增加容器数据 3");
    mixer.prepareForFrame(2);
    QCOMPARE(mixer.bufferCount(), std::size_t(3));
    QCOMPARE(FrameMixer::bufferSizeForKind(2), std::size_t(1280000));
    // The new kind starts from zero buffers: nothing of the kind-0 frame remains.
    pixels = frame(100, 30);
    mixer.f_mixImgColor(pixels.data(), 100);
    // (0 + 0 + 30) / 3 = 10; had the 150 survived, the mean would be (150 + 30) / 3 = 60.
    QCOMPARE(pixels[0], uint8_t(10));
}

void tst_FrameMixer::mixCountLimits_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("count");
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("3") << 3 << 3;
    // A refused count leaves the default of 2 in place.
    QTest::newRow("0 is refused") << 0 << 2;
    QTest::newRow("negative is refused") << -4 << 2;
    QTest::newRow("256 is clamped, not wrapped") << 256 << 255;
    QTest::newRow("1000 is clamped") << 1000 << 255;
}

void tst_FrameMixer::mixCountLimits()
{
    QFETCH(int, requested);
    QFETCH(int, count);
    FrameMixer mixer;
    // Announced only for refused rows, since a message that is announced but never logged fails
    // the row.
    if (requested <= 0)
        QTest::ignoreMessage(QtDebugMsg, "混合图片至少需要混合一张，即显示原图");
    mixer.f_setMixMaxImgCount(requested);
    QCOMPARE(mixer.mixCount(), count);
}

void tst_FrameMixer::unknownKindHasNothingToMix()
{
    FrameMixer mixer;
    mixer.prepareForFrame(7);
    QCOMPARE(mixer.bufferCount(), std::size_t(0));
    auto pixels = frame(10, 5);
    QTest::ignoreMessage(QtDebugMsg, "除0 错误： Processing::f_mixImgColor");
    // Without buffers the divisor would be zero, so the call must return false instead of
    // dividing.
    QVERIFY(!mixer.f_mixImgColor(pixels.data(), 10));
}

void tst_FrameMixer::neverWritesPastItsBuffers()
{
    FrameMixer mixer;
    mixer.prepareForFrame(0);
    const std::size_t bigger = FrameMixer::bufferSizeForKind(0) + 5000;
    auto pixels = frame(bigger, 200);
    QVERIFY(mixer.f_mixImgColor(pixels.data(), bigger));
    QCOMPARE(pixels[0], uint8_t(100));
    QCOMPARE(pixels[bigger - 1], uint8_t(200)); // beyond the buffers: left alone
}

void tst_FrameMixer::playbackCorrection_data()
{
    QTest::addColumn<bool>("reading");
    QTest::addColumn<double>("gammaOffset");
    QTest::addColumn<int>("brightnessOffset");
    QTest::addColumn<float>("recordGamma");
    QTest::addColumn<QList<int>>("in");
    QTest::addColumn<QList<int>>("out");
    // The gamma rows follow 255 * (v / 255)^p, rounded up, with p = (recorded gamma + offset) /
    // recorded gamma. For v = 100, p = 2 gives 39.2, so 40; p = 3/2 gives 62.6, so 63; p = 1/2
    // gives 159.7, so 160. The brightness rows multiply by 2 or 0.5 and stop at 255.
    const QList<int> in{0, 1, 100, 128, 200, 255};
    QTest::newRow("live frames are left alone") << false << 0.0 << 2 << 1.0f << in << in;
    QTest::newRow("nothing to correct") << true << 0.0 << 0 << 1.0f << in << in;
    QTest::newRow("brightness +2 doubles") << true << 0.0 << 2 << 1.0f << in
                                           << QList<int>{0, 2, 200, 255, 255, 255};
    QTest::newRow("brightness -2 halves, rounding up") << true << 0.0 << -2 << 1.0f << in
                                                       << QList<int>{0, 1, 50, 64, 100, 128};
    QTest::newRow("gamma offset 1 on gamma 1 squares") << true << 1.0 << 0 << 1.0f << in
                                                       << QList<int>{0, 1, 40, 65, 157, 255};
    QTest::newRow("recorded gamma 0 counts as 1") << true << 1.0 << 0 << 0.0f << in
                                                  << QList<int>{0, 1, 40, 65, 157, 255};
    // The recorded gamma is undone: offset 1 on gamma 2 raises to 3/2, not to 2 or 3.
    QTest::newRow("gamma offset 1 on recorded gamma 2") << true << 1.0 << 0 << 2.0f << in
                                                        << QList<int>{0, 1, 63, 91, 178, 255};
    QTest::newRow("gamma offset -1 on recorded gamma 2: square root")
        << true << -1.0 << 0 << 2.0f << in << QList<int>{0, 16, 160, 181, 226, 255};
}

void tst_FrameMixer::playbackCorrection()
{
    QFETCH(bool, reading);
    QFETCH(double, gammaOffset);
    QFETCH(int, brightnessOffset);
    QFETCH(float, recordGamma);
    QFETCH(QList<int>, in);
    QFETCH(QList<int>, out);
    PlaybackCorrection correction{reading, gammaOffset,
                                  PlaybackCorrection::brightnessFactorFor(brightnessOffset)};
    std::vector<uint8_t> pixels(in.begin(), in.end());
    correction.fApplyPlaybackGamma(pixels.data(), pixels.size(), recordGamma);
    QCOMPARE(QList<int>(pixels.begin(), pixels.end()), out);
}

void tst_FrameMixer::impossibleGammaFallsBack()
{
    // Recorded gamma 1 plus offset -3 is -2, the value named in the message.
    PlaybackCorrection correction{true, -3.0, 1.0};
    std::vector<uint8_t> pixels{0, 10, 250};
    QTest::ignoreMessage(QtDebugMsg, "伽马值错误，伽马值小于等于0： -2");
    correction.fApplyPlaybackGamma(pixels.data(), pixels.size(), 1.0f);
    // p = 0.01: every non-zero value is lifted almost to the top.
    QCOMPARE(pixels[0], uint8_t(0));
    // 10 becomes 255 * (10 / 255)^0.01 = 246.9 and 250 becomes about 254.9.
    QVERIFY(pixels[1] >= 245 && pixels[2] >= 250);
}

QTEST_APPLESS_MAIN(tst_FrameMixer)
#include "tst_FrameMixer.moc"
