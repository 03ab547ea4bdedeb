/*
 * Drives a DemodulationCurve window through its accessors and a real mouse click, and checks its
 * axis ranges, curve points, screen position and texts. A slot whose name ends in _data supplies
 * rows to the slot of the same name without that ending. The range test builds a new window per
 * row, so a range accepted in one row cannot leak into the next. Placement is plain geometry and
 * is tested through a static function without a window. The language test runs last and ends on
 * Chinese, the language the first test expects without any switch.
 */
#include "core/LanguageSet.h"
#include "display/DemodulationCurve.h"

#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

class tst_DemodulationCurve : public QObject {
    Q_OBJECT
private slots:
    void initialAxes();
    void rangeInput_data();
    void rangeInput();
    void curvesAreReplacedWhole();
    void placement_data();
    void placement();
    void speaksTheInterfaceLanguage();
};

void tst_DemodulationCurve::initialAxes()
{
    DemodulationCurve window;
    QCOMPARE(window.windowTitle(), QStringLiteral("解调数据折线图"));
    // Minimum and maximum by axis index: strength X and Y, phase X and Y, then all channels X and
    // Y. The loop runs to kAxisCount, so a seventh axis needs a pair here, or the read goes past
    // the array.
    const double expected[6][2]
        = { { 0, 1500 }, { 0, 280 }, { 0, 1500 }, { -4, 4 }, { 0, 130 }, { 0, 280 } };
    for (int a = 0; a < DemodulationCurve::kAxisCount; ++a) {
        QCOMPARE(window.axis(a)->min(), expected[a][0]);
        QCOMPARE(window.axis(a)->max(), expected[a][1]);
        QCOMPARE(window.rangeInput(a)->placeholderText(), QStringLiteral("0,0,0"));
    }
    // Sixteen ticks over 0..1500 leave 15 steps of 100, and fourteen over 0..130 leave 13 steps of
    // 10, so the labels fall on round numbers.
    QCOMPARE(window.axis(0)->tickCount(), 16);
    QCOMPARE(window.axis(4)->tickCount(), 14);
}

void tst_DemodulationCurve::rangeInput_data()
{
    // The text reads "minimum,maximum" with an optional tick count. The min, max and ticks columns
    // hold the state after the click, so a refused row repeats the values the axis started with.
    QTest::addColumn<int>("axis");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("refused");
    // Strength X starts at 0..1500 with 16 ticks, phase Y at -4..4 with 5.
    QTest::newRow("empty") << 0 << "" << 0.0 << 1500.0 << 16 << false;
    QTest::newRow("two parts") << 0 << "0,3000" << 0.0 << 3000.0 << 16 << false;
    QTest::newRow("three parts") << 0 << "0,3000,7" << 0.0 << 3000.0 << 7 << false;
    // One number is refused, whereas the empty text above counts as no request: it changes nothing
    // and raises no message.
    QTest::newRow("one part") << 0 << "5" << 0.0 << 1500.0 << 16 << true;
    // Empty parts are dropped before the parts are counted, so ",,10,20" is a plain pair and the
    // tick count stays at 16.
    QTest::newRow("leading empty parts") << 0 << ",,10,20" << 10.0 << 20.0 << 16 << false;
    QTest::newRow("phase Y") << 3 << "-10,10" << -10.0 << 10.0 << 5 << false;
    // Parts that are no number, or an empty axis, would erase the curve.
    QTest::newRow("no numbers") << 1 << "a,b" << 0.0 << 280.0 << 5 << true;
    QTest::newRow("one part no number") << 1 << "0,b" << 0.0 << 280.0 << 5 << true;
    QTest::newRow("minimum equals maximum") << 1 << "5,5" << 0.0 << 280.0 << 5 << true;
    QTest::newRow("minimum above maximum") << 1 << "10,0" << 0.0 << 280.0 << 5 << true;
    QTest::newRow("no numbers, phase Y") << 3 << "a,b" << -4.0 << 4.0 << 5 << true;
    QTest::newRow("1e20 ticks") << 0 << "0,3000,1e20" << 0.0 << 1500.0 << 16 << true;
    // A float reaches about 3.4e38, so 1e20 is still a usable bound while 1e300 in the next row is
    // not.
    QTest::newRow("1e20 as a bound") << 0 << "0,1e20" << 0.0 << 1e20 << 16 << false;
    QTest::newRow("bound beyond float") << 0 << "0,1e300" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("nan bound") << 0 << "nan,10" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("inf bound") << 0 << "0,inf" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("nan ticks") << 0 << "0,10,nan" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("100000 ticks") << 0 << "0,10,100000" << 0.0 << 1500.0 << 16 << true;
    // The tick limits are inclusive: 101 and 1 are refused, 100 is accepted.
    QTest::newRow("101 ticks") << 0 << "0,10,101" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("1 tick") << 0 << "0,10,1" << 0.0 << 1500.0 << 16 << true;
    QTest::newRow("100 ticks") << 0 << "0,10,100" << 0.0 << 10.0 << 100 << false;
    // A fractional count loses its fraction instead of being rounded, so 2.9 gives 2 ticks, which
    // is still within the limits.
    QTest::newRow("2.9 ticks truncated") << 0 << "0,10,2.9" << 0.0 << 10.0 << 2 << false;
}

void tst_DemodulationCurve::rangeInput()
{
    QFETCH(int, axis);
    QFETCH(QString, text);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, ticks);
    QFETCH(bool, refused);
    DemodulationCurve window;
    QList<std::pair<double, double>> before;
    // All ranges are noted before the click, so the last loop can show that the one filled input
    // left the other axes alone.
    for (int a = 0; a < DemodulationCurve::kAxisCount; ++a)
        before.append({ window.axis(a)->min(), window.axis(a)->max() });
    window.rangeInput(axis)->setText(text);
    // The window has a single button for all its inputs, so findChild() needs no name. The other
    // inputs stay empty in this test.
    QTest::mouseClick(window.findChild<QPushButton *>(), Qt::LeftButton);
    // Bounds are 32-bit floats.
    QCOMPARE(float(window.axis(axis)->min()), float(min));
    QCOMPARE(float(window.axis(axis)->max()), float(max));
    QCOMPARE(window.axis(axis)->tickCount(), ticks);
    // A refused text says so, with the limits, and the input shows it.
    QCOMPARE(!window.refusalText().isEmpty(), refused);
    QCOMPARE(window.rangeInput(axis)->toolTip().isEmpty(), !refused);
    if (refused) {
        // The message has to quote the rejected text and name the tick limits, even when a bound
        // was at fault and not the tick count.
        QVERIFY(window.refusalText().contains(text));
        QVERIFY(window.refusalText().contains(QStringLiteral("2 – 100")));
    }
    for (int a = 0; a < DemodulationCurve::kAxisCount; ++a) {
        if (a == axis)
            continue;
        QCOMPARE(window.axis(a)->min(), before[a].first);
        QCOMPARE(window.axis(a)->max(), before[a].second);
    }
}

void tst_DemodulationCurve::curvesAreReplacedWhole()
{
    DemodulationCurve window;
    const QList<QPointF> strength { { 0, 1 }, { 1, 2 }, { 2, 3 } };
    const QList<QPointF> phase { { 0, 0.5 } };
    const QList<QPointF> contrast { { 0, 9 }, { 1, 8 } };
    window.fUpdateCurves(strength, phase, contrast);
    // The same data goes in twice on purpose: a window that appended would now hold six strength
    // points instead of three.
    window.fUpdateCurves(strength, phase, contrast);
    QCOMPARE(window.series(0)->points(), strength);
    QCOMPARE(window.series(1)->points(), phase);
    QCOMPARE(window.series(2)->points(), contrast);
    // Empty lists are valid input and clear the curves.
    window.fUpdateCurves({}, {}, {});
    for (int c = 0; c < 3; ++c)
        QCOMPARE(window.series(c)->count(), 0);
}

void tst_DemodulationCurve::placement_data()
{
    QTest::addColumn<QRect>("avoid");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("expected");
    const QRect fullHd(0, 0, 1920, 1080);
    QTest::newRow("no panel") << QRect() << fullHd << QRect(100, 100, 1000, 600);
    // The usual window ends at x = 1100 and this panel starts at 1300, so nothing has to move.
    QTest::newRow("panel clear of it")
        << QRect(1300, 0, 620, 1080) << fullHd << QRect(100, 100, 1000, 600);
    // A 1024 x 768 window at the top left with its panel open on the right.
    QTest::newRow("panel under it, room on the right")
        << QRect(660, 0, 364, 768) << fullHd << QRect(1032, 100, 888, 600);
    // The window keeps 8 pixels away from the panel. Left of x = 1000 that leaves 992 pixels,
    // right of 1500 just 412, so it goes left and shrinks from 1000 to 992.
    QTest::newRow("panel under it, room on the left")
        << QRect(1000, 0, 500, 1080) << fullHd << QRect(0, 100, 992, 600);
    // The right-hand case moved by 1920: 2580 + 364 + 8 = 2952, and up to the screen's right edge
    // at 3840 there remain 888 pixels.
    QTest::newRow("screen with an offset")
        << QRect(2580, 0, 364, 768) << QRect(1920, 0, 1920, 1080) << QRect(2952, 100, 888, 600);
    // No room beside it: the usual place rather than a sliver.
    QTest::newRow("no room") << QRect(200, 0, 700, 768) << QRect(0, 0, 1024, 768)
                             << QRect(100, 100, 1000, 600);
}

void tst_DemodulationCurve::placement()
{
    QFETCH(QRect, avoid);
    QFETCH(QRect, screen);
    QFETCH(QRect, expected);
    const QRect placed = DemodulationCurve::placement(avoid, screen);
    QCOMPARE(placed, expected);
    // The usual place is exempt because it is also the fallback: in "no room" it covers the panel
    // and ends at x = 1100 on a screen 1024 wide. A window that was moved has to clear the panel
    // and stay on the screen.
    if (placed != QRect(100, 100, 1000, 600).translated(screen.topLeft()))
        QVERIFY(!placed.intersects(avoid) && screen.contains(placed));
}

void tst_DemodulationCurve::speaksTheInterfaceLanguage()
{
    // The language switcher stores its choice: keep it away from the user's.
    QTemporaryDir store;
    // This has to come before the LanguageSet is built, because a changed path does not affect
    // QSettings objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    LanguageSet languages(QCoreApplication::instance(), nullptr);
    languages.setLanguage(QStringLiteral("en_US"));
    {
        // Built after the switch, so its texts must be right from construction. The inner scope
        // destroys it before the language changes again.
        DemodulationCurve window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Demodulation chart"));
        const auto buttons = window.findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("Set"));
        // The labels are read-only line edits, and that flag is what tells them from the range
        // inputs. The comparison covers their order too.
        QStringList labels;
        for (const QLineEdit *edit : window.findChildren<QLineEdit *>())
            if (edit->isReadOnly())
                labels << edit->text();
        QCOMPARE(labels,
            (QStringList { "Strength X:", "Strength Y:", "Phase X:", "Phase Y:", "All channels X:",
                "All channels Y:" }));
    }
    languages.setLanguage(QStringLiteral("zh_CN"));
    DemodulationCurve window;
    QCOMPARE(window.windowTitle(), QStringLiteral("解调数据折线图"));
}

QTEST_MAIN(tst_DemodulationCurve)
#include "tst_DemodulationCurve.moc"
