/*
 * Holds one picture together with display settings that QML can read, write and observe. Pictures
 * come in through setPixmap and go out through paint, while a setter given an unchanged value
 * stays silent, which lets bindings settle instead of echoing. Nothing here is locked: the members
 * rely on Qt Quick holding the GUI thread while it paints.
 */
#pragma once

#include <QMetaObject>
#include <QPixmap>
#include <QQuickPaintedItem>

class FrameDrawTracker;

// The scene item that shows the finished sonar picture. The pipeline renders
// every picture at device resolution; the item only keeps the latest one and
// blits it at its top-left corner, and it reports the window's device pixel
// ratio so that the pipeline can render for it.
class ShowImage : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int packType READ packType WRITE setPackType NOTIFY packTypeChanged FINAL)
    Q_PROPERTY(bool isMirrorHor READ isMirrorHor WRITE setIsMirrorHor NOTIFY isMirrorHorChanged FINAL)
    Q_PROPERTY(double sonarOriginY READ sonarOriginY WRITE setSonarOriginY NOTIFY sonarOriginYChanged FINAL)
    Q_PROPERTY(double sonarOriginX READ sonarOriginX WRITE setSonarOriginX NOTIFY sonarOriginXChanged FINAL)
    Q_PROPERTY(double screenActualRatio READ screenActualRatio WRITE setScreenActualRatio NOTIFY screenActualRatioChanged FINAL)
    Q_PROPERTY(double maxDist READ maxDist WRITE setMaxDist NOTIFY maxDistChanged FINAL)
    Q_PROPERTY(double horAngle READ horAngle WRITE setHorAngle NOTIFY horAngleChanged FINAL)
    Q_PROPERTY(int arcCount READ arcCount WRITE setArcCount NOTIFY arcCountChanged FINAL)
    Q_PROPERTY(int chord READ chord WRITE setChord NOTIFY chordChanged FINAL)
    Q_PROPERTY(bool isMirrorVec READ isMirrorVec WRITE setIsMirrorVec NOTIFY isMirrorVecChanged FINAL)
    Q_PROPERTY(bool isDemodulation READ isDemodulation WRITE setIsDemodulation NOTIFY isDemodulationChanged FINAL)
    Q_PROPERTY(double pixelRatio READ pixelRatio WRITE setPixelRatio NOTIFY pixelRatioChanged FINAL)

public:
    explicit ShowImage(QQuickItem *parent = nullptr);

    // The drawn size follows from the picture and the ratio, not from the item's width and height,
    // so a smaller picture leaves the rest of the item unpainted.
    void paint(QPainter *painter) override;

    int packType() const { return m_packType; }
    bool isMirrorHor() const { return m_isMirrorHor; }
    double sonarOriginY() const { return m_sonarOriginY; }
    double sonarOriginX() const { return m_sonarOriginX; }
    double screenActualRatio() const { return m_screenActualRatio; }
    double maxDist() const { return m_maxDist; }
    double horAngle() const { return m_horAngle; }
    int arcCount() const { return m_arcCount; }
    int chord() const { return m_chord; }
    bool isMirrorVec() const { return m_isMirrorVec; }
    bool isDemodulation() const { return m_isDemodulation; }
    double pixelRatio() const { return m_pixelRatio; }
    // Cheap to call: QPixmap shares its pixels until one of the copies is changed.
    QPixmap picture() const { return m_picture; }
    // Told when a picture arrives, enters the scene graph and reaches the screen.
    void setDrawTracker(FrameDrawTracker *tracker) { m_drawTracker = tracker; }

    void setPackType(int value);
    void setIsMirrorHor(bool value);
    void setSonarOriginY(double value);
    void setSonarOriginX(double value);
    void setScreenActualRatio(double value);
    void setMaxDist(double value);
    void setHorAngle(double value);
    // This setter, setChord and setIsMirrorHor also schedule a repaint; the others only emit their
    // signal.
    void setArcCount(int value);
    void setChord(int value);
    void setIsMirrorVec(bool value);
    void setIsDemodulation(bool value);
    // Must be above zero, since paint divides by it. paint sets the window's own ratio, so a value
    // from elsewhere lasts until the next paint in a window.
    void setPixelRatio(double value);

public slots:
    // Replaces the picture whole; of two pictures arriving before one paint, only the second is
    // drawn.
    void setPixmap(QPixmap sectorImage);

signals:
    void sonarOriginXChanged();
    void sonarOriginYChanged();
    void isMirrorHorChanged();
    void packTypeChanged();
    void screenActualRatioChanged();
    void maxDistChanged();
    void horAngleChanged();
    void arcCountChanged();
    void chordChanged();
    void isMirrorVecChanged();
    void isDemodulationChanged();
    // Can be emitted during paint, which may run on the render thread; a directly connected
    // handler must not assume the GUI thread.
    void pixelRatioChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool windowShowing() const;
    void followWindow(QQuickWindow *window);

    // Not owned, and null means no reporting. A tracker that goes before the item must be unset
    // first.
    FrameDrawTracker *m_drawTracker = nullptr;
    // Kept so that the swap handler can be cut when the item changes windows.
    QMetaObject::Connection m_swapConnection;
    bool m_isDemodulation = false;
    // Stays 1.0 until set or until the first paint inside a window.
    double m_pixelRatio = 1.0;
    int m_packType = 0;
    // Measured in device pixels, not in item units.
    QPixmap m_picture;
    double m_horAngle = 60;
    bool m_isMirrorHor = false;
    bool m_isMirrorVec = false;
    int m_arcCount = 3;
    int m_chord = 3;
    double m_maxDist = 150;
    double m_sonarOriginX = 0;
    double m_sonarOriginY = 0;
    double m_screenActualRatio = 0;
};
