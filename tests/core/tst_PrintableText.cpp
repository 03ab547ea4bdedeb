/*
 * Checks that PrintableText::escaped turns control characters and direction overrides into visible
 * escapes, and leaves other text, Chinese and emoji included, as it was.
 */
#include "core/PrintableText.h"

#include <QTest>

class tst_PrintableText : public QObject {
    Q_OBJECT
private slots:
    void escapesWhatWouldSteerTheTerminal_data();
    void escapesWhatWouldSteerTheTerminal();
};

void tst_PrintableText::escapesWhatWouldSteerTheTerminal_data()
{
    QTest::addColumn<QString>("text");
    // The doubled backslashes make literal text: "\\x1b" is four visible characters, not an ESC.
    QTest::addColumn<QString>("printed");
    QTest::newRow("plain") << QStringLiteral("VS-120 声呐 #2") << QStringLiteral("VS-120 声呐 #2");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("colour change")
        << QStringLiteral("a\x1b[31mred") << QStringLiteral("a\\x1b[31mred");
    QTest::newRow("cursor home and clear")
        << QStringLiteral("\x1b[H\x1b[2J") << QStringLiteral("\\x1b[H\\x1b[2J");
    // The length of 9 is needed because of the NUL before the last letter; without it fromUtf16()
    // would stop there and lose the "e".
    QTest::newRow("new line, return, tab, NUL")
        << QString::fromUtf16(u"a\nb\rc\td\0e", 9) << QStringLiteral("a\\x0ab\\x0dc\\x09d\\x00e");
    QTest::newRow("DEL and C1 CSI")
        << QString::fromUtf16(u"x\u007f\u009by") << QStringLiteral("x\\x7f\\x9by");
    QTest::newRow("right-to-left override")
        << QString::fromUtf16(u"evil\u202Etxt.exe") << QStringLiteral("evil\\u202etxt.exe");
    QTest::newRow("embeddings and isolates")
        << QString::fromUtf16(u"\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069")
        << QStringLiteral("\\u202a\\u202b\\u202c\\u202d\\u2066\\u2067\\u2068\\u2069");
    // Neighbours of the escaped ranges stay: the marks, the no-break space, an emoji.
    QTest::newRow("neighbours kept")
        << QString::fromUtf16(u"\u200E\u2029\u206A\u00A0 \U0001F30A ~")
        << QString::fromUtf16(u"\u200E\u2029\u206A\u00A0 \U0001F30A ~");
}

void tst_PrintableText::escapesWhatWouldSteerTheTerminal()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QCOMPARE(PrintableText::escaped(text), printed);
}

QTEST_GUILESS_MAIN(tst_PrintableText)
#include "tst_PrintableText.moc"
