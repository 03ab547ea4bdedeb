/*
 * Checks how a projection behaves with and without a second display, by building a
 * ProjectionScreen on an InformationCenter and reading the result back from both. The hub is the
 * shared state: its signals carry the failure report, and its flag and size fields mirror the
 * projection window. Without a second screen the report arrives through the event loop, so the
 * cases wait for it; with one, the projection is active as soon as its constructor returns.
 */
#include "app/SceneTypes.h"
#include "core/InformationCenter.h"
#include "display/ProjectionScreen.h"
#include "display/ShowImage.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Runs twice: on one virtual screen, and on two (the offscreen platform's
// configuration file); each case skips on the other.
class tst_ProjectionScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneScreenShowsTheTip();
    void stopFromTheTipHandlerIsSafe();
    void projectsOnTheSecondScreen();
};

void tst_ProjectionScreen::initTestCase()
{
    registerSceneTypes();
}

void tst_ProjectionScreen::oneScreenShowsTheTip()
{
    if (QGuiApplication::screens().size() > 1)
        QSKIP("runs on one screen");
    InformationCenter hub;
    QSignalSpy tips(&hub, &InformationCenter::sigTipsDialog);
    QSignalSpy noScreen(&hub, &InformationCenter::sigNoScreen);
    auto projection = std::make_unique<ProjectionScreen>(hub);
    // Queued, so that a handler can end the projection safely.
    QCOMPARE(tips.count(), 0);
    QTRY_COMPARE(noScreen.count(), 1);
    // Checked without a wait, so the tip has to be out by the time sigNoScreen is seen.
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.first().at(0).toString(), QStringLiteral("提示"));
    QCOMPARE(tips.first().at(1).toString(), QStringLiteral("投屏失败，请检查是否有外接显示屏"));
    QVERIFY(!hub.isScreenProjection());
    QVERIFY(!projection->isProjecting());
    QVERIFY(projection->imageItem());
}

void tst_ProjectionScreen::stopFromTheTipHandlerIsSafe()
{
    if (QGuiApplication::screens().size() > 1)
        QSKIP("runs on one screen");
    // The owner's stop handler runs from the projection's own queued report,
    // as the scene's switch does on sigNoScreen.
    InformationCenter hub;
    QPointer<ProjectionScreen> projection = new ProjectionScreen(hub);
    QObject::connect(&hub, &InformationCenter::sigNoScreen, &hub,
        [&hub] { emit hub.sigStopScreenProjection(); });
    QObject::connect(&hub, &InformationCenter::sigStopScreenProjection, &hub, [&projection] {
        if (projection) {
            projection->close();
            // This runs inside a call made by the projection itself, so an immediate delete would
            // destroy an object still in use further up the stack.
            projection->deleteLater();
        }
    });
    // The QPointer turns null only once the event loop, which this macro keeps running, carries
    // out the deferred delete.
    QTRY_VERIFY(projection.isNull());
    QVERIFY(!hub.isScreenProjection());
}

void tst_ProjectionScreen::projectsOnTheSecondScreen()
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("needs two screens");
    InformationCenter hub;
    QSignalSpy noScreen(&hub, &InformationCenter::sigNoScreen);
    {
        ProjectionScreen projection(hub);
        QVERIFY(hub.isScreenProjection());
        QVERIFY(projection.isProjecting());
        ShowImage *item = projection.imageItem();
        QVERIFY(item);
        QCOMPARE(item->window()->screen(), screens.at(1));
        const QRect available = screens.at(1)->availableGeometry();
        QTRY_COMPARE(item->window()->size(), available.size());
        // Only the top-left corner is tested here; the size was matched above.
        QVERIFY(available.contains(item->window()->position()));
        QTRY_COMPARE(
            hub.screenProjectionWidth(), double(screens.at(1)->availableGeometry().width()));
        QCOMPARE(hub.screenProjectionHeight(), double(screens.at(1)->availableGeometry().height()));

        // A resize is published at once.
        item->window()->resize(300, 200);
        QTRY_COMPARE(hub.screenProjectionWidth(), 300.0);
        QCOMPARE(hub.screenProjectionHeight(), 200.0);

        // The picture reaches the item.
        QPixmap picture(300, 200);
        picture.fill(Qt::red);
        item->setPixmap(picture);
        // With a 300 by 200 window, (150, 100) is its centre. Each retry grabs the window afresh,
        // so a late repaint is tolerated.
        QTRY_COMPARE(item->window()->grabWindow().pixelColor(150, 100), QColor(Qt::red));
    }
    // The block above has ended, so the projection's destruction must have cleared the hub's flag.
    QVERIFY(!hub.isScreenProjection());
    QCOMPARE(noScreen.count(), 0);
}

QTEST_MAIN(tst_ProjectionScreen)
#include "tst_ProjectionScreen.moc"
