/*
 * Keeps the latest picture and draws it shrunk by the device pixel ratio, so that one picture
 * pixel meets one device pixel. setPixmap stores a picture and schedules a repaint, and paint
 * draws it. An optional tracker hears of the arrival, the painting and the window's next swap, in
 * that order for a picture that gets shown. The property setters signal only real changes.
 */
#include "ShowImage.h"

#include "core/FrameDrawTracker.h"

#include <QPainter>
#include <QQuickWindow>

namespace {
// Stores a new value and tells whether it changed; doubles compare fuzzily.
template<typename T>
bool assign(T &field, T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        // The comparison is relative, about one part in 10^12, so 150 and 150.00000000001 count as
        // equal. Near zero it is strict: going from 0 to 1e-20 is a change.
        if (qFuzzyCompare(field, value))
            return false;
    } else if (field == value) {
        return false;
    }
    field = value;
    return true;
}
} // namespace

ShowImage::ShowImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_picture(512, 512)
{
    // This plain square is what paint draws until the first setPixmap.
    m_picture.fill(QColor(QStringLiteral("#001d41")));
    // A parent given here joined its window before this class's itemChange existed.
    if (window())
        followWindow(window());
}

void ShowImage::paint(QPainter *painter)
{
    // The scene graph paints while the GUI thread waits for its synchronisation.
    if (m_drawTracker)
        m_drawTracker->picturePainted();
    // Taken before the drawing, because the rectangle below divides by it; after a move to another
    // screen the new ratio applies in this same paint.
    if (const QQuickWindow *w = window())
        setPixelRatio(w->effectiveDevicePixelRatio());
    // At a ratio of 1.5 a picture 1200 pixels wide is drawn 800 units wide.
    painter->drawPixmap(QRect(0, 0, int(m_picture.width() / m_pixelRatio),
                              int(m_picture.height() / m_pixelRatio)),
                        m_picture);
}

void ShowImage::setPixmap(QPixmap sectorImage)
{
    m_picture = std::move(sectorImage);
    // The tracker also learns whether the window can show the picture, since a hidden or minimized
    // window may not paint it at all.
    if (m_drawTracker)
        m_drawTracker->pictureArrived(windowShowing());
    update();
}

bool ShowImage::windowShowing() const
{
    const QQuickWindow *w = window();
    return w && isVisible() && w->isExposed() && w->visibility() != QWindow::Minimized
        && w->visibility() != QWindow::Hidden;
}

void ShowImage::followWindow(QQuickWindow *w)
{
    // The former window is let go first, or its swaps would still be reported for this item.
    // Before the first connect this does nothing.
    disconnect(m_swapConnection);
    if (!w)
        return;
    // From the render thread the swap arrives queued, after the paint it follows.
    m_swapConnection = connect(w, &QQuickWindow::frameSwapped, this, [this] {
        if (m_drawTracker)
            m_drawTracker->frameSwapped();
    });
}

void ShowImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    // value.window is the window being entered, or null on leaving one; followWindow then only
    // disconnects.
    if (change == ItemSceneChange)
        followWindow(value.window);
    QQuickPaintedItem::itemChange(change, value);
}

void ShowImage::setPackType(int value)
{
    if (assign(m_packType, value))
        emit packTypeChanged();
}

void ShowImage::setIsMirrorHor(bool value)
{
    if (!assign(m_isMirrorHor, value))
        return;
    // The mirrored picture itself comes from the pipeline's redraw.
    m_picture = QPixmap(m_picture);
    update();
    emit isMirrorHorChanged();
}

void ShowImage::setSonarOriginY(double value)
{
    if (assign(m_sonarOriginY, value))
        emit sonarOriginYChanged();
}

void ShowImage::setSonarOriginX(double value)
{
    if (assign(m_sonarOriginX, value))
        emit sonarOriginXChanged();
}

void ShowImage::setScreenActualRatio(double value)
{
    if (assign(m_screenActualRatio, value))
        emit screenActualRatioChanged();
}

void ShowImage::setMaxDist(double value)
{
    if (assign(m_maxDist, value))
        emit maxDistChanged();
}

void ShowImage::setHorAngle(double value)
{
    if (assign(m_horAngle, value))
        emit horAngleChanged();
}

void ShowImage::setArcCount(int value)
{
    if (!assign(m_arcCount, value))
        return;
    update();
    emit arcCountChanged();
}

void ShowImage::setChord(int value)
{
    if (!assign(m_chord, value))
        return;
    update();
    emit chordChanged();
}

void ShowImage::setIsMirrorVec(bool value)
{
    if (assign(m_isMirrorVec, value))
        emit isMirrorVecChanged();
}

void ShowImage::setIsDemodulation(bool value)
{
    if (assign(m_isDemodulation, value))
        emit isDemodulationChanged();
}

void ShowImage::setPixelRatio(double value)
{
    if (assign(m_pixelRatio, value))
        emit pixelRatioChanged();
}
