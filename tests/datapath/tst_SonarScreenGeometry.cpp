/*
 * Checks where the sonar's origin falls on an item and how many pixels one metre of range takes. A
 * table of fan and circle images goes through SonarScreenGeometry::compute for wide and tall
 * items, and the results are compared with values worked out from the margins. Separate tests
 * cover an empty image, which gives no geometry, and a zero range, which gives a ratio of 0.
 */
#include "datapath/SonarScreenGeometry.h"

#include <QTest>

class tst_SonarScreenGeometry : public QObject
{
    Q_OBJECT
private slots:
    void geometry_data();
    void geometry();
    void emptyImageHasNoGeometry();
    void zeroRangeMeasuresNothing();
};

void tst_SonarScreenGeometry::geometry_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("aperture");
    QTest::addColumn<bool>("mirrorVertical");
    QTest::addColumn<double>("originY");
    QTest::addColumn<double>("ratio");

    // A 120-degree fan image (842 x 486) and a full circle (968 x 968); range 10 m, margin 0.08.
    const QSize sector(842, 486);
    const QSize circle(968, 968);
    // 64 is two margins of 0.08 * 400, so the fan is 336 wide and 336 / 842 * 486 = 193.9 high.
    const double tallFan = (400 - 64) / 842.0 * 486; // fitted to the width less the margins
    // The height limits the fit: 500 less two margins of 40 leaves 420, so the apex is at 460 and
    // the ratio is 420 / 10 = 42.
    QTest::newRow("sector, wide, apex bottom") << sector << 1000.0 << 500.0 << 120.0 << false
                                               << 460.0 << 42.0;
    QTest::newRow("sector, wide, apex top") << sector << 1000.0 << 500.0 << 120.0 << true << 40.0
                                            << 42.0;
    // The fan is centred in the height: its top is at (600 - 193.9) / 2 = 203 and its apex at 397.
    QTest::newRow("sector, tall, apex bottom") << sector << 400.0 << 600.0 << 120.0 << false
                                               << (600 - tallFan) / 2 + tallFan << tallFan / 10;
    QTest::newRow("sector, tall, apex top") << sector << 400.0 << 600.0 << 120.0 << true
                                            << (600 - tallFan) / 2 << tallFan / 10;
    // The diameter is 420, so the radius of 210 over 10 m gives 21. The origin is the centre,
    // which mirroring does not move.
    QTest::newRow("circle, wide") << circle << 1000.0 << 500.0 << 360.0 << false << 250.0 << 21.0;
    QTest::newRow("circle, wide, mirrored") << circle << 1000.0 << 500.0 << 360.0 << true << 250.0
                                            << 21.0;
    QTest::newRow("circle, tall") << circle << 400.0 << 600.0 << 360.0 << false << 300.0 << 16.8;
}

void tst_SonarScreenGeometry::geometry()
{
    QFETCH(QSize, image);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, aperture);
    QFETCH(bool, mirrorVertical);
    QFETCH(double, originY);
    QFETCH(double, ratio);
    const auto g = SonarScreenGeometry::compute(image, width, height, 0.08, aperture, 10,
                                                mirrorVertical);
    // Must come before g is dereferenced below.
    QVERIFY(g);
    QCOMPARE(g->originX, width / 2);
    QCOMPARE(g->originY, originY);
    // QCOMPARE allows a tiny relative difference between doubles, so rounding in the last digits
    // does no harm.
    QCOMPARE(g->actualRatio, ratio);
}

void tst_SonarScreenGeometry::emptyImageHasNoGeometry()
{
    QVERIFY(!SonarScreenGeometry::compute(QSize(), 400, 300, 0.08, 120, 10, false));
}

void tst_SonarScreenGeometry::zeroRangeMeasuresNothing()
{
    const auto g = SonarScreenGeometry::compute(QSize(842, 486), 1000, 500, 0.08, 120, 0, false);
    QVERIFY(g);
    // A geometry is still returned, with a ratio of 0 instead of a division by the range.
    QCOMPARE(g->actualRatio, 0.0);
}

QTEST_APPLESS_MAIN(tst_SonarScreenGeometry)
#include "tst_SonarScreenGeometry.moc"
