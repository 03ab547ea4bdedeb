/*
 * Checks ShowImage, a Qt Quick item that paints a pixmap, in three ways: painting into a QImage,
 * counting property signals, and showing it in real windows with a FrameDrawTracker attached. The
 * tracker counts a picture as a frame when nextPictureIsFrame() is called just before setPixmap(),
 * and later books it as drawn or skipped. A pixmap set without that call is painted but not
 * counted. The window tests rely on the device pixel ratio of 1.5 that main() sets before the
 * application starts.
 */
#include "display/ShowImage.h"

#include "core/FrameDrawTracker.h"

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
    void sceneShowsThePictureAndCountsIt();
    void picturesTheSceneNeverDrewAreSkipped();
};

void tst_ShowImage::initialPictureIsBackground()
{
    ShowImage item;
    const QImage picture = item.picture().toImage();
    // The item has a picture before the first setPixmap(). Two opposite corners stand for the
    // whole fill.
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(picture.pixelColor(0, 0), QColor(QStringLiteral("#001d41")));
    QCOMPARE(picture.pixelColor(511, 511), QColor(QStringLiteral("#001d41")));
}

void tst_ShowImage::pictureIsBlittedAtLogicalSize_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("drawn");
    // The drawn size is the picture size divided by the ratio: 1536 / 1.5 = 1024 and 1152 / 1.5 =
    // 768.
    QTest::newRow("ratio 1.5, full device size") << 1.5 << QSize(1536, 1152) << QSize(1024, 768);
    QTest::newRow("ratio 1, smaller picture stays top-left") << 1.0 << QSize(300, 200) << QSize(300, 200);
    // 301 / 2 = 150.5 and 99 / 2 = 49.5 both lose their fraction, which gives 150 x 49.
    QTest::newRow("ratio 2, odd size truncates") << 2.0 << QSize(301, 99) << QSize(150, 49);
}

void tst_ShowImage::pictureIsBlittedAtLogicalSize()
{
    QFETCH(double, ratio);
    QFETCH(QSize, picture);
    QFETCH(QSize, drawn);
    ShowImage item;
    // This item is in no window it could take a ratio from, so the test sets it by hand.
    item.setPixelRatio(ratio);
    QPixmap red(picture);
    red.fill(Qt::red);
    item.setPixmap(red);

    // Larger than the biggest drawn size, 1024 x 768, so that untouched pixels remain beyond the
    // picture in every row.
    QImage target(1100, 800, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    item.paint(&painter);
    painter.end();
    QCOMPARE(target.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(target.pixelColor(drawn.width() - 1, drawn.height() - 1), QColor(Qt::red));
    // The probes sit one pixel inside and one beyond the edge, for 150 x 49 at (149, 48) and (151,
    // 50). The edge pixel between them is left unchecked.
    QCOMPARE(target.pixelColor(drawn.width() + 1, drawn.height() + 1).alpha(), 0);
}

void tst_ShowImage::firstPaintReportsWindowPixelRatio()
{
    QQuickWindow window;
    window.resize(200, 200);
    ShowImage item(window.contentItem());
    item.setSize(QSizeF(200, 200));
    // The spy is connected before the window is shown, so the signal of the first paint cannot
    // slip by.
    QSignalSpy spy(&item, &ShowImage::pixelRatioChanged);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(item.pixelRatio(), 1.5);
    // Later paints in the same window do not notify again.
    item.setPixmap(QPixmap(10, 10));
    // Gives the scene time to paint the new pixmap. Without the wait the count would be compared
    // before a second signal had a chance to arrive.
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
    // Three is the default, so of these three calls just the step from 3 to 4 may notify.
    item.setArcCount(3);
    item.setArcCount(4);
    item.setArcCount(4);
    QCOMPARE(arcs.count(), 1);

    QSignalSpy mirror(&item, &ShowImage::isMirrorVecChanged);
    item.setIsMirrorVec(true);
    item.setIsMirrorVec(true);
    QCOMPARE(mirror.count(), 1);
}

void tst_ShowImage::sceneShowsThePictureAndCountsIt()
{
    QQuickWindow window;
    window.resize(200, 200);
    // A known background makes the pixel beyond the picture testable.
    window.setColor(Qt::black);
    ShowImage item(window.contentItem());
    item.setSize(QSizeF(200, 200));
    FrameDrawTracker tracker;
    item.setDrawTracker(&tracker);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // 150 x 120 device pixels are 100 x 80 item pixels at ratio 1.5.
    QPixmap red(150, 120);
    red.fill(Qt::red);
    // Taken before the picture is handed over. The time from here to the check below is therefore
    // an upper bound for the measured latency.
    const int64_t arrived = FrameDrawTracker::steadyNs();
    tracker.nextPictureIsFrame(arrived);
    item.setPixmap(red);
    // A frame counts as drawn when the scene paints it, not when it is set, so the test has to
    // poll.
    QTRY_COMPARE(tracker.drawn(), uint64_t(1));
    QCOMPARE(tracker.skipped(), uint64_t(0));
    const FrameDrawTracker::Latency latency = tracker.takeLatency();
    QCOMPARE(latency.count, std::size_t(1));
    QVERIFY(latency.medianMs >= 0);
    QVERIFY(latency.medianMs <= double(FrameDrawTracker::steadyNs() - arrived) / 1e6);

    const QImage shown = window.grabWindow();
    // The grabbed image is in device pixels. The factor converts item positions, for example 95 to
    // 142 at ratio 1.5.
    const double r = shown.width() / 200.0;
    QCOMPARE(shown.pixelColor(int(5 * r), int(5 * r)), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(int(95 * r), int(75 * r)), QColor(Qt::red));
    // The picture ends at (100, 80) in item units, so this point lies just outside it and the two
    // above lie inside.
    QCOMPARE(shown.pixelColor(int(105 * r), int(85 * r)), QColor(Qt::black));

    // The next picture replaces the texture: blue where red was.
    QPixmap blue(150, 120);
    blue.fill(Qt::blue);
    tracker.nextPictureIsFrame(FrameDrawTracker::steadyNs());
    item.setPixmap(blue);
    QTRY_COMPARE(tracker.drawn(), uint64_t(2));
    QCOMPARE(window.grabWindow().pixelColor(int(50 * r), int(40 * r)), QColor(Qt::blue));
    // A redraw that is no frame is drawn without counting.
    item.setPixmap(red);
    // Leaves time for the redraw, so that a wrongly counted frame would show in the two checks
    // below.
    QTest::qWait(100);
    QCOMPARE(tracker.formed(), uint64_t(2));
    QCOMPARE(tracker.drawn(), uint64_t(2));
}

void tst_ShowImage::picturesTheSceneNeverDrewAreSkipped()
{
    QQuickWindow window;
    window.resize(200, 200);
    ShowImage item(window.contentItem());
    item.setSize(QSizeF(200, 200));
    FrameDrawTracker tracker;
    item.setDrawTracker(&tracker);
    QPixmap picture(30, 30);
    picture.fill(Qt::green);

    // Hidden window: skipped at once.
    tracker.nextPictureIsFrame(FrameDrawTracker::steadyNs());
    item.setPixmap(picture);
    // No polling here: a frame set while the window is hidden is booked as skipped inside
    // setPixmap().
    QCOMPARE(tracker.skipped(), uint64_t(1));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Two frames before the scene could draw: the first never reaches the screen.
    for (int i = 0; i < 2; ++i) {
        // The loop does not return to the event loop, so the second picture replaces the first
        // before any painting can happen.
        tracker.nextPictureIsFrame(FrameDrawTracker::steadyNs());
        item.setPixmap(picture);
    }
    QTRY_COMPARE(tracker.drawn(), uint64_t(1));
    QCOMPARE(tracker.skipped(), uint64_t(2));
    // Every frame ends up on one side: 3 formed = 1 drawn + 2 skipped, the hidden one and the
    // replaced one.
    QCOMPARE(tracker.formed(), uint64_t(3));
}

// A main() of its own, because both variables must be in the environment before QGuiApplication is
// constructed.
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
