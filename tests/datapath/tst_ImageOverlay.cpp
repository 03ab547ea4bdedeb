/*
 * Checks what is painted over a sonar-style picture by drawing on plain images and probing pixels
 * where geometry says a line, label or background must be. The overlay calls change the image they
 * are given: the mask colours everything outside the fan, while the scale calls replace the image
 * with a canvas of the target size. Label distances, steps, strides and text lines are also tested
 * as plain values, without painting. Probe areas are worked out from the target size and the
 * padding, so a change to the layout means recalculating them. Text depends on fonts, so it is
 * checked by counting pixels and not by exact shape.
 */
#include "core/TimeFormat.h"
#include "datapath/ImageOverlay.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <cstring>

using KtForwardSDK::packageInfo;

namespace {

const QColor kBackground(QStringLiteral("#001d41"));

// The format has an alpha channel, but opaque colours survive premultiplication unchanged, which
// lets the tests compare single pixels with the fill colour exactly.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Fills only the range, the opening angle in degrees and the channel count; the other fields are
// zero. In these tests horAngleReso carries the angle of the whole fan, such as 120 or 360.
packageInfo record(float range, float aperture, uint16_t beams = 512)
{
    packageInfo r{};
    r.maxDist = range;
    r.horAngleReso = aperture;
    r.numPerRow = beams;
    return r;
}

// Pixels of the area within a small distance of the colour.
int countNear(const QImage &image, const QRect &area, QColor colour)
{
    // The distance is the sum of the three channel differences: (120, 120, 120) is 21 away from
    // (127, 127, 127) and counts, while (117, 117, 117) is 30 away and does not. Nothing clips the
    // area, so it has to lie inside the image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < 30;
        }
    }
    return n;
}

// Pixels of the area that are not black: antialiased lines blend into it.
int countLit(const QImage &image, const QRect &area)
{
    // The threshold also leaves out kBackground, whose grey value is 24, so the padding around a
    // black picture counts as unlit just like the picture itself.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) > 30;
    return n;
}

} // namespace

class tst_ImageOverlay : public QObject
{
    Q_OBJECT
private slots:
    void maskKeepsOnlyTheFan_data();
    void maskKeepsOnlyTheFan();
    void unsupportedApertureIsLeftUnmasked();
    void nullImagesAreRefused();
    void scaleFitsImageIntoTarget_data();
    void scaleFitsImageIntoTarget();
    void scaleDrawsOutlineAndLabels();
    void apexAtTopScaleWithScaleOn();
    void fullCircleScaleWithScaleOn();
    void edgeLabelsShowTheRange_data();
    void edgeLabelsShowTheRange();
    void ringLabels_data();
    void ringLabels();
    void roundStep_data();
    void roundStep();
    void channelLabelStride_data();
    void channelLabelStride();
    void channelLabelsNeverTouch();
    void channelTicks_data();
    void channelTicks();
    void frameInfoTextWarnsWhenTooLow();
    void frameInfoFollowsLanguageAndZone_data();
    void frameInfoFollowsLanguageAndZone();
};

// With the apex at the bottom centre, the top corners lie beyond the arc and the points near (5,
// 95) and (195, 95) lie below the straight edges, which rise 30 degrees from the horizontal. The
// apex-top row uses nearly the same points turned upside down. For a full circle only the corners
// are outside.
void tst_ImageOverlay::maskKeepsOnlyTheFan_data()
{
    QTest::addColumn<double>("aperture");
    QTest::addColumn<bool>("mirrorVertical");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QList<QPoint>>("outside");
    QTest::newRow("120 apex bottom") << 120.0 << false << QSize(200, 100) << QPoint(100, 60)
                                     << QList<QPoint>{{0, 0}, {199, 0}, {5, 95}, {195, 95}};
    QTest::newRow("120 apex top") << 120.0 << true << QSize(200, 100) << QPoint(100, 40)
                                  << QList<QPoint>{{0, 99}, {199, 99}, {5, 5}, {195, 5}};
    QTest::newRow("full circle") << 360.0 << false << QSize(100, 100) << QPoint(50, 50)
                                 << QList<QPoint>{{0, 0}, {99, 0}, {0, 99}, {99, 99}};
}

void tst_ImageOverlay::maskKeepsOnlyTheFan()
{
    QFETCH(double, aperture);
    QFETCH(bool, mirrorVertical);
    QFETCH(QSize, size);
    QFETCH(QPoint, inside);
    QFETCH(QList<QPoint>, outside);
    QImage image = solid(size.width(), size.height(), Qt::white);
    // The mask works in place: the size must stay the same, the fan keeps its white and the rest
    // takes the background colour.
    QVERIFY(ImageOverlay::fCutSectorFromMask(image, 40, aperture, kBackground, mirrorVertical));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
    for (const QPoint &p : outside)
        QCOMPARE(image.pixelColor(p), kBackground);
}

void tst_ImageOverlay::unsupportedApertureIsLeftUnmasked()
{
    QImage image = solid(200, 100, Qt::white);
    QTest::ignoreMessage(QtDebugMsg, "未处理开角大于180 且不等于360 的情况 Processing::fCutSectorFromMask");
    QVERIFY(!ImageOverlay::fCutSectorFromMask(image, 40, 200, kBackground, false));
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));

    // The scale is not drawn either: the fitted image stays without outline.
    QTest::ignoreMessage(QtDebugMsg, "未处理大于180 度且不等于360 度的情况 Processing::fDrawSectorScale");
    // Unlike the mask, this call still returns true for the unsupported angle, because the picture
    // has been fitted to the target; only the drawing of the scale is left out.
    QVERIFY(ImageOverlay::fDrawSectorScale(image, record(40, 200), 400, 200, 1, kBackground, {}));
    QCOMPARE(countNear(image, image.rect(), QColor(127, 127, 127)), 0);
}

void tst_ImageOverlay::nullImagesAreRefused()
{
    QImage null;
    QTest::ignoreMessage(QtDebugMsg, "需要创建扇形遮罩的图片为空,不进行任何操作 Processing::fCutSectorFromMask");
    QVERIFY(!ImageOverlay::fCutSectorFromMask(null, 40, 120, kBackground, false));
    QTest::ignoreMessage(QtDebugMsg, "绘制网格刻度失败，图片为空");
    QVERIFY(!ImageOverlay::fDrawSectorScale(null, record(40, 120), 400, 200, 1, kBackground, {}));
    QTest::ignoreMessage(QtDebugMsg, "在图像中间绘制刻度失败，图片为空 Processing::fDrawHorScale");
    QVERIFY(!ImageOverlay::fDrawHorScale(null, record(40, 120), 400, 200, 1, {}));
    // A refused call must not put a canvas in place of the null image, so the caller can still
    // tell that there is no picture.
    QVERIFY(null.isNull());
}

void tst_ImageOverlay::scaleFitsImageIntoTarget_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSizeF>("target");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("fitted");
    // Twice as wide as the image's proportions: fitted to the height less 16%, centred.
    QTest::newRow("wide target") << QSize(100, 50) << QSizeF(800, 200) << 1.0 << QRect(232, 16, 336, 168);
    // Here the width is the limit: 200 less 16% is 168, the height follows as 84, and the margins
    // are (200 - 168) / 2 = 16 and (800 - 84) / 2 = 358.
    QTest::newRow("tall target") << QSize(100, 50) << QSizeF(200, 800) << 1.0 << QRect(16, 358, 168, 84);
    QTest::newRow("wide target at ratio 2") << QSize(100, 50) << QSizeF(400, 100) << 2.0
                                            << QRect(232, 16, 336, 168);
    // Paddings of fractions of a pixel: the canvas still covers the whole item.
    QTest::newRow("1024 x 768 item") << QSize(842, 486) << QSizeF(1024, 768) << 1.0
                                     << QRect(82, 136, 860, 496);
    QTest::newRow("item at ratio 2") << QSize(842, 486) << QSizeF(512, 384) << 2.0
                                        << QRect(82, 136, 860, 496);
}

void tst_ImageOverlay::scaleFitsImageIntoTarget()
{
    QFETCH(QSize, image);
    QFETCH(QSizeF, target);
    QFETCH(double, ratio);
    QFETCH(QRect, fitted);
    QImage picture = solid(image.width(), image.height(), Qt::red);
    ImageOverlay::View view;
    view.scaleOn = false;
    QVERIFY(ImageOverlay::fDrawSectorScale(picture, record(40, 360), target.width(), target.height(),
                                           ratio, kBackground, view));
    // The canvas is measured in device pixels, so a 400 x 100 target at ratio 2 gives 800 x 200.
    // The fitted rectangles and the pixel probes below use the same unit.
    QCOMPARE(picture.size(), (target * ratio).toSize());
    QCOMPARE(picture.devicePixelRatio(), ratio);
    // Background in the padding, the picture inside the fitted area.
    QCOMPARE(picture.pixelColor(fitted.left() - 3, fitted.center().y()), kBackground);
    QCOMPARE(picture.pixelColor(fitted.right() + 3, fitted.center().y()), kBackground);
    // The corners of the fitted picture lie outside the circle and must still be red: drawing the
    // scale does not mask the picture.
    QCOMPARE(picture.pixelColor(fitted.left() + 2, fitted.top() + 2), QColor(Qt::red));
    QCOMPARE(picture.pixelColor(fitted.right() - 2, fitted.bottom() - 2), QColor(Qt::red));
}

void tst_ImageOverlay::scaleDrawsOutlineAndLabels()
{
    // A black 120-degree fan on a 1000 x 500 target: grey rings and lines, and
    // white labels at the apex and the edge ends.
    QImage picture = solid(400, 200, Qt::black);
    ImageOverlay::View view;
    QVERIFY(ImageOverlay::fDrawSectorScale(picture, record(40, 120), 1000, 500, 1, kBackground, view));
    const int K = 500 - 80; // height less 16%
    // The 2:1 picture fits as 840 x 420, so the radius equals the fitted height. Half of the 80
    // pixels of padding lies above it, which puts the apex at y = 40 + 420 = 460.
    const QPoint apex(500, 40 + K);
    QVERIFY(countNear(picture, QRect(apex.x() - 20, apex.y() + 2, 40, 24), Qt::white) > 10);
    // The middle bearing line runs straight up from the apex.
    QVERIFY(countLit(picture, QRect(apex.x() - 1, apex.y() - K / 2, 3, 1)) > 0);
    // The first ring crosses the fan a quarter of the radius from the apex.
    QVERIFY(countLit(picture, QRect(apex.x() + 30, apex.y() - K / 4 - 5, 20, 10)) > 0);
    // Rings are 420 / 4 = 105 pixels apart. This area lies 121 to 130 pixels above the apex,
    // between the first and second ring, and starts 30 pixels to the side so that the middle
    // bearing line does not light it.
    QVERIFY(countLit(picture, QRect(apex.x() + 30, apex.y() - K / 4 - 25, 20, 10)) == 0);

    view.scaleOn = false;
    QImage plain = solid(400, 200, Qt::black);
    QVERIFY(ImageOverlay::fDrawSectorScale(plain, record(40, 120), 1000, 500, 1, kBackground, view));
    // The same spot that was lit by the bearing line must be dark once the scale is off.
    QCOMPARE(countLit(plain, QRect(apex.x() - 1, apex.y() - K / 2, 3, 1)), 0);
}

void tst_ImageOverlay::apexAtTopScaleWithScaleOn()
{
    QImage picture = solid(400, 200, Qt::black);
    ImageOverlay::View view;
    // Moves the apex to the top centre, so the distances that ran upwards in the previous test now
    // run downwards from y = 40.
    view.mirrorVertical = true;
    QVERIFY(ImageOverlay::fDrawSectorScale(picture, record(40, 120), 1000, 500, 1, kBackground, view));
    const int K = 500 - 80;
    const QPoint apex(500, 40);
    // "0.0m" above the apex, in the top padding.
    QVERIFY(countNear(picture, QRect(apex.x() - 20, apex.y() - 24, 40, 22), Qt::white) > 10);
    // The middle bearing line runs straight down; the first ring crosses a
    // quarter of the radius below the apex, and nothing lies between the rings.
    QVERIFY(countLit(picture, QRect(apex.x() - 1, apex.y() + K / 2, 3, 1)) > 0);
    // Eight pixels beside the bearing line the first ring is still sqrt(105 * 105 - 8 * 8) = 104.7
    // below the apex, inside this 6 x 6 area; any light found here is the ring's and not the
    // line's.
    QVERIFY(countLit(picture, QRect(apex.x() + 8, apex.y() + K / 4 - 4, 6, 6)) > 0);
    QCOMPARE(countLit(picture, QRect(apex.x() + 8, apex.y() + K / 4 + 20, 6, 6)), 0);
    // Ring labels "10m" sit along the first edge (30 degrees below the right
    // horizontal), a quarter of the radius out.
    const QPointF ring1 = QPointF(apex) + K / 4.0 * QPointF(std::cos(M_PI / 6), std::sin(M_PI / 6));
    QVERIFY(countNear(picture, QRect(ring1.toPoint() - QPoint(25, 25), QSize(50, 50)), Qt::white) > 10);

    view.scaleOn = false;
    QImage plain = solid(400, 200, Qt::black);
    QVERIFY(ImageOverlay::fDrawSectorScale(plain, record(40, 120), 1000, 500, 1, kBackground, view));
    QCOMPARE(countLit(plain, QRect(apex.x() + 8, apex.y() + K / 4 - 4, 6, 6)), 0);
    // Ring labels belong to the scale and disappear with it.
    QCOMPARE(countNear(plain, QRect(ring1.toPoint() - QPoint(25, 25), QSize(50, 50)), Qt::white), 0);
}

void tst_ImageOverlay::fullCircleScaleWithScaleOn()
{
    // A 200 x 200 circle picture fitted into 1000 x 500: radius 210 around (500, 250).
    QImage picture = solid(200, 200, Qt::black);
    ImageOverlay::View view;
    QVERIFY(ImageOverlay::fDrawSectorScale(picture, record(40, 360), 1000, 500, 1, kBackground, view));
    const QPoint c(500, 250);
    // The step for 40 m is 10 m, so the radius of 210 pixels is split into four rings 52.5 pixels
    // apart, the fourth being the outer circle.
    const double ring = 210 / 4.0;
    // The cross through the centre.
    QVERIFY(countLit(picture, QRect(c.x() + 100, c.y() - 1, 3, 3)) > 0);
    // At 100 pixels from the centre the arms of the cross are probed between the first ring at
    // 52.5 and the second at 105.
    QVERIFY(countLit(picture, QRect(c.x() - 1, c.y() - 100, 3, 3)) > 0);
    // The first ring on the diagonal, and nothing between the first and second.
    const int d1 = int(ring / std::sqrt(2.0));
    QVERIFY(countLit(picture, QRect(c.x() + d1 - 2, c.y() - d1 - 2, 4, 4)) > 0);
    // 1.4 rings out on the diagonal is an offset of 51 pixels each way, about 72 from the centre.
    // That is clear of the rings at 52.5 and 105 and of both arms of the cross.
    const int between = int(1.4 * ring / std::sqrt(2.0));
    QCOMPARE(countLit(picture, QRect(c.x() + between - 1, c.y() - between - 1, 3, 3)), 0);
    // "0.0m" under the centre and the ring labels under the axis at each ring.
    QVERIFY(countNear(picture, QRect(c.x() - 20, c.y() + 3, 40, 20), Qt::white) > 10);
    // The labels are repeated left and right of the centre, including the range itself at the
    // outer circle (k = 4).
    for (int k = 1; k <= 4; ++k) {
        for (int side : {-1, 1}) {
            const int x = c.x() + side * int(k * ring);
            QVERIFY2(countNear(picture, QRect(x - 18, c.y() + 3, 36, 20), Qt::white) > 10,
                     qPrintable(QStringLiteral("ring %1 side %2").arg(k).arg(side)));
        }
    }

    // Scale off: the outer circle and its range only.
    view.scaleOn = false;
    QImage plain = solid(200, 200, Qt::black);
    QVERIFY(ImageOverlay::fDrawSectorScale(plain, record(40, 360), 1000, 500, 1, kBackground, view));
    QCOMPARE(countLit(plain, QRect(c.x() + 100, c.y() - 1, 3, 3)), 0);
    QCOMPARE(countLit(plain, QRect(c.x() + d1 - 2, c.y() - d1 - 2, 4, 4)), 0);
    // Probed 11 to 20 pixels above the axis, where the circle is still about 209.5 pixels from the
    // centre line; the area thus stays away from the label, which hangs below the axis.
    QVERIFY(countLit(plain, QRect(c.x() + 207, c.y() - 20, 6, 10)) > 0);
    // The zero at the centre belongs to the scale, whereas the range at the outer circle, checked
    // next, stays.
    QCOMPARE(countNear(plain, QRect(c.x() - 20, c.y() + 3, 40, 20), Qt::white), 0);
    QVERIFY(countNear(plain, QRect(c.x() + 210 - 18, c.y() + 3, 36, 20), Qt::white) > 10);
}

void tst_ImageOverlay::edgeLabelsShowTheRange_data()
{
    QTest::addColumn<bool>("apexAtTop");
    QTest::newRow("apex at the bottom") << false;
    QTest::newRow("apex at the top") << true;
}

void tst_ImageOverlay::edgeLabelsShowTheRange()
{
    QFETCH(bool, apexAtTop);
    // The range and the aperture are written at the ends of both edges: a
    // longer range text changes the picture there and nowhere near the apex.
    ImageOverlay::View view;
    view.mirrorVertical = apexAtTop;
    view.scaleOn = false;
    // Both pictures come from the same view and aperture, so every pixel that differs between them
    // is caused by the range alone.
    auto draw = [&](float range) {
        QImage picture = solid(400, 200, Qt::black);
        ImageOverlay::fDrawSectorScale(picture, record(range, 120), 1000, 500, 1, kBackground, view);
        return picture;
    };
    const QImage a = draw(40), b = draw(47.5);
    const int K = 420;
    const QPoint apex(500, apexAtTop ? 40 : 460);
    const int dy = apexAtTop ? K / 2 : -K / 2;
    // The edges of a 120-degree fan run 30 degrees from the horizontal, so their ends are 420 *
    // cos 30 = 363 pixels to the side and 420 * sin 30 = 210 pixels up or down, which is the K / 2
    // above.
    const int dx = int(K * std::cos(M_PI / 6));
    auto differing = [&](const QRect &area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    for (int side : {-1, 1}) {
        // A box of 120 x 120 around the end of the edge leaves room for both labels wherever the
        // font places them.
        const QRect end(apex.x() + side * dx - 60, apex.y() + dy - 60, 120, 120);
        QVERIFY2(differing(end) > 20, qPrintable(QString::number(side)));
        // Both labels, range and aperture, are there.
        QVERIFY(countNear(a, end, Qt::white) > 40);
    }
    // With the scale off, nothing near the apex may depend on the range.
    QCOMPARE(differing(QRect(apex.x() - 40, apex.y() - 30, 80, 60)), 0);
}

void tst_ImageOverlay::ringLabels_data()
{
    // Rings at round distances: a 1-2-5 step of at least a sixth of the
    // range, and far enough apart in pixels for their labels.
    QTest::addColumn<double>("range");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QStringList>("labels");
    // 40 / 6 = 6.67 is rounded up to a step of 10; the ring at 40 would coincide with the outer
    // edge and is left out. In the same way 15 / 6 = 2.5 gives a step of 5, and 7.5 / 6 = 1.25
    // gives 2.
    QTest::newRow("40 m") << 40.0 << 420.0 << QStringList { "10m", "20m", "30m" };
    QTest::newRow("15 m: no 3.8, 7.5, 11.3") << 15.0 << 420.0 << QStringList { "5m", "10m" };
    QTest::newRow("7.5 m") << 7.5 << 420.0 << QStringList { "2m", "4m", "6m" };
    QTest::newRow("10 m") << 10.0 << 420.0 << QStringList { "2m", "4m", "6m", "8m" };
    QTest::newRow("0.8 m: one decimal for a step of 0.2")
        << 0.8 << 420.0 << QStringList { "0.2m", "0.4m", "0.6m" };
    QTest::newRow("0.5 m") << 0.5 << 420.0 << QStringList { "0.1m", "0.2m", "0.3m", "0.4m" };
    QTest::newRow("150 m") << 150.0 << 420.0 << QStringList { "50m", "100m" };
    QTest::newRow("120 m: the last ring short of the edge")
        << 120.0 << 420.0 << QStringList { "20m", "40m", "60m", "80m", "100m" };
    QTest::newRow("11 m: 10 m is close to the edge but clear")
        << 11.0 << 420.0 << QStringList { "2m", "4m", "6m", "8m", "10m" };
    // At a radius of 100 a step of 10 m would put rings only 25 pixels apart, so the next round
    // step of 20 m is taken, which gives 50 pixels.
    QTest::newRow("small picture: wider step") << 40.0 << 100.0 << QStringList { "20m" };
    // Without a radius the pixel spacing cannot be judged, so only the round-step rule applies.
    QTest::newRow("radius unknown") << 40.0 << 0.0 << QStringList { "10m", "20m", "30m" };
    QTest::newRow("no range") << 0.0 << 420.0 << QStringList {};
}

void tst_ImageOverlay::ringLabels()
{
    QFETCH(double, range);
    QFETCH(double, radius);
    QFETCH(QStringList, labels);
    QCOMPARE(ImageOverlay::ringLabels(range, radius), labels);
    const QVector<double> rings = ImageOverlay::ringDistances(range, radius);
    // Labels and distances come from two separate calls and must agree one to one, or a ring would
    // be drawn without its text.
    QCOMPARE(rings.size(), labels.size());
    for (int i = 1; i < rings.size(); ++i)
        QVERIFY(radius <= 0
            || (rings[i] - rings[i - 1]) / range * radius >= ImageOverlay::kMinRingPixels);
}

// The result is the smallest 1, 2 or 5 times a power of ten that is not below the minimum. Values
// already round stay as they are, 6.67 moves on to the next power of ten, and zero or less gives
// 0.
void tst_ImageOverlay::roundStep_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("step");
    QTest::newRow("exact 1") << 1.0 << 1.0;
    QTest::newRow("exact 2") << 2.0 << 2.0;
    QTest::newRow("exact 5") << 5.0 << 5.0;
    QTest::newRow("1.25 -> 2") << 1.25 << 2.0;
    QTest::newRow("2.5 -> 5") << 2.5 << 5.0;
    QTest::newRow("6.67 -> 10") << 6.67 << 10.0;
    QTest::newRow("12.5 -> 20") << 12.5 << 20.0;
    QTest::newRow("25 -> 50") << 25.0 << 50.0;
    QTest::newRow("0.0833 -> 0.1") << 0.0833 << 0.1;
    QTest::newRow("0.133 -> 0.2") << 0.133 << 0.2;
    QTest::newRow("0.3 -> 0.5") << 0.3 << 0.5;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative") << -3.0 << 0.0;
}

void tst_ImageOverlay::roundStep()
{
    QFETCH(double, minimum);
    QFETCH(double, step);
    QCOMPARE(ImageOverlay::roundStep(minimum), step);
}

void tst_ImageOverlay::channelLabelStride_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("stride");
    // A label needs its width plus the gap of 4, here 27 + 4 = 31 pixels. The stride is the
    // smallest number of steps that covers this: 2 * 20.5 = 41 is enough, while at a pitch of 10
    // three steps give 30, just short, so it is 4.
    QTest::newRow("room for every label") << 32.0 << 27.0 << 1;
    QTest::newRow("exactly room") << 31.0 << 27.0 << 1;
    QTest::newRow("narrow panel: every second") << 20.5 << 27.0 << 2;
    QTest::newRow("very narrow: every fourth") << 10.0 << 27.0 << 4;
    // A pitch of zero must not be divided by; the stride falls back to 1.
    QTest::newRow("no pitch") << 0.0 << 27.0 << 1;
}

void tst_ImageOverlay::channelLabelStride()
{
    QFETCH(double, pitch);
    QFETCH(double, width);
    QFETCH(int, stride);
    QCOMPARE(ImageOverlay::channelLabelStride(pitch, width, 4), stride);
}

void tst_ImageOverlay::channelLabelsNeverTouch()
{
    // 512 channels across the content area of a 1024-wide window with the
    // settings panel open (655 pixels): the numbers 0, 16, ... would run
    // together, so only some are written, and white columns show gaps
    // between them along the label line.
    QImage picture = solid(512, 100, Qt::black);
    ImageOverlay::View view;
    // Sixteen channels take 655 / 512 * 16 = 20.5 pixels here, less than the width of a
    // three-digit number.
    QVERIFY(ImageOverlay::fDrawHorScale(picture, record(40, 120, 512), 655, 400, 1, view));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(18);
    const QFontMetricsF fm(font);
    // Starts 8 pixels below the top of the ticks. The position rests on the height of this font,
    // so family and pixel size have to stay in step with those used by fDrawHorScale.
    const int top = int(200 - fm.height() / 2 + 8);
    const QRect band(0, top, 655, int(fm.height()));
    // Runs of lit columns are the labels: none is wider than three digits.
    int run = 0, widest = 0, labels = 0;
    for (int x = band.left(); x <= band.right(); ++x) {
        const bool lit = countLit(picture, QRect(x, band.top(), 1, band.height())) > 0;
        if (lit && run == 0)
            ++labels;
        // One dark column ends a run, so two labels that touched would show up as a single run
        // wider than "496".
        run = lit ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    QVERIFY2(widest <= fm.horizontalAdvance(QStringLiteral("496")) + 2,
        qPrintable(QString::number(widest)));
    // Without a lower bound the test would also pass for an empty band, whose widest run is 0.
    QVERIFY2(labels >= 8, qPrintable(QString::number(labels)));
}

void tst_ImageOverlay::channelTicks_data()
{
    QTest::addColumn<bool>("mirror");
    QTest::newRow("plain") << false;
    QTest::newRow("mirrored") << true;
}

void tst_ImageOverlay::channelTicks()
{
    QFETCH(bool, mirror);
    QImage picture = solid(512, 100, Qt::black);
    ImageOverlay::View view;
    view.mirrorHorizontal = mirror;
    QVERIFY(ImageOverlay::fDrawHorScale(picture, record(40, 120, 512), 1024, 400, 1, view));
    // Unlike the fan, the horizontal scale leaves no padding: the picture fills the whole target,
    // so channel positions can be worked out from the full width.
    QCOMPARE(picture.size(), QSize(1024, 400));
    // 512 channels: a tick every 16 channels, at the channel's centre, across
    // the vertical middle (the labels hang below the ticks).
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(18);
    const int tickTop = int(200 - QFontMetricsF(font).height() / 2);
    // Each channel is 1024 / 512 = 2 pixels wide, so the centre of channel 16 is at 2 * 16.5 = 33,
    // or at 1024 - 33 = 991 when mirrored. The probe is three columns wide to allow for rounding
    // and stays within the top few rows of the tick, above the labels.
    auto tickAt = [&](int channel) {
        const double pos = 1024.0 / 512 * (channel + 0.5);
        const int x = int(mirror ? 1024 - pos : pos);
        return countLit(picture, QRect(x - 1, tickTop + 1, 3, 4)) > 0;
    };
    QVERIFY(tickAt(0));
    QVERIFY(tickAt(16));
    QVERIFY(tickAt(496));
    // Channel 8 lies halfway between the ticks at 0 and 16, and 503 lies after the last tick at
    // 496; a tick at either place would mean a wrong step.
    QVERIFY(!tickAt(8));
    QVERIFY(!tickAt(503));
}

void tst_ImageOverlay::frameInfoTextWarnsWhenTooLow()
{
    packageInfo r{};
    // The six bytes do not include the terminator; the record was zeroed, so the rest of the name
    // stays zero.
    std::memcpy(r.deviceName, "SIM-01", 6);
    r.frameSerialNum = 42;
    QImage tall = solid(300, 200, Qt::black);
    QVERIFY(ImageOverlay::fDrawFrameInfoText(tall, r));
    QVERIFY(countNear(tall, QRect(0, 0, 150, 100), Qt::white) > 20);

    QImage low = solid(300, 40, Qt::black);
    // The required height depends on the font and is matched loosely, while the actual height must
    // be the 40 of the image.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Text exceeds image bounds! Required height: .* Actual height: 40$"));
    // Too little height is only a warning: the text is still drawn and the call returns true.
    QVERIFY(ImageOverlay::fDrawFrameInfoText(low, r));
}

void tst_ImageOverlay::frameInfoFollowsLanguageAndZone_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QStringList>("lines");
    // 2026-12-17 13:57:40 UTC.
    QTest::newRow("Chinese, UTC") << QString() << int(TimeFormat::Zone::Utc)
                                  << QStringList { "2026-12-17 13:57:40 UTC", "VT-1", "帧号：42",
                                         "模式：3" };
    QTest::newRow("English, UTC") << ":/languages/vela_en_US.qm" << int(TimeFormat::Zone::Utc)
                                  << QStringList { "2026-12-17 13:57:40 UTC", "VT-1", "Frame: 42",
                                         "Mode: 3" };
    QTest::newRow("English, UTC+8")
        << ":/languages/vela_en_US.qm" << int(TimeFormat::Zone::UtcPlus8)
        << QStringList { "2026-12-17 21:57:40 UTC+8", "VT-1", "Frame: 42", "Mode: 3" };
}

void tst_ImageOverlay::frameInfoFollowsLanguageAndZone()
{
    QFETCH(QString, catalogue);
    QFETCH(int, zone);
    QFETCH(QStringList, lines);
    KtForwardSDK::packageInfo r {};
    std::memcpy(r.deviceName, "VT-1", 4);
    r.frameSerialNum = 42;
    r.workMode = 3;
    // Milliseconds since the Unix epoch, counted in UTC.
    r.utcTime = 1797515860000ull;
    QTranslator translator;
    if (!catalogue.isEmpty()) {
        QVERIFY(translator.load(catalogue));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    TimeFormat::setDisplayZone(TimeFormat::Zone(zone));
    const QStringList drawn = ImageOverlay::frameInfoLines(r);
    // Translator and display zone apply to the whole process. They are reset before the comparison
    // because a failing QCOMPARE returns at once and would leave them set for the tests that
    // follow.
    QCoreApplication::removeTranslator(&translator);
    TimeFormat::setDisplayZone(TimeFormat::Zone::Local);
    QCOMPARE(drawn, lines);
}

int main(int argc, char **argv)
{
    // Painting text needs the font system of a QGuiApplication, so it is created before any test
    // runs and outlives the test object.
    QGuiApplication app(argc, argv);
    tst_ImageOverlay test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ImageOverlay.moc"
