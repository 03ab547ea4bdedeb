/*
 * Walks a Qt Quick item tree, lists the texts that can be seen with their rectangles, and writes
 * them to a JSON file at intervals. visibleTexts gathers the entries that both overlaps and toJson
 * work on; the overlaps are not part of the file. Two signals drive the writing: the timer marks a
 * report as due and asks for a frame, and the swap of a frame writes it.
 */
#include "TextLayoutReport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

namespace {

// Matched by class name because Qt keeps these classes private; inherits() also accepts types
// derived from them in QML.
bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput")
        || item->inherits("QQuickTextEdit");
}

// clip and opacity are passed by value, so each branch narrows its own copy and siblings are not
// affected.
void collect(QQuickItem *item, QRectF clip, double opacity, QVector<TextLayoutReport::Entry> &out)
{
    if (!item->isVisible())
        return;
    // Opacity multiplies down the tree: 0.1 inside 0.05 gives 0.005, which drops the item with all
    // its children.
    opacity *= item->opacity();
    if (opacity < 0.01)
        return;
    if (item->clip())
        clip = clip.intersected(item->mapRectToScene(item->clipRect()));
    if (clip.isEmpty())
        return;
    if (isTextItem(item)) {
        const QString text = item->property("text").toString();
        // An input shows its placeholder only while empty; neither counts as a label then.
        const QRectF drawn = item->mapRectToScene(item->boundingRect()).intersected(clip);
        // Blank texts and those clipped away entirely are left out. Inputs have no "truncated"
        // property, and the invalid value reads as false.
        if (!text.trimmed().isEmpty() && drawn.width() > 0 && drawn.height() > 0)
            out.append({ text, item->objectName(), drawn, item->property("truncated").toBool() });
    }
    for (QQuickItem *child : item->childItems())
        collect(child, clip, opacity, out);
}

} // namespace

QVector<TextLayoutReport::Entry> TextLayoutReport::visibleTexts(QQuickItem *root)
{
    QVector<Entry> entries;
    if (!root)
        return entries;
    // Without a window there is no edge to clip at, so a rectangle reaching 1e7 each way stands in
    // for it.
    QRectF everything(-1e7, -1e7, 2e7, 2e7);
    if (root->window())
        everything = QRectF(QPointF(0, 0), root->window()->size());
    collect(root, everything, 1.0, entries);
    return entries;
}

QVector<QPair<int, int>> TextLayoutReport::overlaps(const QVector<Entry> &entries, double tolerance)
{
    QVector<QPair<int, int>> pairs;
    for (int i = 0; i < entries.size(); ++i) {
        // Starting after i gives each pair once, smaller index first, and keeps an entry from
        // meeting itself.
        for (int j = i + 1; j < entries.size(); ++j) {
            const QRectF common = entries[i].rect.intersected(entries[j].rect);
            // Both directions must exceed the tolerance: at 1, labels sharing a strip 50 wide and
            // 0.5 high are not a pair.
            if (common.width() > tolerance && common.height() > tolerance)
                pairs.append({ i, j });
        }
    }
    return pairs;
}

QByteArray TextLayoutReport::toJson(const QVector<Entry> &entries, QSizeF windowSize)
{
    QJsonArray texts;
    for (const Entry &e : entries) {
        texts.append(QJsonObject { { QStringLiteral("text"), e.text },
            { QStringLiteral("objectName"), e.objectName }, { QStringLiteral("x"), e.rect.x() },
            { QStringLiteral("y"), e.rect.y() }, { QStringLiteral("width"), e.rect.width() },
            { QStringLiteral("height"), e.rect.height() },
            { QStringLiteral("truncated"), e.truncated } });
    }
    const QJsonObject report { { QStringLiteral("width"), windowSize.width() },
        { QStringLiteral("height"), windowSize.height() }, { QStringLiteral("texts"), texts } };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

TextLayoutReport::TextLayoutReport(
    QQuickWindow *window, QString path, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_path(std::move(path))
    , m_timer(new QTimer(this))
{
    // Written once a frame has been drawn: item positions are settled then
    // (layouts run just before a frame), so a report never shows a column
    // half laid out.
    connect(m_timer, &QTimer::timeout, this, [this] {
        // An idle scene draws nothing by itself, so update() requests the frame that the report
        // waits for.
        m_pending = true;
        if (m_window)
            m_window->update();
    });
    if (m_window) {
        connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
            // Other frames pass without a report, and ticks that come before a frame merge into
            // one. A failed write waits for the next tick.
            if (m_pending) {
                m_pending = false;
                writeNow();
            }
        }, Qt::QueuedConnection);
    }
    m_timer->start(intervalMs);
}

bool TextLayoutReport::writeNow()
{
    if (!m_window)
        return false;
    const QByteArray json = toJson(visibleTexts(m_window->contentItem()), m_window->size());
    // A reader never sees half a report: the file is replaced whole.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(json);
    // commit() also fails after a failed write, so that result needs no check of its own; the
    // earlier report then stays in place.
    return file.commit();
}
