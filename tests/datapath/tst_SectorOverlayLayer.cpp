// The cached mask-and-scale layer against the general drawing of the same
// picture, and what it redraws when.
#include "datapath/ColorPalettes.h"
#include "datapath/SectorOverlayLayer.h"
#include "datapath/SonarPictureComposer.h"

#include <QGuiApplication>
#include <QTest>

#include <deque>

using namespace KtForwardSDK;

namespace {

// A smooth frame: nearest-pixel rounding differences stay small.
QImage frameImage(QSize size)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(ColorTable::palette(0));
    // Indices grow from 40 at the top left to 40 + 149 + 59 = 248 at the bottom right of an 842 x
    // 486 frame, so the cast to uchar does not wrap.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.scanLine(y)[x] = uchar(40 + (150 * y) / size.height() + (60 * x) / size.width());
    return image;
}

packageInfo record(float range, float aperture, uint8_t kind = kBeamData)
{
    // The braces zero each field that is not set below.
    packageInfo r {};
    r.packType = kind;
    r.maxDist = range;
    r.horAngleReso = aperture;
    r.numPerRow = 512;
    return r;
}

// Fields not set here keep their DisplaySettings defaults. The redraw test depends on these: scale
// on and both mirrors off, so that each of its steps is a real change.
DisplaySettings settingsFor(double w, double h, double ratio = 1)
{
    DisplaySettings s;
    s.colorTable = 0;
    s.targetWidth = w;
    s.targetHeight = h;
    s.pixelRatio = ratio;
    return s;
}

// Takes the largest of the three colour differences and ignores alpha: (120, 20, 10) against (100,
// 50, 10) gives 30.
int maxChannelDifference(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
        std::abs(qBlue(a) - qBlue(b)) });
}

} // namespace

// The test table stores its cells by metatype, so DisplaySettings needs this before addColumn and
// QFETCH use it. The macro belongs outside the unnamed namespace.
Q_DECLARE_METATYPE(DisplaySettings)

class tst_SectorOverlayLayer : public QObject {
    Q_OBJECT
private slots:
    void matchesTheGeneralDrawing_data();
    void matchesTheGeneralDrawing();
    void otherFramesAreLeftToTheGeneralDrawing();
    void layerIsRedrawnOnlyWhenItChanges();
    void steadyFramesAllocateNoCanvas();
    void paletteChangeShowsOnRedraw();
};

void tst_SectorOverlayLayer::matchesTheGeneralDrawing_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<float>("aperture");
    QTest::addColumn<DisplaySettings>("settings");

    // A 120-degree fan of radius 486 is 2 * 486 * sin 60 = 841.8 pixels wide, which gives the 842.
    const QSize sector(842, 486);
    DisplaySettings s = settingsFor(1024, 768);
    QTest::newRow("120 degrees, apex at the bottom") << sector << 120.0f << s;
    s.scaleOn = false;
    QTest::newRow("scale off") << sector << 120.0f << s;
    // Start from fresh settings, or the scale switched off for the row above would carry over into
    // this one.
    s = settingsFor(1024, 768);
    s.mirrorVertical = true;
    QTest::newRow("apex at the top") << sector << 120.0f << s;
    s = settingsFor(1024, 768);
    s.mirrorHorizontal = true;
    QTest::newRow("mirrored left-right") << sector << 120.0f << s;
    QTest::newRow("narrow fan on a tall item") << QSize(300, 486) << 40.0f << settingsFor(500, 900);
    QTest::newRow("full circle") << QSize(484, 484) << 360.0f << settingsFor(1024, 768);
    QTest::newRow("pixel ratio 1.5") << sector << 120.0f << settingsFor(683, 512, 1.5);
}

void tst_SectorOverlayLayer::matchesTheGeneralDrawing()
{
    QFETCH(QSize, frame);
    QFETCH(float, aperture);
    QFETCH(DisplaySettings, settings);
    const QImage image = frameImage(frame);
    const packageInfo r = record(40, aperture);

    const QImage general
        = SonarPictureComposer::compose(image, r, settings, SonarPictureComposer::Display::Main)
              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    SectorOverlayLayer layer;
    QImage cached;
    QVERIFY(layer.compose(image, r, settings, false, cached));
    // The sizes must agree before the loop below, which reads the same coordinates from both
    // pictures; a failed QCOMPARE leaves the test here.
    QCOMPARE(cached.size(), general.size());
    QCOMPARE(cached.devicePixelRatio(), general.devicePixelRatio());

    // The same picture but for soft edges and nearest-pixel rounding.
    int far = 0;
    // Counts the pixels in which some channel is off by more than 24 levels.
    for (int y = 0; y < cached.height(); ++y)
        for (int x = 0; x < cached.width(); ++x)
            far += maxChannelDifference(cached.pixel(x, y), general.pixel(x, y)) > 24;
    // Up to half a percent may differ: for 1024 x 768 pixels the count must stay below 786432 /
    // 200 = 3932.
    QVERIFY2(far < cached.width() * cached.height() / 200,
        qPrintable(QStringLiteral("%1 pixels differ").arg(far)));
}

void tst_SectorOverlayLayer::otherFramesAreLeftToTheGeneralDrawing()
{
    SectorOverlayLayer layer;
    QImage picture;
    const QImage image = frameImage(QSize(200, 100));
    const DisplaySettings s = settingsFor(800, 600);
    // The four calls vary the record kind, the aperture, the image format and the target size in
    // turn. Each must be refused by returning false.
    QVERIFY(!layer.compose(image, record(40, 120, kChannelData), s, false, picture));
    QVERIFY(!layer.compose(image, record(40, 200), s, false, picture)); // aperture not handled
    QVERIFY(!layer.compose(
        image.convertToFormat(QImage::Format_ARGB32), record(40, 120), s, false, picture));
    QVERIFY(!layer.compose(image, record(40, 120), settingsFor(0, 0), false, picture));
    // A refused call leaves the caller's picture untouched, so it is still null after all four.
    QVERIFY(picture.isNull());
}

void tst_SectorOverlayLayer::layerIsRedrawnOnlyWhenItChanges()
{
    SectorOverlayLayer layer;
    QImage picture;
    const QImage image = frameImage(QSize(842, 486));
    DisplaySettings s = settingsFor(1024, 768);
    packageInfo r = record(40, 120);
    for (int i = 0; i < 5; ++i)
        QVERIFY(layer.compose(image, r, s, false, picture));
    // Five equal frames share the layer drawn for the first one.
    QCOMPARE(layer.layerBuilds(), 1);
    s.colorTable = 3; // the palette is looked up per frame
    QVERIFY(layer.compose(image, r, s, false, picture));
    QCOMPARE(layer.layerBuilds(), 1);

    int builds = 1;
    // Composes twice after each change: the first call must redraw the layer and the second must
    // reuse it, so the count rises by exactly one. The checks return from the lambda only, so
    // later steps still run after a failed one.
    auto changes = [&](auto change) {
        change();
        QVERIFY(layer.compose(image, r, s, false, picture));
        QVERIFY(layer.compose(image, r, s, false, picture));
        QCOMPARE(layer.layerBuilds(), ++builds);
    };
    // The changes add up, since the lambdas alter the same record and settings. Seven steps with
    // one redraw each take the count from 1 to 8.
    changes([&] { r.maxDist = 50; });
    changes([&] { s.mirrorVertical = true; });
    changes([&] { s.mirrorHorizontal = true; });
    changes([&] { s.scaleOn = false; });
    changes([&] { s.targetWidth = 1200; });
    changes([&] { s.pixelRatio = 2; });
    changes([&] { r.horAngleReso = 90; });
}

void tst_SectorOverlayLayer::steadyFramesAllocateNoCanvas()
{
    SectorOverlayLayer layer;
    const QImage image = frameImage(QSize(842, 486));
    const DisplaySettings s = settingsFor(1024, 768);
    // The GUI thread holds the last two pictures at most.
    std::deque<QImage> held;
    for (int i = 0; i < 50; ++i) {
        QImage picture;
        QVERIFY(layer.compose(image, record(40, 120), s, false, picture));
        // QImage shares its pixels on copy, so the queue keeps this canvas in use until the
        // picture is popped.
        held.push_back(picture);
        if (held.size() > 2)
            held.pop_front();
    }
    // Two pictures held and one being drawn need three canvases, however many frames follow.
    QVERIFY2(
        layer.canvasAllocations() <= 3, qPrintable(QString::number(layer.canvasAllocations())));
    // A picture still held is never written again.
    const QImage kept = held.back();
    // copy() duplicates the pixels, while kept still shares the canvas the layer drew on. Without
    // the deep copy both would change together and the comparison would prove nothing.
    const QImage snapshot = kept.copy();
    // Mirrored frames give different pixels, so drawing on the held canvas would show up in kept.
    for (int i = 0; i < 5; ++i) {
        QImage picture;
        QVERIFY(layer.compose(
            frameImage(QSize(842, 486)).mirrored(true, false), record(40, 120), s, false, picture));
    }
    QCOMPARE(kept, snapshot);
}

void tst_SectorOverlayLayer::paletteChangeShowsOnRedraw()
{
    SectorOverlayLayer layer;
    QImage image(842, 486, QImage::Format_Indexed8);
    image.setColorTable(ColorTable::palette(0));
    image.fill(51);
    DisplaySettings s = settingsFor(1024, 768);
    QImage picture;
    QVERIFY(layer.compose(image, record(40, 120), s, false, picture));
    const QPoint inside(560, 470); // inside the fan, clear of lines and labels
    QCOMPARE(picture.pixel(inside), ColorTable::palette(0)[51]);
    s.colorTable = 2; // red: entry 51 is (120, 20, 10)
    // The image still carries the colour table of palette 0, so the new colour can only come from
    // the setting.
    QVERIFY(layer.compose(image, record(40, 120), s, false, picture));
    QCOMPARE(picture.pixel(inside), ColorTable::palette(2)[51]);
}

// Scale labels need fonts, and those need the GUI application that QTEST_MAIN creates.
QTEST_MAIN(tst_SectorOverlayLayer)
#include "tst_SectorOverlayLayer.moc"
