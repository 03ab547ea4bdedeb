#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QVector>

class QQuickItem;
class QTimer;

// Where the visible texts of a window lie, in scene coordinates, read from the
// item tree rather than from pixels: the layout checks of the end-to-end tests
// find overlapping labels and the controls to click with it.
class TextLayoutReport : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString text;
        QString objectName;
        QRectF rect; // the drawn text, clipped by every clipping ancestor
        bool truncated = false; // elided or cut at its line count
    };

    // Every text item under root that is visible, not transparent, holds text
    // and is not clipped away entirely.
    static QVector<Entry> visibleTexts(QQuickItem *root);
    // Index pairs of entries whose rectangles share more than `tolerance`
    // pixels in both directions (touching rows are not overlapping).
    static QVector<QPair<int, int>> overlaps(const QVector<Entry> &entries, double tolerance = 1.0);
    static QByteArray toJson(const QVector<Entry> &entries, QSizeF windowSize);

    // Rewrites `path` about every `intervalMs`, after the next frame, with
    // the report of the window's texts; started only when the environment
    // asks for it (see main).
    TextLayoutReport(QQuickWindow *window, QString path, int intervalMs, QObject *parent = nullptr);
    bool writeNow();

private:
    QPointer<QQuickWindow> m_window;
    QString m_path;
    QTimer *m_timer;
    bool m_pending = false;
};
