/*
 * Pins down how names for recordings, their continuation files and converted files are derived.
 * Two functions are tested on path text alone; the others depend on what a folder holds, so their
 * tests first fill a new temporary folder with empty files. Continuations carry an underscore, as
 * in r_1.DB, while a fresh series name takes a hyphen, as in r-2.DB.
 */
#include "recording/RecordNaming.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_RecordNaming : public QObject {
    Q_OBJECT

private slots:
    void continuationPath_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "/rec/run.DB" << 1 << "/rec/run_1.DB";
        QTest::newRow("second") << "/rec/run.DB" << 2 << "/rec/run_2.DB";
        QTest::newRow("tenth") << "/rec/a.DB" << 10 << "/rec/a_10.DB";
        QTest::newRow("underscore kept") << "/rec/my_run.DB" << 2 << "/rec/my_run_2.DB";
        // The suffix is recognised in lower case too, but the continuation is written with .DB in
        // capitals.
        QTest::newRow("lower case") << "/rec/run.db" << 1 << "/rec/run_1.DB";
        // Without ".DB" nothing of the name is lost.
        QTest::newRow("other suffix") << "/rec/run.bin" << 1 << "/rec/run.bin_1.DB";
        // The path is shorter than ".DB" itself, so cutting three characters off the end unchecked
        // would go wrong.
        QTest::newRow("short name") << "/x" << 1 << "/x_1.DB";
        QTest::newRow("chinese") << "/记录/测试.DB" << 3 << "/记录/测试_3.DB";
    }
    void continuationPath()
    {
        QFETCH(QString, first);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(RecordNaming::continuationPath(first, n), expected);
    }

    void withSuffix_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DB") << "/r/run.DB"
                            << "/r/run.mp4";
        QTest::newRow("Db") << "/r/run.Db"
                            << "/r/run.mp4";
        QTest::newRow("none") << "/r/run"
                              << "/r/run.mp4";
        // A .DB counts only at the very end. Here .bak follows it, so the new suffix is added to
        // the whole name.
        QTest::newRow("DB inside") << "/r/run.DB.bak"
                                   << "/r/run.DB.bak.mp4";
        QTest::newRow("only DB") << "/r/.DB"
                                 << "/r/.mp4";
    }
    void withSuffix()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(RecordNaming::withSuffix(path, QStringLiteral(".mp4")), expected);
    }

    void firstFreePath_data()
    {
        // A free name comes back as it is. Otherwise _1, _2 and so on go before the last dot until
        // the name is unused: a.b.evd becomes a.b_1.evd. Without a dot the number goes at the end.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList {} << "a.mp4"
                              << "a.mp4";
        QTest::newRow("taken") << QStringList { "a.mp4" } << "a.mp4"
                               << "a_1.mp4";
        QTest::newRow("two taken") << QStringList { "a.mp4", "a_1.mp4" } << "a.mp4"
                                   << "a_2.mp4";
        QTest::newRow("no extension") << QStringList { "a" } << "a"
                                      << "a_1";
        QTest::newRow("two dots") << QStringList { "a.b.evd" } << "a.b.evd"
                                  << "a.b_1.evd";
    }
    void firstFreePath()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, wanted);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(RecordNaming::firstFreePath(dir.filePath(wanted)), dir.filePath(expected));
    }

    void existingSeriesStopsAtTheFirstGap()
    {
        QTemporaryDir dir;
        // r_3.DB is absent, so the series ends at r_2.DB and r_4.DB is left out though it exists.
        for (const char *name : { "r.DB", "r_1.DB", "r_2.DB", "r_4.DB" }) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(RecordNaming::existingSeries(dir.filePath("r.DB")),
            (QStringList { dir.filePath("r.DB"), dir.filePath("r_1.DB"), dir.filePath("r_2.DB") }));
    }

    // Names an earlier recording under the same name left behind, and the
    // first series name that has nothing of one.
    void leftoversAndFreeSeriesName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("leftovers");
        QTest::addColumn<QString>("free");
        // None of these is a leftover: r.DB is the recording itself, x is no number, rr is another
        // name and r_1.db has a lower-case suffix.
        QTest::newRow("none") << QStringList { "r.DB", "r_x.DB", "rr_1.DB", "r_1.db" }
                              << QStringList {} << "r-2.DB";
        // The order is by number; sorting as text would put r_10.DB before r_2.DB. The free name
        // starts at r-2.DB even though r.DB does not exist here.
        QTest::newRow("numbered in order")
            << QStringList { "r_10.DB", "r_2.DB", "r_1.DB" }
            << QStringList { "r_1.DB", "r_2.DB", "r_10.DB" } << "r-2.DB";
        // A free name has neither its file nor a continuation of it.
        QTest::newRow("free names taken") << QStringList { "r_3.DB", "r-2.DB", "r-3_1.DB" }
                                          << QStringList { "r_3.DB" } << "r-4.DB";
    }
    void leftoversAndFreeSeriesName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, leftovers);
        QFETCH(QString, free);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList expected;
        for (const QString &name : leftovers)
            expected << dir.filePath(name);
        // Unlike existingSeries(), this does not stop at a gap: the last row finds r_3.DB without
        // r_1.DB or r_2.DB.
        QCOMPARE(RecordNaming::leftoverContinuations(dir.filePath("r.DB")), expected);
        QCOMPARE(RecordNaming::freeSeriesPath(dir.filePath("r.DB")), dir.filePath(free));
    }
};

QTEST_GUILESS_MAIN(tst_RecordNaming)
#include "tst_RecordNaming.moc"
