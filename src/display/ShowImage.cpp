#include "ShowImage.h"

#include "core/FrameDrawTracker.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <memory>

namespace {
// Stores a new value and tells whether it changed; doubles compare fuzzily.
template<typename T>
bool assign(T &field, T value)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (qFuzzyCompare(field, value))
            return false;
    } else if (field == value) {
        return false;
    }
    field = value;
    return true;
}
// The image node and the texture of the picture it shows; the texture goes
// with the node or when the next picture replaces it.
class PictureNode : public QSGNode {
public:
    explicit PictureNode(QSGImageNode *image)
        : m_image(image)
    {
        m_image->setOwnsTexture(false);
        // Device pixels onto device pixels: nothing to filter.
        m_image->setFiltering(QSGTexture::Nearest);
        appendChildNode(m_image);
    }
    void setTexture(QSGTexture *texture)
    {
        m_image->setTexture(texture);
        m_texture.reset(texture);
    }
    QSGImageNode *image() const { return m_image; }

private:
    QSGImageNode *m_image; // a child, deleted with this node
    std::unique_ptr<QSGTexture> m_texture;
};

} // namespace

ShowImage::ShowImage(QQuickItem *parent)
    : QQuickItem(parent)
    , m_picture(512, 512)
{
    setFlag(ItemHasContents);
    m_picture.fill(QColor(QStringLiteral("#001d41")));
    // A parent given here joined its window before this class's itemChange existed.
    if (window())
        followWindow(window());
}

QRect ShowImage::logicalRect() const
{
    return QRect(
        0, 0, int(m_picture.width() / m_pixelRatio), int(m_picture.height() / m_pixelRatio));
}

void ShowImage::paint(QPainter *painter) const
{
    painter->drawPixmap(logicalRect(), m_picture);
}

// Runs while the GUI thread waits for the scene graph to take the item's state.
QSGNode *ShowImage::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<PictureNode *>(oldNode);
    QQuickWindow *w = window();
    if (m_picture.isNull() || !w) {
        delete node;
        m_pictureChanged = true;
        return nullptr;
    }
    if (!node) {
        node = new PictureNode(w->createImageNode());
        m_pictureChanged = true;
    }
    // The window's ratio is known here first; the property follows in the GUI thread.
    const double ratio = w->effectiveDevicePixelRatio();
    if (!qFuzzyCompare(ratio, m_pixelRatio))
        QMetaObject::invokeMethod(
            this, [this, ratio] { setPixelRatio(ratio); }, Qt::QueuedConnection);
    if (m_pictureChanged) {
        // Shares the pixels: the software renderer draws from the pipeline's
        // own image; OpenGL uploads it once.
        node->setTexture(w->createTextureFromImage(m_picture.toImage()));
        m_pictureChanged = false;
        if (m_drawTracker)
            m_drawTracker->picturePainted();
    }
    node->image()->setSourceRect(QRectF(QPointF(0, 0), QSizeF(m_picture.size())));
    node->image()->setRect(
        QRectF(0, 0, int(m_picture.width() / ratio), int(m_picture.height() / ratio)));
    return node;
}

void ShowImage::setPixmap(QPixmap sectorImage)
{
    m_picture = std::move(sectorImage);
    m_pictureChanged = true;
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
    disconnect(m_swapConnection);
    if (!w)
        return;
    // From the render thread the swap arrives queued, after the sync it follows.
    m_swapConnection = connect(w, &QQuickWindow::frameSwapped, this, [this] {
        if (m_drawTracker)
            m_drawTracker->frameSwapped();
    });
}

void ShowImage::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        followWindow(value.window);
    else if (change == ItemDevicePixelRatioHasChanged)
        update();
    QQuickItem::itemChange(change, value);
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
    m_pictureChanged = true;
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
    if (!assign(m_pixelRatio, value))
        return;
    update();
    emit pixelRatioChanged();
}
