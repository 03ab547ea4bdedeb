/*
 * Loads a QML scene into a view of its own, copies the size and pixel ratio of its picture item to
 * the hub, and shows the view on the second screen if there is one. The constructor does all of
 * this; afterwards the object only reacts to signals. It ends through close(), which the
 * destructor also calls, or reports a stop when the screen is destroyed.
 */
#include "ProjectionScreen.h"

#include "ShowImage.h"
#include "core/InformationCenter.h"

#include <QDebug>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>

ProjectionScreen::ProjectionScreen(InformationCenter &informationCenter, QObject *parent)
    : QObject(parent)
    , m_hub(&informationCenter)
    , m_view(std::make_unique<QQuickView>())
{
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Set before setSource, because the scene's bindings look the name up while it loads.
    m_view->rootContext()->setContextProperty(
        QStringLiteral("c_cppInformationCenter"), m_hub.data());
    m_view->setSource(QUrl(QStringLiteral("qrc:/qmlsource/SecondMain.qml")));
    // The root is null when the scene could not be loaded; m_imageItem then stays null and no size
    // is published.
    if (QQuickItem *root = m_view->rootObject())
        m_imageItem = root->findChild<ShowImage *>(QStringLiteral("c_cppShowImage"));

    m_hub->setScreenProjectionPixelRatio(
        m_view->screen() ? m_view->screen()->devicePixelRatio() : 1.0);
    if (m_imageItem) {
        ShowImage *item = m_imageItem;
        // Pushed once by hand, since the signals connected below tell only of later changes.
        m_hub->setScreenProjectionWidth(item->width());
        m_hub->setScreenProjectionHeight(item->height());
        connect(item, &QQuickItem::widthChanged, this,
            [this, item] { m_hub->setScreenProjectionWidth(item->width()); });
        connect(item, &QQuickItem::heightChanged, this,
            [this, item] { m_hub->setScreenProjectionHeight(item->height()); });
        connect(item, &ShowImage::pixelRatioChanged, this,
            [this, item] { m_hub->setScreenProjectionPixelRatio(item->pixelRatio()); });
    }

    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        // Queued: a handler that ends the projection must not delete an
        // object still inside its constructor.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_closed || !m_hub)
                    return;
                emit m_hub->sigTipsDialog(tr("提示"), tr("投屏失败，请检查是否有外接显示屏"));
                emit m_hub->sigNoScreen();
            },
            Qt::QueuedConnection);
        return;
    }
    // Entry 0 is the primary screen, so entry 1 is the first additional one.
    m_screen = screens.at(1);
    m_view->setScreen(m_screen);
    m_view->setGeometry(m_screen->availableGeometry());
    m_view->show();
    connect(m_screen, &QObject::destroyed, this, &ProjectionScreen::screenGone);
    // With one screen the constructor has already returned, so this flag is raised only for a view
    // that was shown.
    m_hub->setIsScreenProjection(true);
}

ProjectionScreen::~ProjectionScreen()
{
    close();
}

void ProjectionScreen::close()
{
    // Set before the view closes, so whatever the closing sets off already finds the projection
    // ended. A second call, from the destructor, repeats the same end state.
    m_closed = true;
    if (m_view)
        m_view->close();
    if (m_hub)
        m_hub->setIsScreenProjection(false);
}

bool ProjectionScreen::isProjecting() const
{
    return m_view && m_view->isVisible();
}

void ProjectionScreen::screenGone()
{
    qDebug() << "投影的屏幕断开连接";
    // The projection ends as if switched off; the switch follows the hub.
    if (m_closed || !m_hub)
        return;
    // The flag falls at once, while the stop signal waits for the event loop, outside the screen's
    // own destruction.
    m_hub->setIsScreenProjection(false);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_closed && m_hub)
                emit m_hub->sigStopScreenProjection();
        },
        Qt::QueuedConnection);
}
