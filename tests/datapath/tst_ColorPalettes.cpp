/*
 * Checks single entries of the colour tables that ColorTable::palette() returns, then what all the
 * tables have in common, then what an index outside them yields. Qt Test runs a function once for
 * each row its _data partner adds, and QFETCH finds a column by the name and type given there, so
 * both sides must change together. The rows address palettes by plain number, which ties them to
 * the order of the palettes.
 */
#include "datapath/ColorPalettes.h"

#include <QTest>

class tst_ColorPalettes : public QObject
{
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void everyPaletteIsOpaqueAndFull();
    void outOfRangeChoiceFallsBackToDefault_data();
    void outOfRangeChoiceFallsBackToDefault();
};

void tst_ColorPalettes::entries_data()
{
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("grey 0") << 0 << 0 << qRgb(0, 0, 0);
    QTest::newRow("grey 200") << 0 << 200 << qRgb(200, 200, 200);
    QTest::newRow("orange 0") << 1 << 0 << qRgb(2, 1, 0);
    QTest::newRow("orange 32") << 1 << 32 << qRgb(64, 41, 0);
    QTest::newRow("orange 64") << 1 << 64 << qRgb(126, 80, 0);
    QTest::newRow("orange 126") << 1 << 126 << qRgb(242, 154, 0);
    QTest::newRow("orange 127") << 1 << 127 << qRgb(242, 157, 6);
    QTest::newRow("orange 143") << 1 << 143 << qRgb(248, 197, 99);
    QTest::newRow("orange 159") << 1 << 159 << qRgb(255, 240, 198);
    QTest::newRow("orange 160") << 1 << 160 << qRgb(255, 243, 204);
    QTest::newRow("orange 224") << 1 << 224 << qRgb(255, 251, 239);
    QTest::newRow("orange 253") << 1 << 253 << qRgb(255, 255, 254);
    QTest::newRow("orange 255") << 1 << 255 << qRgb(255, 255, 255);
    QTest::newRow("red 0") << 2 << 0 << qRgb(20, 3, 1);
    QTest::newRow("red 51") << 2 << 51 << qRgb(120, 20, 10);
    QTest::newRow("red 255") << 2 << 255 << qRgb(255, 255, 255);
    QTest::newRow("green 0") << 3 << 0 << qRgb(0, 10, 0);
    QTest::newRow("green 102") << 3 << 102 << qRgb(30, 160, 40);
    QTest::newRow("blue 0") << 4 << 0 << qRgb(0, 6, 26);
    QTest::newRow("blue 255") << 4 << 255 << qRgb(255, 255, 255);
    QTest::newRow("blue-yellow 153") << 5 << 153 << qRgb(255, 255, 0);
    // Between stops: entry 25 lies half-way through the first segment (x = 0.490).
    QTest::newRow("blue-yellow 25 blends") << 5 << 25 << qRgb(0, 39, 138);
    // Entries 32 and 33 share one colour and 34 is one step on in green and blue, which pins where
    // the flat part ends. Rows 254 and 255 do the same for the jump to red.
    QTest::newRow("stepped 32") << 6 << 32 << qRgb(0, 32, 64);
    QTest::newRow("stepped 33") << 6 << 33 << qRgb(0, 32, 64);
    QTest::newRow("stepped 34") << 6 << 34 << qRgb(0, 33, 65);
    QTest::newRow("stepped 209") << 6 << 209 << qRgb(175, 208, 80);
    QTest::newRow("stepped 210") << 6 << 210 << qRgb(176, 209, 79);
    QTest::newRow("stepped 254") << 6 << 254 << qRgb(253, 253, 48);
    QTest::newRow("stepped 255") << 6 << 255 << qRgb(255, 0, 0);
    QTest::newRow("orange red top 254") << 7 << 254 << qRgb(255, 255, 255);
    QTest::newRow("orange red top 255") << 7 << 255 << qRgb(255, 0, 0);
}

void tst_ColorPalettes::entries()
{
    QFETCH(int, palette);
    QFETCH(int, entry);
    QFETCH(QRgb, colour);
    // Hex strings make a failure readable: qRgb(64, 41, 0) shows as ff402900. The leading ff is
    // the alpha that qRgb() sets, so opacity is compared too.
    QCOMPARE(QString::number(ColorTable::palette(palette).at(entry), 16), QString::number(colour, 16));
}

void tst_ColorPalettes::everyPaletteIsOpaqueAndFull()
{
    for (int p = 0; p < ColorTable::kPaletteCount; ++p) {
        const QList<QRgb> &palette = ColorTable::palette(p);
        // The size comes first because an empty list would pass the alpha loop without a single
        // check.
        QCOMPARE(palette.size(), 256);
        for (QRgb c : palette)
            QCOMPARE(qAlpha(c), 255);
    }
    // The red-top palette is the orange one but for its last entry.
    QCOMPARE(ColorTable::palette(7).mid(0, 255), ColorTable::palette(1).mid(0, 255));
}

void tst_ColorPalettes::outOfRangeChoiceFallsBackToDefault_data()
{
    QTest::addColumn<int>("choice");
    // -1 and 8 lie just outside the indices 0 to 7 used above.
    QTest::newRow("-1") << -1;
    QTest::newRow("8") << 8;
    QTest::newRow("large") << (1 << 30);
}

void tst_ColorPalettes::outOfRangeChoiceFallsBackToDefault()
{
    QFETCH(int, choice);
    // Addresses are compared, not colours: the fallback must return the same list object as
    // Orange, not an equal copy.
    QCOMPARE(&ColorTable::palette(choice), &ColorTable::palette(ColorTable::Orange));
}

QTEST_APPLESS_MAIN(tst_ColorPalettes)
#include "tst_ColorPalettes.moc"
