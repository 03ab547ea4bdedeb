/*
 * Exercises KtForwardImage with synthetic frames whose right answer can be worked out by hand.
 * beamHeader() describes a frame, frameOf() fills it from a function of row and beam, and the
 * image made from the two is read back pixel by pixel. Apertures below 360 degrees give a fan with
 * its apex in the middle of the top row, 360 degrees a circle centred in a square image. The last
 * tests leave images aside and check the conversion of raw samples to doubles and the colour
 * table. Each test builds its own KtForwardImage, so no cached maps carry over between tests.
 */
#include "sdk/KtForwardImage.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using namespace KtForwardSDK;

namespace {

// A sector image is kW by kH pixels and a full circle kW by kW, so the tests allocate kW * kW
// bytes to hold either. The even width puts the centre line at 483.5, between columns 483 and 484.
constexpr int kW = 968;
constexpr int kH = 512;

// The aperture goes into horAngleReso as the whole opening angle in degrees or, in
// apertureFromBeamSpacingMakesFullCircle(), as the spacing of neighbouring beams. distReso is
// derived: 50 m over 1000 samples gives 0.05 m a sample. Fields not set here stay zero.
packageInfo beamHeader(int beams, int samples, float range, float aperture, uint8_t code = 0)
{
    packageInfo h{};
    h.packType = kBeamData;
    h.dataWidth = code;
    h.numPerRow = uint16_t(beams);
    h.dataHeight = uint32_t(samples);
    h.maxDist = range;
    h.distReso = range / float(samples);
    h.horAngleReso = aperture;
    return h;
}

// Frame data with sample (row, beam) = f(row, beam), 8- or 16-bit.
std::vector<uint8_t> frameOf(const packageInfo &h, const std::function<int(int, int)> &f)
{
    // Only code 1 is written as two bytes. Any other code gets one byte per sample, so a test of a
    // wider format has to build its own buffer.
    const int bytes = h.dataWidth == 1 ? 2 : 1;
    std::vector<uint8_t> data(std::size_t(h.dataHeight) * h.numPerRow * bytes);
    for (int r = 0; r < int(h.dataHeight); ++r) {
        for (int b = 0; b < h.numPerRow; ++b) {
            const std::size_t i = std::size_t(r) * h.numPerRow + b;
            const int v = f(r, b);
            // The cast keeps v modulo 256, while memcpy takes the first two bytes of the int,
            // which are its low half on a little-endian machine.
            if (bytes == 1)
                data[i] = uint8_t(v);
            else
                std::memcpy(&data[2 * i], &v, 2);
        }
    }
    return data;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row.
class tst_KtForwardImage : public QObject
{
    Q_OBJECT
private slots:
    void sectorGeometry();
    void sectorBeamAndRangeOrder();
    void mapsAreReusedUntilGeometryChanges();
    void sixteenBitValuesSaturate_data();
    void sixteenBitValuesSaturate();
    void fullCircleWrapsAndLeavesCornersEmpty();
    void apertureFromBeamSpacingMakesFullCircle();
    void shortFrameReadsNothingBeyondItsData();
    void unsupportedSampleCodeGivesBlackImage();
    void preprocessData_data();
    void preprocessData();
    void sdkColorTable();
};

void tst_KtForwardImage::sectorGeometry()
{
    KtForwardImage former(kW, kH);
    const packageInfo h = beamHeader(512, 1000, 50, 120);
    const auto data = frameOf(h, [](int, int) { return 200; });
    // The 0x11 fill shows that pixels outside the fan are written as 0 and not merely left
    // untouched.
    std::vector<uint8_t> image(kW * kW, 0x11);
    const double mpp = former.generateForwardImage(h, data.data(), data.size(), image.data());
    // The range takes up 95 percent of the height: 50 m over 486.4 rows, about 0.103 m a pixel.
    QCOMPARE(mpp, 50.0 / (512 * 0.95));

    auto px = [&](int row, int col) { return int(image[std::size_t(row) * kW + col]); };
    QCOMPARE(px(200, 484), 200);     // inside the fan
    QCOMPARE(px(kH - 1, 484), 0);    // 52.5 m straight down: beyond the range
    QCOMPARE(px(10, 0), 0);          // far outside +-60 degrees
    QCOMPARE(px(0, kW - 1), 0);
    // Just inside and outside the 60-degree edge on row 100.
    const int edge = int(483.5 + 100 * std::tan(60 * M_PI / 180));
    // tan 60 is about 1.732, so on row 100 the edges fall 173.2 columns either side of 483.5, at
    // 656 and 310 after truncation. Three columns of margin keep clear of rounding at the border.
    QCOMPARE(px(100, edge - 3), 200);
    QCOMPARE(px(100, edge + 3), 0);
    const int leftEdge = int(483.5 - 100 * std::tan(60 * M_PI / 180));
    QCOMPARE(px(100, leftEdge + 3), 200);
    QCOMPARE(px(100, leftEdge - 3), 0);
}

// The frames vary along one axis at a time, first beam and then range, so a mirrored or shifted
// axis shows up in the pixel values.
void tst_KtForwardImage::sectorBeamAndRangeOrder()
{
    KtForwardImage former(kW, kH);
    const packageInfo h = beamHeader(512, 1000, 50, 120);
    // Left half of the beams 50, right half 150: the first beam is on the left.
    const auto halves = frameOf(h, [](int, int b) { return b < 256 ? 50 : 150; });
    std::vector<uint8_t> image(kW * kW);
    former.generateForwardImage(h, halves.data(), halves.size(), image.data());
    auto px = [&](int row, int col) { return int(image[std::size_t(row) * kW + col]); };
    // On row 400 these columns lie about 24 degrees left and right of the centre line, well inside
    // their halves.
    QCOMPARE(px(400, 300), 50);
    QCOMPARE(px(400, 660), 150);
    // Straight down the beam position is 256.5, between beams 255 and 256: the
    // two centre columns blend them symmetrically.
    QVERIFY(px(400, 483) > 50 && px(400, 483) < 100);
    QVERIFY(px(400, 484) > 100 && px(400, 484) < 150);
    // The blend weights of the two columns mirror each other, so the values add up to 50 + 150 =
    // 200. The tolerance of 1 allows for rounding to whole levels.
    QVERIFY(std::abs(px(400, 483) + px(400, 484) - 200) <= 1);

    // Range grows downwards, one grey level per sample row: straight down
    // the image a pixel shows the sample position it lies at, exactly (a map
    // off by one row would be off by one level everywhere). Pixels too close
    // to a whole sample to tell are left out.
    const packageInfo rows = beamHeader(512, 250, 50, 120);
    // With 250 samples the ramp runs from 0 to 249 and fits a byte without wrapping.
    const auto ramp = frameOf(rows, [](int r, int) { return r; });
    const double mpp = former.generateForwardImage(rows, ramp.data(), ramp.size(), image.data());
    int compared = 0;
    for (int row = 1; row < kH; ++row) {
        const double x = 0.5 * mpp, y = row * mpp;
        // Row 100 lies at about 10.28 m, which at 0.2 m a sample is position 51.4. The blend of
        // samples 51 and 52 is then 51.4, cut to 51.
        const double position = std::sqrt(x * x + y * y) / rows.distReso; // zero-based sample row
        // Positions above 248 are skipped as well, since they come up to the last sample row, 249,
        // beyond which there is no next row to blend with.
        if (position > 248 || std::abs(position - std::round(position)) < 0.01)
            continue;
        QVERIFY2(px(row, 484) == int(position),
                 qPrintable(QStringLiteral("row %1: %2, sample position %3")
                                .arg(row).arg(px(row, 484)).arg(position)));
        ++compared;
    }
    // Keeps the loop from passing by skipping nearly everything. Position 248 is reached near row
    // 482, so well over 400 rows remain.
    QVERIFY(compared > 400);

    // A single bright sample row lights the pixels within one row of it, and
    // no others, along the centre line.
    const packageInfo coarse = beamHeader(512, 100, 50, 120);
    const int bright = 40;
    const auto ring = frameOf(coarse, [&](int r, int) { return r == bright ? 250 : 0; });
    former.generateForwardImage(coarse, ring.data(), ring.size(), image.data());
    for (int row = 1; row < kH; ++row) {
        // mpp still comes from the ramp image. It holds here because the range and the image size
        // are the same.
        const double x = 0.5 * mpp, y = row * mpp;
        const double position = std::sqrt(x * x + y * y) / coarse.distReso;
        // One row away the blend weight reaches zero, and rounding would decide between lit and
        // dark, so a narrow margin is left out.
        if (position > 98 || std::abs(std::abs(position - bright) - 1) < 0.02)
            continue;
        const bool lit = std::abs(position - bright) < 1;
        QVERIFY2((px(row, 484) > 0) == lit, qPrintable(QString::number(row)));
        // Brightness falls linearly with distance from the bright row: 0.05 rows away it is 250 *
        // 0.95 = 237.5, hence the bound of 237.
        if (std::abs(position - bright) < 0.05)
            QVERIFY(px(row, 484) >= 237);
    }
}

void tst_KtForwardImage::mapsAreReusedUntilGeometryChanges()
{
    KtForwardImage former(kW, kH);
    packageInfo h = beamHeader(256, 500, 30, 90);
    // The pattern varies along both axes, so comparing the two images would reveal a map that
    // changed between the calls.
    const auto data = frameOf(h, [](int r, int b) { return (r + b) & 0xFF; });
    std::vector<uint8_t> first(kW * kW), second(kW * kW);
    const double mpp1 = former.generateForwardImage(h, data.data(), data.size(), first.data());
    const double mpp2 = former.generateForwardImage(h, data.data(), data.size(), second.data());
    QCOMPARE(former.mapBuildCount(), 1);
    QCOMPARE(mpp1, mpp2);
    QCOMPARE(first, second);

    // distReso keeps its old 30 / 500, so maxDist is the only field that differs and has to
    // trigger the rebuild by itself.
    h.maxDist = 40;
    former.generateForwardImage(h, data.data(), data.size(), second.data());
    QCOMPARE(former.mapBuildCount(), 2);
    h.horAngleReso = 360; // sector to full circle always rebuilds
    former.generateForwardImage(h, data.data(), data.size(), second.data());
    QCOMPARE(former.mapBuildCount(), 3);
}

void tst_KtForwardImage::sixteenBitValuesSaturate_data()
{
    QTest::addColumn<float>("aperture");
    QTest::newRow("sector") << 120.0f;
    QTest::newRow("full circle") << 360.0f;
}

void tst_KtForwardImage::sixteenBitValuesSaturate()
{
    QFETCH(float, aperture);
    KtForwardImage former(kW, kH);
    const packageInfo h = beamHeader(128, 400, 20, aperture, 1);
    // 4000 has the low byte 160 and the high byte 15, so the expected 255 comes from clamping and
    // not from dropping either byte.
    const auto data = frameOf(h, [](int, int) { return 4000; });
    std::vector<uint8_t> image(kW * kW);
    former.generateForwardImage(h, data.data(), data.size(), image.data());
    const int row = aperture == 360 ? 200 : 300;
    QCOMPARE(int(image[std::size_t(row) * kW + 484]), 255);
}

void tst_KtForwardImage::fullCircleWrapsAndLeavesCornersEmpty()
{
    KtForwardImage former(kW, kH);
    const packageInfo h = beamHeader(256, 600, 30, 360);
    // Only the last beam and the first carry echoes.
    const auto data = frameOf(h, [](int, int b) { return b == 255 ? 200 : b == 0 ? 100 : 0; });
    std::vector<uint8_t> image(kW * kW, 0x11);
    const double mpp = former.generateForwardImage(h, data.data(), data.size(), image.data());
    // The diameter, twice the range, spans the full width: 60 m over 968 pixels, without the 5
    // percent margin of the sector.
    QCOMPARE(mpp, 30.0 * 2 / kW);
    auto px = [&](int row, int col) { return int(image[std::size_t(row) * kW + col]); };
    // Just right of the top: between beam 255 and beam 0 across the wrap.
    QVERIFY2(px(200, 484) > 100 && px(200, 484) < 200, qPrintable(QString::number(px(200, 484))));
    // Straight down is half way round: no echo there.
    QCOMPARE(px(800, 484), 0);
    // The corners are about 684 pixels from the centre while the range ends at 484, so the 0x11
    // fill must have been overwritten with 0.
    for (auto [r, c] : {std::pair{0, 0}, {0, kW - 1}, {kW - 1, 0}, {kW - 1, kW - 1}})
        QCOMPARE(px(r, c), 0);
}

void tst_KtForwardImage::apertureFromBeamSpacingMakesFullCircle()
{
    KtForwardImage former(kW, kH);
    // 512 beams * 0.703125 degrees is exactly 360, which is how a small horAngleReso comes to mean
    // a full circle.
    packageInfo h = beamHeader(512, 300, 25, 0.703125f);
    QVERIFY(former.isFullCircle(h));
    const auto data = frameOf(h, [](int, int) { return 90; });
    std::vector<uint8_t> image(kW * kW);
    QCOMPARE(former.generateForwardImage(h, data.data(), data.size(), image.data()), 25.0 * 2 / kW);
    QCOMPARE(int(image[std::size_t(700) * kW + 484]), 90); // below the centre: a full circle
}

void tst_KtForwardImage::shortFrameReadsNothingBeyondItsData()
{
    // The header promises 1000 rows; the frame carries 100. Near pixels show
    // data, far ones stay empty, and nothing past the data is read.
    for (float aperture : {120.0f, 360.0f}) {
        KtForwardImage former(kW, kH);
        const packageInfo h = beamHeader(64, 1000, 50, aperture);
        // At 0.05 m a sample, these 100 rows cover the first 5 m of the 50 m range.
        std::vector<uint8_t> data(100 * 64, 77);
        std::vector<uint8_t> image(kW * kW);
        former.generateForwardImage(h, data.data(), data.size(), image.data());
        // The near pixels lie about 0.7 m out in the circle and 1 m in the sector, inside the 5 m
        // of data. The far ones lie beyond 40 m.
        const int nearRow = aperture == 360 ? 490 : 10;
        const int farRow = aperture == 360 ? 900 : 400;
        QCOMPARE(int(image[std::size_t(nearRow) * kW + 484]), 77);
        QCOMPARE(int(image[std::size_t(farRow) * kW + 484]), 0);
    }
}

void tst_KtForwardImage::unsupportedSampleCodeGivesBlackImage()
{
    KtForwardImage former(kW, kH);
    const packageInfo h = beamHeader(64, 100, 10, 90, 17);
    // Four bytes a sample, all 0xFF, make sure that the black image is due to the sample code and
    // not to a short or dark frame.
    std::vector<uint8_t> data(100 * 64 * 4, 0xFF);
    std::vector<uint8_t> image(kW * kW, 0x11);
    former.generateForwardImage(h, data.data(), data.size(), image.data());
    // Only the first kH rows are counted, because a 90-degree sector image ends there.
    QCOMPARE(std::count(image.begin(), image.begin() + kW * kH, 0), qsizetype(kW * kH));
}

void tst_KtForwardImage::preprocessData_data()
{
    // kind goes to packType and code to dataWidth. Codes 17 and 18 hold pairs of values, and their
    // magnitude is expected: 3 and 4 give 5. An empty list means that nothing is converted.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<double>>("values");

    auto le16 = [](std::initializer_list<int> v) {
        QByteArray b;
        for (int x : v) {
            const int16_t s = int16_t(x);
            b.append(reinterpret_cast<const char *>(&s), 2);
        }
        return b;
    };
    auto le32 = [](std::initializer_list<int> v) {
        QByteArray b;
        for (int x : v) {
            const int32_t s = x;
            b.append(reinterpret_cast<const char *>(&s), 4);
        }
        return b;
    };
    // Two samples per row, two rows (kind 1: 2 packets x 1 row; kind 2: dataHeight 2).
    QTest::newRow("channel bytes") << 1 << 0 << QByteArray("\x01\x02\x03\xff", 4)
                                   << QList<double>{1, 2, 3, 255};
    // Kind 1 keeps the high byte: 0x00ff becomes 0, and -1, stored as 0xffff, becomes 255. Kind 2
    // keeps the same 0x1234 whole.
    QTest::newRow("channel 16-bit: high byte") << 1 << 1 << le16({0x1234, 0x00ff, 0x7f00, -1})
                                               << QList<double>{0x12, 0, 0x7f, 255};
    QTest::newRow("channel I/Q 16") << 1 << 17 << le16({3, 4, -6, 8, 0, 0, -5, -12})
                                    << QList<double>{5, 10, 0, 13};
    // 300000 squared is 9e10, which overflows 32 bits, so the squares need a wider type to arrive
    // at 500000.
    QTest::newRow("channel I/Q 32") << 1 << 18 << le32({300000, 400000, -6, 8, 0, 0, 5, -12})
                                    << QList<double>{500000, 10, 0, 13};
    QTest::newRow("fan 16-bit: whole value") << 2 << 1 << le16({0x1234, 7, 1000, 0})
                                             << QList<double>{0x1234, 7, 1000, 0};
    QTest::newRow("fan I/Q 16") << 2 << 17 << le16({3, 4, 6, 8, 0, 0, 5, 12})
                                << QList<double>{5, 10, 0, 13};
    QTest::newRow("fan I/Q 32 not converted") << 2 << 18 << le32({1, 1, 1, 1, 1, 1, 1, 1})
                                              << QList<double>{};
    QTest::newRow("beam data not converted") << 0 << 0 << QByteArray(4, 9) << QList<double>{};
    QTest::newRow("unknown sample code") << 1 << 48 << QByteArray(8, 9) << QList<double>{};
}

void tst_KtForwardImage::preprocessData()
{
    QFETCH(int, kind);
    QFETCH(int, code);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<double>, values);
    packageInfo h{};
    h.packType = uint8_t(kind);
    h.dataWidth = uint8_t(code);
    h.numPerRow = 2;
    h.packNumPerFrame = 2;
    h.rowNumPerPack = 1;
    h.dataHeight = 2;
    KtForwardImage former;
    // No expected value is -1, so it marks slots that were not written. With at most four values
    // expected, eight slots also keep out[n] inside the vector.
    std::vector<double> out(8, -1.0);
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const std::size_t n = former.preprocessData(h, data, std::size_t(bytes.size()), out.data(), out.size());
    QCOMPARE(QList<double>(out.begin(), out.begin() + qsizetype(n)), values);
    QCOMPARE(out[n], -1.0); // nothing written past the values

    // A header claiming more rows than the frame or the output holds is cut to them.
    h.packNumPerFrame = 60000;
    h.dataHeight = 1000000;
    const std::size_t cut = former.preprocessData(h, data, std::size_t(bytes.size()), out.data(), 3);
    QVERIFY(cut <= 3);
    // The values returned must not need more bytes than the frame has. std::max keeps the factor
    // at 1 or more whatever bytesPerSample() returns for an unknown code.
    QVERIFY(cut * std::max(bytesPerSample(h.dataWidth), 1) <= std::size_t(bytes.size()));
}

void tst_KtForwardImage::sdkColorTable()
{
    KtForwardImage former;
    char table[768];
    former.getColorTable(table);
    auto rgb = [&](int i) {
        // Where char is signed, a stored 175 would read as -81 without the cast to uint8_t.
        return std::array<int, 3>{uint8_t(table[3 * i]), uint8_t(table[3 * i + 1]), uint8_t(table[3 * i + 2])};
    };
    QCOMPARE(rgb(0), (std::array<int, 3>{0, 16, 48}));
    QCOMPARE(rgb(32), (std::array<int, 3>{0, 32, 64}));
    // Checking neighbours pins the step as well as the value: green and blue rise by one from 32
    // to 33, while from 208 to 209 red and green rise and blue falls.
    QCOMPARE(rgb(33), (std::array<int, 3>{0, 33, 65}));
    QCOMPARE(rgb(208), (std::array<int, 3>{175, 208, 80}));
    QCOMPARE(rgb(209), (std::array<int, 3>{176, 209, 79}));
    QCOMPARE(rgb(254), (std::array<int, 3>{254, 254, 48}));
    // The last entry does not continue the run before it: 254 is (254, 254, 48), and 255 is pure
    // red.
    QCOMPARE(rgb(255), (std::array<int, 3>{255, 0, 0}));
}

// No application object is created. The moc output is included below because the Q_OBJECT class is
// declared in this source file.
QTEST_APPLESS_MAIN(tst_KtForwardImage)
#include "tst_KtForwardImage.moc"
