/*
 * Checks how the folder shown, the name entered and the allowed suffixes become the path to save
 * to. The table drives the static path() with plain strings, and resolveTakesUrls covers the form
 * with URLs in and a URL string out.
 */
#include "core/SaveFileName.h"

#include <QTest>
#include <QUrl>

class tst_SaveFileName : public QObject {
    Q_OBJECT
private slots:
    void path_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("suffixes");
        // Index of the suffix to add; it has no effect when the name already ends in one from the
        // list.
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("expected");
        const QStringList db { "DB" };
        const QStringList clip { "DB", "mp4" };
        QTest::newRow("plain name") << "/r"
                                    << "site" << db << 0 << "/r/site.DB";
        // ".B" is not in the list, so it belongs to the name and the suffix goes behind it.
        QTest::newRow("dot in the name") << "/r"
                                         << "site.B" << db << 0 << "/r/site.B.DB";
        // Only the last part of the name is used; the folder shown wins over the one the name was
        // resolved against.
        QTest::newRow("resolved against another folder")
            << "/r"
            << "/home/op/work/site.B" << db << 0 << "/r/site.B.DB";
        QTest::newRow("suffix kept") << "/r"
                                     << "site.DB" << db << 0 << "/r/site.DB";
        // Compared without regard to case, and kept as typed.
        QTest::newRow("suffix in another case") << "/r"
                                                << "site.db" << db << 0 << "/r/site.db";
        QTest::newRow("two dots") << "/r"
                                  << "dive.2.1" << db << 0 << "/r/dive.2.1.DB";
        QTest::newRow("suffix-like middle") << "/r"
                                            << "a.DB.x" << db << 0 << "/r/a.DB.x.DB";
        // The trailing dot is dropped first, or the result would be "site..DB".
        QTest::newRow("trailing dot") << "/r"
                                      << "site." << db << 0 << "/r/site.DB";
        QTest::newRow("clip as video") << "/r"
                                       << "site.B" << clip << 1 << "/r/site.B.mp4";
        // The chosen suffix is DB, but mp4 is in the list too, so the name stays as it is.
        QTest::newRow("clip named as video") << "/r"
                                             << "site.MP4" << clip << 0 << "/r/site.MP4";
        QTest::newRow("clip named as record") << "/r"
                                              << "site.DB" << clip << 1 << "/r/site.DB";
        QTest::newRow("Chinese name") << "/r/记录"
                                      << "潜水.一" << db << 0 << "/r/记录/潜水.一.DB";
        // With no folder to go by, the name's own folder is kept.
        QTest::newRow("no folder shown") << ""
                                         << "/w/site.B" << db << 0 << "/w/site.B.DB";
        // The double slash shows where an absolute path was appended to the folder: "/r/" followed
        // by "/media/usb/dive1". The part from the second slash on is the path meant.
        QTest::newRow("full path typed")
            << "/r"
            << "/r//media/usb/dive1" << db << 0 << "/media/usb/dive1.DB";
        QTest::newRow("full path typed, dot in the name")
            << "/r"
            << "/r//media/usb/site.B" << db << 0 << "/media/usb/site.B.DB";
        // An empty result stands for no usable name, here and for "..".
        QTest::newRow("empty name") << "/r"
                                    << "" << db << 0 << "";
        QTest::newRow("only dots") << "/r"
                                   << ".." << db << 0 << "";
    }
    void path()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(QStringList, suffixes);
        QFETCH(int, chosen);
        QFETCH(QString, expected);
        QCOMPARE(SaveFileName::path(folder, name, suffixes, chosen), expected);
    }

    // What the scene's dialog hands over: URLs, the folder it showed.
    void resolveTakesUrls()
    {
        SaveFileName names;
        QCOMPARE(names.resolve(QUrl::fromLocalFile("/data/rec"),
                     QUrl::fromLocalFile("/work/site.B"), { "DB" }, 0),
            QStringLiteral("file:///data/rec/site.B.DB"));
        // A bare relative URL gives the same result as a full one.
        QCOMPARE(names.resolve(QUrl::fromLocalFile("/data/rec"), QUrl("site.B"), { "DB" }, 0),
            QStringLiteral("file:///data/rec/site.B.DB"));
        // An empty URL gives an empty string, not the URL of the folder.
        QCOMPARE(names.resolve(QUrl::fromLocalFile("/data/rec"), QUrl(), { "DB" }, 0), QString());
    }
};

QTEST_MAIN(tst_SaveFileName)
#include "tst_SaveFileName.moc"
