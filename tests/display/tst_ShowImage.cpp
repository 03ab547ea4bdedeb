#include "display/ShowImage.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class tst_ShowImage : public QObject
{
    Q_OBJECT
private slots:
    void initialPictureIsBackground();
    void pictureIsBlittedAtLogicalSize_data();
    void pictureIsBlittedAtLogicalSize();
    void firstPaintReportsWindowPixelRatio();
    void accessorsNotifyOnRealChanges();
};

void tst_ShowImage::initialPictureIsBackground()
{
    ShowImage item;
    const QImage picture = item.picture().toImage();
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(picture.pixelColor(0, 0), QColor(QStringLiteral("#001d41")));
    QCOMPARE(picture.pixelColor(511, 511), QColor(QStringLiteral("#001d41")));
}

void tst_ShowImage::pictureIsBlittedAtLogicalSize_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("ratio 1.5, full device size") << 1.5 << QSize(1536, 1152) << QSize(1024, 768);
    QTest::newRow("ratio 1, smaller picture stays top-left") << 1.0 << QSize(300, 200) << QSize(300, 200);
    QTest::newRow("ratio 2, odd size truncates") << 2.0 << QSize(301, 99) << QSize(150, 49);
}

void tst_ShowImage::pictureIsBlittedAtLogicalSize()
{
    QFETCH(double, ratio);
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    ShowImage item;
    item.setPixelRatio(ratio);
    QPixmap red(picture);
    red.fill(Qt::red);
    item.setPixmap(red);

    QImage target(1100, 800, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    item.paint(&painter);
    painter.end();
    QCOMPARE(target.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(target.pixelColor(drawn.width() - 1, drawn.height() - 1), QColor(Qt::red));
    QCOMPARE(target.pixelColor(drawn.width() + 1, drawn.height() + 1).alpha(), 0);
}

void tst_ShowImage::firstPaintReportsWindowPixelRatio()
{
    QQuickWindow window;
    window.resize(200, 200);
    ShowImage item(window.contentItem());
    item.setSize(QSizeF(200, 200));
    QSignalSpy spy(&item, &ShowImage::pixelRatioChanged);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(item.pixelRatio(), 1.5);
    // Later paints in the same window do not notify again.
    item.setPixmap(QPixmap(10, 10));
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
}

void tst_ShowImage::accessorsNotifyOnRealChanges()
{
    ShowImage item;
    QSignalSpy maxDist(&item, &ShowImage::maxDistChanged);
    item.setMaxDist(150.0000000000001); // fuzzy-equal to the default 150
    QCOMPARE(maxDist.count(), 0);
    item.setMaxDist(150.001);
    QCOMPARE(maxDist.count(), 1);

    QSignalSpy arcs(&item, &ShowImage::arcCountChanged);
    item.setArcCount(3);
    item.setArcCount(4);
    item.setArcCount(4);
    QCOMPARE(arcs.count(), 1);

    QSignalSpy mirror(&item, &ShowImage::isMirrorVecChanged);
    item.setIsMirrorVec(true);
    item.setIsMirrorVec(true);
    QCOMPARE(mirror.count(), 1);
}

int main(int argc, char **argv)
{
    // A window with device pixel ratio 1.5, rendered without a GPU.
    qputenv("QT_SCALE_FACTOR", "1.5");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    tst_ShowImage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ShowImage.moc"
