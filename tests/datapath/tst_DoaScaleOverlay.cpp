/*
 * Exercises the scale drawn round a DOA waterfall: label texts and label positions are checked by
 * value, the finished picture by reading pixels back. fDrawDoaScale() replaces the image passed to
 * it with one of the size set in Options. The pixel tests repeat the layout sums, with a side
 * margin of 16, a gap of 24 and a top margin derived from the height, so a change of layout must
 * be made here as well.
 */
#include "datapath/DoaScaleOverlay.h"

#include <QTest>

#include <cmath>

using namespace DoaScaleOverlay;

class tst_DoaScaleOverlay : public QObject {
    Q_OBJECT
private slots:
    void labels_data();
    void labels();
    void nullImageIsNotDrawn();
    void panels_data();
    void panels();
    void labelPlacement_data();
    void labelPlacement();
    void endLabelsOfThePanelsStayApart();
};

void tst_DoaScaleOverlay::labels_data()
{
    QTest::addColumn<bool>("frequency");
    QTest::addColumn<int>("step");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("expected");
    QTest::newRow("frequency start") << true << 0 << 20000.0 << 120000.0 << "20k";
    QTest::newRow("frequency middle") << true << 50 << 20000.0 << 120000.0 << "70k";
    // The value lies step percent of the way from min to max, is divided by 1000 and rounded down:
    // 1500 + 150 is 1650, hence 1k.
    QTest::newRow("frequency floor") << true << 10 << 1500.0 << 3000.0 << "1k";
    QTest::newRow("frequency end") << true << 100 << 20000.0 << 120000.0 << "120k";
    // 1234567 has more digits than the six that Qt's default number format keeps, so it turns to
    // exponent form.
    QTest::newRow("frequency large") << true << 100 << 0.0 << 1234567890.0 << "1.23457e+06k";
    QTest::newRow("angle start") << false << 0 << -60.0 << 60.0 << "-60°";
    // -60.5 + 12.05 is -48.45. Rounding down gives -49, where cutting off the fraction would give
    // -48.
    QTest::newRow("angle floor of negative") << false << 10 << -60.5 << 60.0 << "-49°";
    QTest::newRow("angle end") << false << 100 << -60.0 << 60.0 << "60°";
    QTest::newRow("equal limits") << false << 70 << 12.0 << 12.0 << "12°";
}

void tst_DoaScaleOverlay::labels()
{
    QFETCH(bool, frequency);
    QFETCH(int, step);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, expected);
    QCOMPARE(frequency ? frequencyLabel(step, min, max) : angleLabel(step, min, max), expected);
}

void tst_DoaScaleOverlay::nullImageIsNotDrawn()
{
    QImage image;
    Options options;
    options.width = 400;
    options.height = 300;
    // Has to be set before the call; the test also fails if this exact message never appears.
    QTest::ignoreMessage(QtDebugMsg, "图片为空，不绘制doa 的网格");
    QVERIFY(!fDrawDoaScale(image, KtForwardSDK::packageInfo {}, options));
    QVERIFY(image.isNull());
}

void tst_DoaScaleOverlay::labelPlacement_data()
{
    using V = QVector<double>;
    const double nan = std::nan("");
    QTest::addColumn<V>("centres");
    QTest::addColumn<V>("widths");
    QTest::addColumn<V>("lefts");
    QTest::newRow("room for all: centred")
        << V { 20, 60, 100 } << V { 10, 10, 10 } << V { 15, 55, 95 };
    // Centred, the outer labels would start at -10 and 110. They move to 0 and 100 so that a width
    // of 20 stays within 0 to 120.
    QTest::newRow("ends pulled inside the panel")
        << V { 0, 60, 120 } << V { 20, 20, 20 } << V { 0, 50, 100 };
    // Centres 15 apart cannot carry labels 20 wide. Labels 0 and 2 take 0 to 20 and 30 to 50, and
    // NaN marks those left out.
    QTest::newRow("crowded: every other one")
        << V { 10, 25, 40, 55 } << V { 20, 20, 20, 20 } << V { 0, nan, 30, nan };
    QTest::newRow("nothing") << V {} << V {} << V {};
}

void tst_DoaScaleOverlay::labelPlacement()
{
    QFETCH(QVector<double>, centres);
    QFETCH(QVector<double>, widths);
    QFETCH(QVector<double>, lefts);
    const QVector<double> got = labelLefts(centres, widths, 0, 120, 6);
    QCOMPARE(got.size(), lefts.size());
    for (int k = 0; k < got.size(); ++k) {
        if (std::isnan(lefts[k]))
            QVERIFY2(std::isnan(got[k]), qPrintable(QString::number(k)));
        else
            QCOMPARE(got[k], lefts[k]);
    }
}

void tst_DoaScaleOverlay::endLabelsOfThePanelsStayApart()
{
    // The last frequency label ("57k") and the first angle label ("-90°")
    // sit 24 pixels apart at their ticks; centred they ran into one another.
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    Options options;
    options.width = 640;
    options.height = 400;
    // With a black picture on a black background, whatever is lit comes from the rulers and their
    // labels.
    options.background = Qt::black;
    options.limits.minFrequency = 20000;
    options.limits.maxFrequency = 57000;
    options.limits.minAngle = -90;
    options.limits.maxAngle = 90;
    QVERIFY(fDrawDoaScale(image, KtForwardSDK::packageInfo {}, options));
    // The label line under the rulers, across the gap between the panels.
    const int half = int(640 - 2 * 16 - 24) / 2;
    const int gapLeft = 16 + half;
    int lastLitRow = 0;
    for (int y = image.height() - 1; y > 0 && lastLitRow == 0; --y)
        for (int x = 0; x < image.width() && lastLitRow == 0; ++x)
            if (qGray(image.pixel(x, y)) > 128)
                lastLitRow = y;
    QVERIFY(lastLitRow > 0);
    // Most of the gap stays dark along the label line: the labels end at
    // their panels' edges instead of reaching into it from both sides.
    int run = 0, longest = 0;
    // gapLeft is 308, so this scans x = 304 to 335, the gap and four columns either side. A column
    // is dark only if all 13 rows up to the lowest lit one are, and 18 such columns must follow
    // one another.
    for (int x = gapLeft - 4; x < gapLeft + 28; ++x) {
        bool dark = true;
        for (int y = lastLitRow - 12; y <= lastLitRow; ++y)
            dark = dark && qGray(image.pixel(x, y)) < 64;
        run = dark ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    QVERIFY2(longest >= 18, qPrintable(QString::number(longest)));
}

void tst_DoaScaleOverlay::panels_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<bool>("mirror");
    QTest::newRow("ratio 1") << 1.0 << false;
    QTest::newRow("ratio 2") << 2.0 << false;
    QTest::newRow("mirrored back") << 1.0 << true;
}

void tst_DoaScaleOverlay::panels()
{
    QFETCH(double, ratio);
    QFETCH(bool, mirror);
    // Waterfall 2N = 20 wide: frequency half red, angle half green; mirrored
    // input (as the picture arrives when the display mirrors) is undone.
    QImage waterfall(20, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 20; ++x)
            waterfall.setPixel(x, y, x < 10 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
    if (mirror)
        waterfall = waterfall.mirrored(true, false);
    Options options;
    options.width = 456;
    options.height = 300;
    options.pixelRatio = ratio;
    options.background = QColor(0, 29, 65);
    options.mirrorHorizontal = mirror;
    options.limits = { 1000, 9000, -45, 45 };
    QImage image = waterfall;
    QVERIFY(fDrawDoaScale(image, KtForwardSDK::packageInfo {}, options));
    QCOMPARE(image.size(), QSize(int(456 * ratio), int(300 * ratio)));
    QCOMPARE(image.devicePixelRatio(), ratio);
    // image.pixel() counts device pixels, so lengths scale with the ratio. At ratio 1 a panel is
    // 200 wide and the probes fall at x = 116, 340, 228 and 8: the middle of each panel, of the
    // gap and of the left margin.
    const double l = 16 * ratio, g = 24 * ratio;
    const double v = 1.7 * 0.08 * 300 * ratio;
    const double panel = (456 * ratio - 2 * l - g) / 2;
    const int midY = int(v + (300 * ratio - 2 * v) / 2);
    QCOMPARE(image.pixel(int(l + panel / 2), midY), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(int(l + panel + g + panel / 2), midY), qRgb(0, 255, 0));
    QCOMPARE(image.pixel(int(l + panel + g / 2), midY), qRgb(0, 29, 65));
    QCOMPARE(image.pixel(int(l / 2), midY), qRgb(0, 29, 65));
    // The ruler's first tick runs down from the frequency panel's lower left corner.
    const int bottom = int(v + int(300 * ratio - 2 * v));
    QCOMPARE(image.pixel(int(l), bottom + 3), qRgb(255, 255, 255));
}

// QTEST_MAIN creates the application object that Qt needs for drawing text.
QTEST_MAIN(tst_DoaScaleOverlay)
#include "tst_DoaScaleOverlay.moc"
