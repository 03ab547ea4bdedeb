// The fan former's fast fill against the double-precision interpolation,
// computed here from the formation formulas themselves, for both kernels.
#include "sdk/FanKernel.h"
#include "sdk/KtForwardImage.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace KtForwardSDK;

// Lets the kernel kind be used as a column type in the test tables.
Q_DECLARE_METATYPE(FanKernel::Kind)

namespace {

// A sector image is kW by kH, a full circle is kW by kW. The image buffers below are allocated for
// the larger square in both cases.
constexpr int kW = 968;
constexpr int kH = 512;
const double kPi = 4.0 * std::atan(1.0);

// horAngleReso carries the whole aperture, not the step between beams, and distReso is derived: a
// range of 40 over 1000 samples gives 0.04. The code goes into dataWidth: 0 means one byte per
// sample, 1 means two.
packageInfo beamHeader(int beams, int samples, float range, float aperture, uint8_t code)
{
    packageInfo h {};
    h.packType = kBeamData;
    h.dataWidth = code;
    h.numPerRow = uint16_t(beams);
    h.dataHeight = uint32_t(samples);
    h.maxDist = range;
    h.distReso = range / float(samples);
    h.horAngleReso = aperture;
    return h;
}

// Samples lie row by row, a row being one distance and a column one beam.
struct Frame {
    std::vector<uint8_t> bytes;
    int beams = 0;
    bool wide = false;
    double at(int row, int beam) const
    {
        const std::size_t i = std::size_t(row) * beams + beam;
        if (!wide)
            return bytes[i];
        // Copied rather than read through a cast pointer, because the storage is a byte vector.
        uint16_t v;
        std::memcpy(&v, &bytes[2 * i], 2);
        return v;
    }
};

// Calls f once per sample, along the beams of a row and then on to the next row. Generators that
// draw random numbers rely on this fixed order to give the same frame again.
Frame frameOf(const packageInfo &h, const std::function<int(int, int)> &f)
{
    Frame fr;
    fr.beams = h.numPerRow;
    fr.wide = h.dataWidth == 1;
    const int bytes = fr.wide ? 2 : 1;
    fr.bytes.resize(std::size_t(h.dataHeight) * h.numPerRow * bytes);
    for (int r = 0; r < int(h.dataHeight); ++r) {
        for (int b = 0; b < h.numPerRow; ++b) {
            const std::size_t i = std::size_t(r) * h.numPerRow + b;
            // For two-byte samples the first two bytes of this int are copied, which are its low
            // half on a little-endian machine: 600 is stored as 0x58, 0x02.
            const int v = f(r, b);
            if (bytes == 1)
                fr.bytes[i] = uint8_t(v);
            else
                std::memcpy(&fr.bytes[2 * i], &v, 2);
        }
    }
    return fr;
}

// -1 where the pixel has no data; also counts the pixels that read the last
// beam (sector) or blend across the 360-degree wrap.
struct Reference {
    std::vector<int> pixels;
    int lastBeamPixels = 0;
};

// Cuts the fraction off and saturates: 12.9 becomes 12, 300.7 becomes 255.
int truncated(double v)
{
    return int(std::min(std::trunc(v), 255.0));
}

// Works backwards from the pixel: its position gives a fractional beam p and a fractional sample
// q, and the four samples around that point are blended. Both p and q count from 1 here, unlike in
// fullCircleReference().
Reference sectorReference(const packageInfo &h, const Frame &f)
{
    Reference ref;
    ref.pixels.assign(std::size_t(kW) * kH, -1);
    const int beams = h.numPerRow, samples = int(h.dataHeight);
    const double range = h.maxDist, aperture = h.horAngleReso;
    // The full range ends at 95 % of the height, 486.4 rows for kH = 512. Rows below that lie
    // beyond the range and have no data.
    const double s = range / (kH * 0.95);
    const double t = aperture / beams * kPi / 180;
    for (int i = 0; i < kH; ++i) {
        for (int j = 0; j < kW; ++j) {
            // The fan's axis runs between columns 483 and 484, so these two lie half a pixel to
            // either side of it.
            const double x = (j - (kW / 2 - 0.5)) * s, y = i * s;
            const double r = std::sqrt(x * x + y * y);
            // p is 1 on the centre of the first beam and `beams` on the centre of the last. With
            // 120 degrees and 512 beams a beam is 0.234 degrees wide, so data starts at about
            // -59.88 degrees, half a beam inside the edge.
            const double p = (std::atan2(x, y) - (t / 2 - aperture * kPi / 180 / 2)) / t + 1;
            const double q = r / h.distReso + 1;
            if (r > range || p < 1 || p > beams || q < 0 || q > samples - 1)
                continue;
            const int k = int(std::floor(p)), g = int(std::floor(q));
            if (g == 0)
                continue;
            // Turns the 1-based k into two 0-based neighbours. When p is exactly `beams`, both
            // become the last beam, so the index stays inside the row.
            const int k0 = k == beams ? beams - 1 : k - 1;
            const int k1 = k == beams ? beams - 1 : k;
            if (k >= beams - 1)
                ++ref.lastBeamPixels;
            // Blends across the beams at both distances, then between the distances. With near =
            // 15, far = 30 and fr = 0.25 the result is 18.75, truncated to 18.
            const double fb = p - k, fr = q - g;
            const double near = (f.at(g - 1, k1) - f.at(g - 1, k0)) * fb + f.at(g - 1, k0);
            const double far = (f.at(g, k1) - f.at(g, k0)) * fb + f.at(g, k0);
            ref.pixels[std::size_t(i) * kW + j] = truncated((far - near) * fr + near);
        }
    }
    return ref;
}

// The angle is measured from the row axis, so the seam between the last beam and the first points
// straight up from the centre. p and q count from 0 here.
Reference fullCircleReference(const packageInfo &h, const Frame &f)
{
    Reference ref;
    ref.pixels.assign(std::size_t(kW) * kW, -1);
    const int beams = h.numPerRow, samples = int(h.dataHeight);
    const double range = h.maxDist;
    // The circle fills the whole width: kW pixels span twice the range.
    const double centre = kW / 2 - 0.5, step = range / kW * 2;
    auto snap = [](double v) { return std::fabs(v - 1) < 1e-7 ? 0.0 : v; };
    for (int i = 0; i < kW; ++i) {
        for (int j = 0; j < kW; ++j) {
            const double x = step * (i - centre), y = step * (j - centre);
            const double p = (kPi + std::atan2(y, x)) / (2 * kPi / beams);
            const double q = std::sqrt(x * x + y * y) / (range / samples);
            // Stopping before the last sample keeps v + 1 inside the frame.
            if (p < 0 || p >= beams || q < 0 || q >= samples - 1)
                continue;
            const int k = int(std::floor(p)), v = int(std::floor(q));
            // Past the last beam comes the first again: with 256 beams, k = 255 blends with beam
            // 0.
            const int k2 = k + 1 > beams - 1 ? 0 : k + 1;
            if (k2 == 0)
                ++ref.lastBeamPixels;
            const double fb = snap(p - k), fr = snap(q - v);
            const double a = (f.at(v, k2) - f.at(v, k)) * fb + f.at(v, k);
            const double b = (f.at(v + 1, k2) - f.at(v + 1, k)) * fb + f.at(v + 1, k);
            ref.pixels[std::size_t(i) * kW + j] = truncated((b - a) * fr + a);
        }
    }
    return ref;
}

} // namespace

class tst_FanKernel : public QObject {
    Q_OBJECT
private slots:
    void withinOneGreyLevel_data();
    void withinOneGreyLevel();
    void choiceFollowsTheProcessor();
    void kernelsAgreeOnShortFrames_data();
    void kernelsAgreeOnShortFrames();
};

void tst_FanKernel::withinOneGreyLevel_data()
{
    QTest::addColumn<FanKernel::Kind>("kernel");
    QTest::addColumn<float>("aperture");
    QTest::addColumn<int>("beams");
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>(
        "pattern"); // 0 random over the whole sample range, 1 random below 512, 2 smooth

    const char *patterns[] = { "random", "random low", "smooth" };
    // Two kernels, five usable pairs of sample width and pattern and three geometries make 30
    // rows.
    for (FanKernel::Kind kernel : { FanKernel::Kind::Portable, FanKernel::Kind::Avx2 }) {
        const char *k = kernel == FanKernel::Kind::Portable ? "portable" : "avx2";
        for (int code : { 0, 1 }) {
            for (int pattern = 0; pattern < 3; ++pattern) {
                // Values up to 511 do not fit into one byte. The pattern exists for 16-bit
                // samples, where values over the whole range would nearly all saturate at 255 and
                // hide blending errors.
                if (code == 0 && pattern == 1)
                    continue;
                const char *bits = code ? "16-bit" : "8-bit";
                QTest::addRow("%s sector %s %s", k, bits, patterns[pattern])
                    << kernel << 120.0f << 512 << 1000 << code << pattern;
                QTest::addRow("%s narrow sector %s %s", k, bits, patterns[pattern])
                    << kernel << 45.0f << 100 << 333 << code << pattern;
                QTest::addRow("%s full circle %s %s", k, bits, patterns[pattern])
                    << kernel << 360.0f << 256 << 600 << code << pattern;
            }
        }
    }
}

void tst_FanKernel::withinOneGreyLevel()
{
    QFETCH(FanKernel::Kind, kernel);
    QFETCH(float, aperture);
    QFETCH(int, beams);
    QFETCH(int, samples);
    QFETCH(int, code);
    QFETCH(int, pattern);
    if (kernel == FanKernel::Kind::Avx2 && !FanKernel::avx2Available())
        QSKIP("this processor has no AVX2");

    const packageInfo h = beamHeader(beams, samples, 40, aperture, uint8_t(code));
    // The seed depends on the case but not on the kernel, so both kernels are measured on
    // identical data and a failure can be repeated.
    std::mt19937 rng(uint32_t(beams * 7 + code * 3 + pattern));
    const int top = code ? 65535 : 255;
    std::uniform_int_distribution<int> any(0, top), low(0, 511);
    const Frame f = frameOf(h, [&](int r, int b) {
        if (pattern == 0)
            return any(rng);
        if (pattern == 1)
            return low(rng);
        const double v = 0.5 + 0.5 * std::sin(r / 37.0) * std::cos(b / 11.0);
        return int(v * (code ? 600 : 255)); // 16-bit: crosses into saturation
    });

    KtForwardImage former(kW, kH);
    // setKernel() returns the kernel really in use, so a silent fallback would fail here instead
    // of testing the portable one twice.
    QCOMPARE(former.setKernel(kernel), kernel);
    // The non-zero filling exposes pixels without data that the former fails to clear.
    std::vector<uint8_t> image(std::size_t(kW) * kW, 0x5A);
    former.generateForwardImage(h, f.bytes.data(), f.bytes.size(), image.data());
    const Reference ref = aperture == 360 ? fullCircleReference(h, f) : sectorReference(h, f);
    // Without such pixels the case would pass without touching the index limits at the last beam
    // or the wrap.
    QVERIFY2(ref.lastBeamPixels > 100, "the case must reach the last beam or the wrap");

    int worst = 0, withData = 0;
    for (std::size_t i = 0; i < ref.pixels.size(); ++i) {
        const int want = ref.pixels[i] < 0 ? 0 : ref.pixels[i];
        const int diff = std::abs(int(image[i]) - want);
        // No data means exactly 0, not nearly.
        if (ref.pixels[i] < 0 && image[i] != 0)
            QFAIL(qPrintable(
                QStringLiteral("pixel %1 has no data but shows %2").arg(i).arg(image[i])));
        // One grey level is allowed because truncation magnifies tiny differences: 99.9999 gives
        // 99 where 100.0 gives 100.
        if (diff > worst) {
            worst = diff;
            if (worst > 1)
                QFAIL(qPrintable(QStringLiteral("pixel %1 (row %2, column %3): %4, expected %5")
                                     .arg(i)
                                     .arg(i / kW)
                                     .arg(i % kW)
                                     .arg(image[i])
                                     .arg(want)));
        }
        withData += ref.pixels[i] >= 0;
    }
    // Guards against a reference that is nearly empty and would therefore agree with a blank
    // image.
    QVERIFY(withData > 50000);
}

void tst_FanKernel::choiceFollowsTheProcessor()
{
    // Both features are required; a processor with AVX2 but no FMA gets the portable kernel.
    const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    QCOMPARE(FanKernel::avx2Available(), avx2);
    QCOMPARE(FanKernel::best(), avx2 ? FanKernel::Kind::Avx2 : FanKernel::Kind::Portable);
    QCOMPARE(FanKernel::choose(FanKernel::Kind::Portable), FanKernel::Kind::Portable);

    KtForwardImage former(kW, kH);
    QCOMPARE(former.kernel(), FanKernel::best());
    // The portable kernel can be chosen on any machine, and is then the one in use.
    QCOMPARE(former.setKernel(FanKernel::Kind::Portable), FanKernel::Kind::Portable);
    QCOMPARE(former.kernel(), FanKernel::Kind::Portable);
    // Asking for AVX2 where it is missing is no error: the former takes the best kernel there is
    // and says so.
    QCOMPARE(former.setKernel(FanKernel::Kind::Avx2), FanKernel::best());
}

void tst_FanKernel::kernelsAgreeOnShortFrames_data()
{
    QTest::addColumn<float>("aperture");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("rowsCarried");
    // rowsCarried counts the complete rows that arrive; -1 stands for the whole frame less its
    // final byte.
    QTest::newRow("sector 8-bit") << 120.0f << 0 << 300;
    QTest::newRow("sector 16-bit") << 120.0f << 1 << 300;
    QTest::newRow("full circle 8-bit, one byte short") << 360.0f << 0 << -1;
    QTest::newRow("full circle 16-bit") << 360.0f << 1 << 200;
}

void tst_FanKernel::kernelsAgreeOnShortFrames()
{
    QFETCH(float, aperture);
    QFETCH(int, code);
    QFETCH(int, rowsCarried);
    // The header promises 500 rows; the frame carries fewer (or one byte less):
    // both kernels show the rows that came, leave the rest 0 and read nothing
    // beyond the data (the vector copy below is exactly as long as the data).
    const packageInfo h = beamHeader(128, 500, 30, aperture, uint8_t(code));
    std::mt19937 rng(5);
    // Values run from 1 to 250, so a zero in the image is not a dark sample, and 16-bit samples
    // stay clear of saturation.
    Frame full = frameOf(h, [&](int, int) { return int(rng() % 250) + 1; });
    // For the 8-bit frame of 500 rows by 128 beams this leaves 63999 of 64000 bytes, cutting into
    // the last row.
    std::size_t size = full.bytes.size() - 1;
    if (rowsCarried >= 0)
        size = std::size_t(rowsCarried) * 128 * (code ? 2 : 1);
    const std::vector<uint8_t> data(full.bytes.begin(), full.bytes.begin() + qsizetype(size));

    std::vector<uint8_t> portable(std::size_t(kW) * kW, 0x33), best(portable);
    KtForwardImage a(kW, kH), b(kW, kH);
    a.setKernel(FanKernel::Kind::Portable);
    // On a processor without AVX2 this selects the portable kernel as well, and the comparison
    // then holds trivially.
    b.setKernel(FanKernel::Kind::Avx2);
    a.generateForwardImage(h, data.data(), data.size(), portable.data());
    b.generateForwardImage(h, data.data(), data.size(), best.data());
    int differ = 0, shown = 0;
    for (std::size_t i = 0; i < portable.size(); ++i) {
        differ += std::abs(portable[i] - best[i]) > 1;
        shown += portable[i] != 0;
    }
    QCOMPARE(differ, 0);
    QVERIFY(shown > 1000);
    // The far part of the fan had no data.
    const std::size_t farPixel
        = aperture == 360 ? std::size_t(940) * kW + 484 : std::size_t(480) * kW + 484;
    // The sector pixel lies near sample 494 and the full-circle pixel near sample 471, both well
    // past the 300 or 200 rows that came. With one byte missing the pixel does have data, so that
    // row is left out.
    if (rowsCarried >= 0)
        QCOMPARE(int(portable[farPixel]), 0);
}

// The former is called directly and needs no application object.
QTEST_APPLESS_MAIN(tst_FanKernel)
#include "tst_FanKernel.moc"
