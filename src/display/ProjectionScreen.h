#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class InformationCenter;
class QQuickView;
class QScreen;
class ShowImage;

// Shows the sonar picture on the second screen, in a window of its own
// covering that screen's available area. Publishes the window's picture
// size and pixel ratio on the state hub so the pipeline renders a picture
// for it; with one screen it shows a tip instead. Its owner deletes it with
// deleteLater: the failure and the stop it reports arrive queued, so no
// handler deletes it while it is still running.
class ProjectionScreen : public QObject {
    Q_OBJECT
public:
    explicit ProjectionScreen(InformationCenter &informationCenter, QObject *parent = nullptr);
    ~ProjectionScreen() override;

    // Closes the view; the hub's isScreenProjection turns false.
    void close();

    // The picture item of the projection scene: the pipeline's projection
    // pictures go to its setPixmap.
    ShowImage *imageItem() const { return m_imageItem; }
    bool isProjecting() const;

private:
    void screenGone();

    // Scene-owned; may go first at shutdown.
    QPointer<InformationCenter> m_hub;
    std::unique_ptr<QQuickView> m_view;
    QPointer<ShowImage> m_imageItem;
    QPointer<QScreen> m_screen;
    // Once closed, reports still queued are dropped: the owner has moved on.
    bool m_closed = false;
};
