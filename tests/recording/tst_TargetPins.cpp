/*
 * Checks a list of numbered target pins and the keeper that ties the list to a recording's
 * bookmark file. TargetPins holds the pins in memory, serves them as a Qt model and emits edited
 * when a pin is dropped or removed; TargetPinsKeeper loads or stores them once useFile names a
 * file. That file holds bookmarks too, so two tests put both kinds in it and check that saving
 * pins leaves the marks in place.
 */
#include "RecordFixtures.h"
#include "recording/BookmarkFile.h"
#include "recording/TargetPins.h"
#include "recording/TargetPinsKeeper.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

std::vector<int> numbersOf(const TargetPins &pins)
{
    std::vector<int> numbers;
    for (const TargetPin &p : pins.pins())
        numbers.push_back(p.number);
    return numbers;
}

} // namespace

class tst_TargetPins : public QObject {
    Q_OBJECT
private slots:
    void numbersFollowTheOrderDropped();
    void placeOffTheEarthIsRefused_data();
    void placeOffTheEarthIsRefused();
    void rolesAndText();
    void recordingTakesThePinsAndTheirChanges();
    void playedRecordingShowsItsPins();
    void fileThatCannotBeReadIsLeftAlone();
};

void tst_TargetPins::numbersFollowTheOrderDropped()
{
    TargetPins pins;
    QSignalSpy edited(&pins, &TargetPins::edited);
    QCOMPARE(pins.drop(30, 122, 1000), 1);
    QCOMPARE(pins.drop(30.1, 122, 2000), 2);
    QCOMPARE(pins.drop(30.2, 122, 3000), 3);
    QCOMPARE(pins.count(), 3);
    // remove takes a row, not a pin number: row 1 holds pin 2, so pins 1 and 3 remain.
    QVERIFY(pins.remove(1));
    QCOMPARE(numbersOf(pins), std::vector<int>({ 1, 3 }));
    // The next number follows the highest, not the count.
    QCOMPARE(pins.drop(30.3, 122, 4000), 4);
    QCOMPARE(numbersOf(pins), std::vector<int>({ 1, 3, 4 }));
    QVERIFY(!pins.remove(3));
    QVERIFY(!pins.remove(-1));
    // Four drops and one successful remove make five; the two refused removes add nothing.
    QCOMPARE(edited.count(), 5);
    // Pins read back replace the list but are no edit of the user's.
    pins.setPins({ { 9, 1, 2, 3, QString() } });
    QCOMPARE(edited.count(), 5);
    // Latitude 0 with longitude 0 is a valid place, and the number is 9 + 1 = 10.
    QCOMPARE(pins.drop(0, 0, 5), 10);
}

void tst_TargetPins::placeOffTheEarthIsRefused_data()
{
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::addColumn<qint64>("timeMs");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("latitude 90.001") << 90.001 << 0.0 << qint64(1);
    QTest::newRow("latitude -91") << -91.0 << 0.0 << qint64(1);
    QTest::newRow("longitude 180.5") << 0.0 << 180.5 << qint64(1);
    // NaN compares false with every bound, so a check for latitude > 90 or < -90 alone would let
    // it through.
    QTest::newRow("latitude NaN") << nan << 0.0 << qint64(1);
    QTest::newRow("longitude infinite")
        << 0.0 << std::numeric_limits<double>::infinity() << qint64(1);
    QTest::newRow("time before 1970") << 0.0 << 0.0 << qint64(-1);
}

void tst_TargetPins::placeOffTheEarthIsRefused()
{
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    QFETCH(qint64, timeMs);
    TargetPins pins;
    QSignalSpy edited(&pins, &TargetPins::edited);
    // 0 means refused and cannot be mistaken for a pin, as numbers start at 1.
    QCOMPARE(pins.drop(latitude, longitude, timeMs), 0);
    QCOMPARE(pins.count(), 0);
    QCOMPARE(edited.count(), 0);
}

void tst_TargetPins::rolesAndText()
{
    TargetPins pins;
    QCOMPARE(pins.drop(-33.5, 151.25, 1700000000123), 1);
    const QModelIndex at = pins.index(0);
    const QHash<int, QByteArray> names = pins.roleNames();
    // Looks a role up by its name. For a name the model lacks, key() returns 0, which is
    // Qt::DisplayRole, so a misspelt name reads another role instead of failing here.
    const auto role = [&](const char *name) { return pins.data(at, names.key(name)); };
    QCOMPARE(role("number").toInt(), 1);
    QCOMPARE(role("latitude").toDouble(), -33.5);
    QCOMPARE(role("longitude").toDouble(), 151.25);
    QCOMPARE(role("timeMs").toDouble(), 1700000000123.0);
    QCOMPARE(role("text").toString(), QString());
    QSignalSpy changed(&pins, &QAbstractItemModel::dataChanged);
    QVERIFY(pins.setText(0, QStringLiteral(" buoy\nnorth ")));
    QCOMPARE(role("text").toString(), QStringLiteral("buoy north"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!pins.setText(1, QStringLiteral("none")));
    QVERIFY(!pins.data(pins.index(1), names.key("number")).isValid());
}

void tst_TargetPins::recordingTakesThePinsAndTheirChanges()
{
    QTemporaryDir dir;
    const QString path = BookmarkFile::pathFor(dir.filePath(QStringLiteral("run.DB")));
    TargetPins pins;
    TargetPinsKeeper keeper(pins);
    // Dropped before the recording: memory only.
    pins.drop(30, 122, 1000);
    QVERIFY(!QFile::exists(path));
    // With false the pins already in memory are written to the file; with true, as in the next
    // test, the file's pins replace those in memory.
    keeper.useFile(path, false);
    QCOMPARE(BookmarkFile::load(path).pins, pins.pins());
    // A bookmark set meanwhile stays when the pins change.
    const Bookmark mark { -1, 7, 8, QStringLiteral("live") };
    QVERIFY(BookmarkFile::add(path, mark).ok);
    pins.drop(31, 123, 2000);
    QVERIFY(pins.setText(1, QStringLiteral("rock")));
    const auto loaded = BookmarkFile::load(path);
    QCOMPARE(loaded.pins, pins.pins());
    QCOMPARE(loaded.pins.back().text, QStringLiteral("rock"));
    QCOMPARE(loaded.marks, std::vector<Bookmark>({ mark }));
    // Once the recording stops, changes stay in memory.
    keeper.useFile(QString(), false);
    QVERIFY(pins.remove(0));
    // Memory now holds one pin, the file still the two it had when the keeper let go of it.
    QCOMPARE(BookmarkFile::load(path).pins.size(), std::size_t(2));
    // A recording started without pins makes no file.
    TargetPins none;
    TargetPinsKeeper quiet(none);
    const QString other = BookmarkFile::pathFor(dir.filePath(QStringLiteral("other.DB")));
    quiet.useFile(other, false);
    QVERIFY(!QFile::exists(other));
}

void tst_TargetPins::playedRecordingShowsItsPins()
{
    QTemporaryDir dir;
    const QString path = BookmarkFile::pathFor(dir.filePath(QStringLiteral("run.DB")));
    const std::vector<TargetPin> kept { { 4, 10, 20, 30, QStringLiteral("kept") } };
    QString error;
    QVERIFY(BookmarkFile::save(path, { { 1, 2, 3, QString() } }, &error, kept));
    TargetPins pins;
    pins.drop(1, 1, 1);
    TargetPinsKeeper keeper(pins);
    QSignalSpy tips(&keeper, &TargetPinsKeeper::sigTipsCMD);
    keeper.useFile(path, true);
    QCOMPARE(pins.pins(), kept);
    QCOMPARE(tips.count(), 0);
    // The number goes on from the loaded pin 4, not from the pin dropped before loading, and the
    // new pin is saved into the played recording's file.
    QCOMPARE(pins.drop(11, 21, 31), 5);
    QCOMPARE(BookmarkFile::load(path).pins, pins.pins());
    QCOMPARE(BookmarkFile::load(path).marks.size(), std::size_t(1));
}

void tst_TargetPins::fileThatCannotBeReadIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = BookmarkFile::pathFor(dir.filePath(QStringLiteral("run.DB")));
    // JSON cut off in the middle of its first mark, so it does not parse although its start looks
    // right.
    const QByteArray damaged = R"({"format":"vantorviewer-marks","version":1,"marks":[{"frame":)";
    QVERIFY(RecordFixtures::writeFile(path, damaged));
    TargetPins pins;
    TargetPinsKeeper keeper(pins);
    QSignalSpy tips(&keeper, &TargetPinsKeeper::sigTipsCMD);
    keeper.useFile(path, true);
    QCOMPARE(pins.count(), 0);
    pins.drop(1, 2, 3);
    pins.drop(4, 5, 6);
    // Saving the two new pins would overwrite the damaged text and lose what it still holds, so
    // the file must stay the same byte for byte.
    QCOMPARE(RecordFixtures::readFile(path), damaged);
    // One tip, not one per change.
    QCOMPARE(tips.count(), 1);
    QVERIFY2(tips.first().first().toString().contains(path),
        qPrintable(tips.first().first().toString()));
}

QTEST_GUILESS_MAIN(tst_TargetPins)
#include "tst_TargetPins.moc"
