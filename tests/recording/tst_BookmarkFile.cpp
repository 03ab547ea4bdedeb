/*
 * Checks the JSON file that keeps a recording's bookmarks and pins: what is saved comes back
 * unchanged, and what cannot be read is reported rather than guessed at. Damage is treated in two
 * ways: in the file's outer structure or in a mark it fails the whole load, while in a pin it
 * costs that pin alone and is counted. Tests that touch the disk work in a temporary folder of
 * their own, and the others pass text straight to the parser. The closing test mixes add and
 * setPins on one path, because both rewrite a file that also holds the other's data.
 */
#include "RecordFixtures.h"
#include "recording/BookmarkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the suffix then runs once for each row.
class tst_BookmarkFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void damagedFileIsReported_data();
    void damagedFileIsReported();
    void missingFileIsNoError();
    void notARegularFileIsRefused();
    void saveReplacesWholeFile();
    void textIsCleaned();
    void pinsRoundTrip();
    void fileWithoutPinsReadsAsBefore();
    void damagedPinIsDropped_data();
    void damagedPinIsDropped();
    void pinsAndBookmarksKeepEachOther();
};

void tst_BookmarkFile::roundTrip()
{
    QTemporaryDir dir;
    const QString path = BookmarkFile::pathFor(dir.filePath(QStringLiteral("声呐 run.DB")));
    // The suffix follows the full file name, .DB included, and neither the space nor the Chinese
    // characters are altered.
    QVERIFY(path.endsWith(QStringLiteral("声呐 run.DB.marks.json")));
    // The values sit at the edges of their ranges: index -1 for a mark whose frame index is not
    // known, 4294967295 as the largest 32-bit number, and 9007199254740991 (2^53 - 1) as a time
    // that a double, and so a JSON number, still holds exactly.
    const std::vector<Bookmark> marks {
        { 0, 1, 0, QString() },
        { 120, 4711, 1700000012345ull, QStringLiteral("wreck \"A\" 沉船") },
        { -1, 4294967295u, 9007199254740991ull, QStringLiteral("set while recording") },
    };
    QString error;
    QVERIFY2(BookmarkFile::save(path, marks, &error), qPrintable(error));
    const auto loaded = BookmarkFile::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QVERIFY(loaded.exists);
    QCOMPARE(loaded.marks, marks);
    // Nothing but the file itself is left in the folder (no temporary file).
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_BookmarkFile::damagedFileIsReported_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");

    // The head stops right after "marks": so each row that uses it supplies the value and the
    // closing brace itself.
    const QByteArray head = R"({"format":"vantorviewer-marks","version":1,"marks":)";
    QTest::newRow("cut short") << head + R"([{"frame":1,"num)"
                               << "not JSON";
    // A file of zero bytes counts as damage, unlike a file that is not there, which
    // missingFileIsNoError expects to load without an error.
    QTest::newRow("empty") << QByteArray() << "not JSON";
    QTest::newRow("other JSON") << QByteArray(R"({"a":1})") << "not a bookmark file";
    QTest::newRow("array") << QByteArray("[]") << "not a bookmark file";
    QTest::newRow("newer version")
        << QByteArray(R"({"format":"vantorviewer-marks","version":2,"marks":[]})")
        << "unknown version";
    // The first two characters are an empty object as the value of "marks" and the last one closes
    // the file, so this is valid JSON with the wrong type inside.
    QTest::newRow("marks not a list") << head + "{}}"
                                      << "no \"marks\" list";
    QTest::newRow("frame not a number")
        << head + R"([{"frame":"1","number":1,"timeMs":0,"text":""}]})"
        << "mark 1 is damaged";
    // Entries are counted from 1 in the message: the first is good, the second has number 1.5, so
    // "mark 2" is named.
    QTest::newRow("fractional number")
        << head + R"([{"frame":1,"number":1,"timeMs":0},{"frame":2,"number":1.5,"timeMs":0}]})"
        << "mark 2 is damaged";
    // 4294967296 is 2^32, one more than the largest number roundTrip saves; it must be refused,
    // not wrapped to 0.
    QTest::newRow("number beyond 32 bits")
        << head + R"([{"frame":1,"number":4294967296,"timeMs":0}]})"
        << "mark 1 is damaged";
    // -1 is a legal index (roundTrip stores one), which makes -2 the first value below the range.
    QTest::newRow("frame below -1") << head + R"([{"frame":-2,"number":1,"timeMs":0}]})"
                                    << "mark 1 is damaged";
    QTest::newRow("text not a string") << head + R"([{"frame":1,"number":1,"timeMs":0,"text":5}]})"
                                       << "mark 1 is damaged";
    // One byte over the limit. The content is blank and would also fail as JSON, so the expected
    // message shows that the size is judged before the parsing.
    QTest::newRow("too large") << QByteArray(BookmarkFile::kMaxFileBytes + 1, ' ') << "larger than";
}

void tst_BookmarkFile::damagedFileIsReported()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.DB.marks.json"));
    QVERIFY(RecordFixtures::writeFile(path, bytes));
    const auto loaded = BookmarkFile::load(path);
    QVERIFY(loaded.exists);
    // Only the start is compared, which leaves the message free to go on with details such as the
    // limit.
    QVERIFY2(loaded.error.startsWith(says), qPrintable(loaded.error));
    // No partial list is handed out: in the "fractional number" row even the good first mark is
    // withheld.
    QVERIFY(loaded.marks.empty());
}

void tst_BookmarkFile::missingFileIsNoError()
{
    QTemporaryDir dir;
    const auto loaded = BookmarkFile::load(dir.filePath(QStringLiteral("none.DB.marks.json")));
    // A recording without bookmarks is the normal case, so callers see ok() and tell it from an
    // empty list by exists being false.
    QVERIFY(loaded.ok());
    QVERIFY(!loaded.exists);
    QVERIFY(loaded.marks.empty());
}

void tst_BookmarkFile::notARegularFileIsRefused()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("a.DB.marks.json"));
    // A plain blocking open of a FIFO waits until a writer appears. None does here, so load has to
    // find out the file type without such an open or this test hangs.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(BookmarkFile::load(fifo).error, QStringLiteral("not a regular file"));
    const QString folder = dir.filePath(QStringLiteral("b.DB.marks.json"));
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(BookmarkFile::load(folder).error, QStringLiteral("not a regular file"));
    // A link to nothing is damage too, not "no bookmarks yet", and nothing is written through it.
    const QString dangling = dir.filePath(QStringLiteral("c.DB.marks.json"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dangling));
    const auto loaded = BookmarkFile::load(dangling);
    QVERIFY(loaded.exists);
    QVERIFY2(
        loaded.error.endsWith(QStringLiteral("which does not exist")), qPrintable(loaded.error));
    // add has to load the existing marks before it can write. It must pass the failure on with
    // damaged set, instead of starting a fresh list.
    const auto added = BookmarkFile::add(dangling, Bookmark { 1, 1, 1, QString() });
    QVERIFY(!added.ok && added.damaged);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

void tst_BookmarkFile::saveReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.DB.marks.json"));
    // The long list goes first on purpose: if save wrote over the old bytes without dropping the
    // rest, the tail of 200 marks would follow the single one and spoil the JSON.
    std::vector<Bookmark> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(
            Bookmark { i, uint32_t(i), uint64_t(i), QStringLiteral("long text %1").arg(i) });
    QString error;
    QVERIFY(BookmarkFile::save(path, many, &error));
    const std::vector<Bookmark> one { { 3, 3, 3, QStringLiteral("only") } };
    QVERIFY(BookmarkFile::save(path, one, &error));
    QCOMPARE(BookmarkFile::load(path).marks, one);
}

void tst_BookmarkFile::textIsCleaned()
{
    // Outer white space goes and the line break inside becomes one space, so a text fits on one
    // line.
    QCOMPARE(
        BookmarkFile::cleanText(QStringLiteral("  two\nlines\t ")), QStringLiteral("two lines"));
    QCOMPARE(BookmarkFile::cleanText(QString(500, QLatin1Char('x'))).size(),
        BookmarkFile::kMaxTextLength);
}

void tst_BookmarkFile::pinsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.DB.marks.json"));
    const std::vector<Bookmark> marks { { 12, 13, 1700000000100ull, QStringLiteral("wreck") } };
    // Latitude 90 and longitude 180 are still inside the range, numbers may have gaps (1, 2, 7),
    // and an empty text and a time of 0 are valid.
    const std::vector<TargetPin> pins {
        { 1, 30.123456789012, 122.987654321098, 1700000000200ull, QStringLiteral("浮标 \"B\"") },
        { 2, -89.999999, -179.5, 0, QString() },
        { 7, 90, 180, 9007199254740991ull, QStringLiteral("edge") },
    };
    QString error;
    QVERIFY2(BookmarkFile::save(path, marks, &error, pins), qPrintable(error));
    const auto loaded = BookmarkFile::load(path);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.marks, marks);
    QCOMPARE(loaded.pins, pins);
    QCOMPARE(loaded.pinsDropped, 0);
    // Without pins the file is what it was before pins existed.
    QVERIFY(!BookmarkFile::toJson(marks).contains("pins"));
}

void tst_BookmarkFile::fileWithoutPinsReadsAsBefore()
{
    const auto loaded = BookmarkFile::fromJson(
        R"({"format": "vantorviewer-marks", "version": 1,
            "marks": [{"frame": 120, "number": 4711, "timeMs": 1700000012000, "text": "wreck"}]})");
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.marks,
        std::vector<Bookmark>({ { 120, 4711, 1700000012000ull, QStringLiteral("wreck") } }));
    // A file without the "pins" field is complete: no pins, and none counted as dropped.
    QVERIFY(loaded.pins.empty());
    QCOMPARE(loaded.pinsDropped, 0);
}

void tst_BookmarkFile::damagedPinIsDropped_data()
{
    // Each entry is one whole element of the "pins" list, and dropped is how many of the list's
    // pins it should cost: 1 for the damaged rows, 0 for the good one.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<int>("dropped");
    QTest::newRow("latitude beyond 90")
        << QByteArray(R"({"number":2,"latitude":90.5,"longitude":0,"timeMs":0})") << 1;
    QTest::newRow("longitude beyond -180")
        << QByteArray(R"({"number":2,"latitude":0,"longitude":-180.1,"timeMs":0})") << 1;
    QTest::newRow("latitude a text")
        << QByteArray(R"({"number":2,"latitude":"30","longitude":0,"timeMs":0})") << 1;
    // JSON has no NaN and Qt writes one as null, so null must not be read as longitude 0.
    QTest::newRow("longitude null (not a number)")
        << QByteArray(R"({"number":2,"latitude":30,"longitude":null,"timeMs":0})") << 1;
    QTest::newRow("longitude missing")
        << QByteArray(R"({"number":2,"latitude":30,"timeMs":0})") << 1;
    QTest::newRow("number 0") << QByteArray(R"({"number":0,"latitude":1,"longitude":1,"timeMs":0})")
                              << 1;
    QTest::newRow("fractional time")
        << QByteArray(R"({"number":2,"latitude":1,"longitude":1,"timeMs":0.5})") << 1;
    QTest::newRow("text a number")
        << QByteArray(R"({"number":2,"latitude":1,"longitude":1,"timeMs":0,"text":5})") << 1;
    QTest::newRow("not an object") << QByteArray("[30, 122]") << 1;
    // Number 1 belongs to the good pin that stands earlier in the list. The later entry is the one
    // to go, although its own fields are valid.
    QTest::newRow("number taken") << QByteArray(
        R"({"number":1,"latitude":1,"longitude":1,"timeMs":0})")
                                  << 1;
    // The counter-check: without this row, a loader that dropped whatever follows the first pin
    // would pass.
    QTest::newRow("a good one") << QByteArray(
        R"({"number":2,"latitude":-1,"longitude":-2,"timeMs":3})")
                                << 0;
}

// Beside a good pin and a bookmark: the damaged entry costs that entry only.
void tst_BookmarkFile::damagedPinIsDropped()
{
    QFETCH(QByteArray, entry);
    QFETCH(int, dropped);
    // The text before the entry ends in a comma and the text after it closes the list and the
    // file, so the entry becomes the second pin.
    const auto loaded = BookmarkFile::fromJson(
        R"({"format":"vantorviewer-marks","version":1,"marks":[{"frame":4,"number":5,"timeMs":6}],
            "pins":[{"number":1,"latitude":30.5,"longitude":122.5,"timeMs":7,"text":"ok"},)"
        + entry + "]}");
    // A dropped pin is no load error, so a caller learns of it from pinsDropped alone.
    QVERIFY2(loaded.ok(), qPrintable(loaded.error));
    QCOMPARE(loaded.marks, std::vector<Bookmark>({ { 4, 5, 6, QString() } }));
    QCOMPARE(loaded.pinsDropped, dropped);
    // The list has two entries, so one pin is left when dropped is 1 and two when it is 0.
    QCOMPARE(int(loaded.pins.size()), 2 - dropped);
    QCOMPARE(loaded.pins.front(), (TargetPin { 1, 30.5, 122.5, 7, QStringLiteral("ok") }));
}

void tst_BookmarkFile::pinsAndBookmarksKeepEachOther()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.DB.marks.json"));
    const Bookmark first { 1, 2, 3, QStringLiteral("first") };
    // No file exists yet, so this first add also has to create it.
    QVERIFY(BookmarkFile::add(path, first).ok);
    // The untidy text is given on purpose: setPins cleans it before saving, and "  pin\none " is
    // read back as "pin one".
    const std::vector<TargetPin> pins { { 1, 10, 20, 30, QStringLiteral("  pin\none ") } };
    const auto set = BookmarkFile::setPins(path, pins);
    QVERIFY2(set.ok, qPrintable(set.error));
    QCOMPARE(BookmarkFile::load(path).marks, std::vector<Bookmark>({ first }));
    const std::vector<TargetPin> cleaned { { 1, 10, 20, 30, QStringLiteral("pin one") } };
    QCOMPARE(BookmarkFile::load(path).pins, cleaned);
    // A bookmark added afterwards leaves the pins alone.
    const Bookmark second { 5, 6, 7, QStringLiteral("second") };
    QVERIFY(BookmarkFile::add(path, second).ok);
    QCOMPARE(BookmarkFile::load(path).marks, std::vector<Bookmark>({ first, second }));
    QCOMPARE(BookmarkFile::load(path).pins, cleaned);
    // Removing every pin leaves the bookmarks and no "pins" field.
    QVERIFY(BookmarkFile::setPins(path, {}).ok);
    QCOMPARE(BookmarkFile::load(path).marks, std::vector<Bookmark>({ first, second }));
    QVERIFY(!RecordFixtures::readFile(path).contains("pins"));
    // A file that is not a bookmark file is not replaced by pins.
    const QByteArray foreign = R"({"mine": true})";
    QVERIFY(RecordFixtures::writeFile(path, foreign));
    const auto refused = BookmarkFile::setPins(path, pins);
    // Valid JSON of another format counts as damaged, and the bytes compared below must be the
    // ones written above.
    QVERIFY(!refused.ok && refused.damaged);
    QCOMPARE(RecordFixtures::readFile(path), foreign);
}

QTEST_GUILESS_MAIN(tst_BookmarkFile)
#include "tst_BookmarkFile.moc"
