/*
 * Loads a small QML scene and checks what TextLayoutReport makes of it: which texts it lists,
 * where they are, which of them overlap and what it writes to a JSON file. init() builds the scene
 * anew for each test and cleanup() destroys it, so no test sees the changes of another.
 * visibleTexts() yields the list of entries, and overlaps() returns pairs of indices into such a
 * list. The file is written either on a call of writeNow() or by the report itself after a delay.
 */
#include "display/TextLayoutReport.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A scene of labels in known places: plain, nested, hidden, transparent,
// clipped away, half clipped, an input, an empty text and an elided one.
static const char *kScene = R"(
import QtQuick
Window {
    width: 400; height: 300; visible: true
    Text { objectName: "plain"; x: 10; y: 20; text: "plain"; font.pixelSize: 20 }
    Item {
        x: 100; y: 100
        Text { objectName: "nested"; x: 5; y: 6; text: "nested"; font.pixelSize: 20 }
    }
    Item { visible: false; Text { objectName: "hiddenParent"; text: "hidden" } }
    Text { objectName: "transparent"; opacity: 0; y: 200; text: "transparent" }
    Item {
        x: 300; y: 0; width: 20; height: 20; clip: true
        Text { objectName: "clippedAway"; y: 50; text: "away" }
        Text { objectName: "halfClipped"; x: 10; text: "a long clipped label"; font.pixelSize: 20 }
    }
    TextInput { objectName: "input"; x: 10; y: 250; text: "5008"; font.pixelSize: 20 }
    Text { objectName: "empty"; x: 10; y: 150; text: "  " }
    Text { objectName: "overlapsPlain"; x: 30; y: 25; text: "over"; font.pixelSize: 20 }
    Text {
        objectName: "elided"; x: 100; y: 270; width: 60; elide: Text.ElideRight
        text: "Collision Avoidance Display:"; font.pixelSize: 20
    }
}
)";

class tst_TextLayoutReport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reportsVisibleTextsInSceneCoordinates();
    void leavesOutHiddenTransparentEmptyAndClipped();
    void findsOverlapsOnly_data();
    void findsOverlapsOnly();
    void writesJsonFileWhole();
    void writesAfterAFrameOnItsOwn();

private:
    QVector<TextLayoutReport::Entry> entries() const;
    // The result points into the given list, so the caller has to keep that list alive. The tests
    // hold it in a local variable for this reason.
    const TextLayoutReport::Entry *find(
        const QVector<TextLayoutReport::Entry> &all, const QString &name) const;
    // Declared before the window so that it is destroyed after it: the objects of a QML scene must
    // not outlive their engine.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void tst_TextLayoutReport::init()
{
    m_engine = std::make_unique<QQmlEngine>();
    QQmlComponent component(m_engine.get());
    component.setData(kScene, QUrl());
    // The caller owns what create() returns. A scene that fails to load, or whose root is no
    // window, leaves the pointer null, and the next line stops the test with the QML errors.
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    QVERIFY2(m_window, qPrintable(component.errorString()));
}

void tst_TextLayoutReport::cleanup()
{
    // The window goes first because its items still need the engine.
    m_window.reset();
    m_engine.reset();
}

QVector<TextLayoutReport::Entry> tst_TextLayoutReport::entries() const
{
    // The walk starts at the window's content item, so the reported positions are window
    // coordinates.
    return TextLayoutReport::visibleTexts(m_window->contentItem());
}

const TextLayoutReport::Entry *tst_TextLayoutReport::find(
    const QVector<TextLayoutReport::Entry> &all, const QString &name) const
{
    for (const auto &e : all)
        if (e.objectName == name)
            return &e;
    // Null means not listed, which is what the test for left-out texts looks for.
    return nullptr;
}

void tst_TextLayoutReport::reportsVisibleTextsInSceneCoordinates()
{
    const auto all = entries();
    const auto *plain = find(all, QStringLiteral("plain"));
    QVERIFY(plain);
    QCOMPARE(plain->text, QStringLiteral("plain"));
    QCOMPARE(plain->rect.topLeft(), QPointF(10, 20));
    // The width depends on the installed font, so a lower bound has to do.
    QVERIFY(plain->rect.width() > 20);
    QVERIFY(plain->rect.height() >= 20);

    const auto *nested = find(all, QStringLiteral("nested"));
    QVERIFY(nested);
    // The parent's position is added to the label's own: 100 + 5 and 100 + 6.
    QCOMPARE(nested->rect.topLeft(), QPointF(105, 106));

    // A label cut with "…" says so; one shown whole does not.
    const auto *elided = find(all, QStringLiteral("elided"));
    QVERIFY(elided);
    QVERIFY(elided->truncated);
    QVERIFY(!plain->truncated);

    const auto *input = find(all, QStringLiteral("input"));
    QVERIFY(input);
    QCOMPARE(input->text, QStringLiteral("5008"));
    QCOMPARE(input->rect.topLeft(), QPointF(10, 250));

    // The part inside the clipping parent only.
    const auto *half = find(all, QStringLiteral("halfClipped"));
    QVERIFY(half);
    // The parent shows x 300..320 and y 0..20. The label starts at x = 310 and runs past both
    // limits, so 10 x 20 pixels of it remain.
    QCOMPARE(half->rect, QRectF(310, 0, 10, 20));
}

void tst_TextLayoutReport::leavesOutHiddenTransparentEmptyAndClipped()
{
    const auto all = entries();
    for (const char *name : { "hiddenParent", "transparent", "clippedAway", "empty" })
        QVERIFY2(!find(all, QLatin1String(name)), name);
    // Four of the ten texts drop out. Left are plain, nested, halfClipped, input, overlapsPlain
    // and elided.
    QCOMPARE(all.size(), 6);
}

void tst_TextLayoutReport::findsOverlapsOnly_data()
{
    QTest::addColumn<QRectF>("a");
    QTest::addColumn<QRectF>("b");
    QTest::addColumn<bool>("overlap");
    QTest::newRow("apart") << QRectF(0, 0, 10, 10) << QRectF(20, 0, 10, 10) << false;
    QTest::newRow("rows touching") << QRectF(0, 0, 10, 10) << QRectF(0, 10, 10, 10) << false;
    // These share a strip one pixel wide, x 9..10, which is tolerated. The next row shares 5 x 5
    // pixels and is reported.
    QTest::newRow("one pixel shared") << QRectF(0, 0, 10, 10) << QRectF(9, 0, 10, 10) << false;
    QTest::newRow("crossing") << QRectF(0, 0, 10, 10) << QRectF(5, 5, 10, 10) << true;
    QTest::newRow("inside") << QRectF(0, 0, 10, 10) << QRectF(2, 2, 3, 3) << true;
}

void tst_TextLayoutReport::findsOverlapsOnly()
{
    QFETCH(QRectF, a);
    QFETCH(QRectF, b);
    QFETCH(bool, overlap);
    // Position alone decides, so the text is left empty in both entries.
    const QVector<TextLayoutReport::Entry> two { { "a", {}, a }, { "b", {}, b } };
    const auto pairs = TextLayoutReport::overlaps(two);
    // A pair is reported once and with the smaller index first, not as (0, 1) and (1, 0).
    QCOMPARE(pairs.size(), overlap ? 1 : 0);
    if (overlap)
        QCOMPARE(pairs.first(), qMakePair(0, 1));
}

void tst_TextLayoutReport::writesJsonFileWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.json"));
    // The delay of a minute keeps the report's own write out of this test, so the file checked
    // below comes from writeNow().
    TextLayoutReport report(m_window.get(), path, 60000);
    QVERIFY(report.writeNow());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(json.value(QStringLiteral("width")).toDouble(), 400.0);
    const QJsonArray texts = json.value(QStringLiteral("texts")).toArray();
    QCOMPARE(texts.size(), 6);
    int truncated = 0;
    for (const QJsonValue &text : texts)
        if (text.toObject().value(QStringLiteral("truncated")).toBool())
            ++truncated;
    // The elided label is the one text that is cut. Being clipped by a parent, as halfClipped is,
    // does not count as truncated.
    QCOMPARE(truncated, 1);
    // "over" lies on "plain": the report shows it for the tests to find.
    const auto all = entries();
    const auto pairs = TextLayoutReport::overlaps(all);
    // "plain" starts at (10, 20) and is more than 20 wide and at least 20 high, so it reaches
    // under "over" at (30, 25). No other texts of the scene meet.
    QCOMPARE(pairs.size(), 1);
    // A set, because the order within the pair follows the order of the list, which does not
    // matter here.
    const QSet<QString> names { all[pairs[0].first].objectName, all[pairs[0].second].objectName };
    QCOMPARE(names, (QSet<QString> { QStringLiteral("plain"), QStringLiteral("overlapsPlain") }));
}

void tst_TextLayoutReport::writesAfterAFrameOnItsOwn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.json"));
    // Nobody calls writeNow() here: the report has to act by itself after 50 ms.
    TextLayoutReport report(m_window.get(), path, 50);
    // The write needs a frame as well as the delay, so the test polls with a generous limit. The
    // file is read as soon as it exists, so it must be complete when its name appears.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 5000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("texts")).toArray().size(), 6);
}

QTEST_MAIN(tst_TextLayoutReport)
#include "tst_TextLayoutReport.moc"
