/*
 * Drives DisplayOrientation against a QSettings store directed to a temporary directory.
 * initTestCase sets the store up once, and init removes the key before each test row, so that no
 * row sees what another left behind. The tests construct an object to read the store, change the
 * choice through setOrientation, then check the store and the number of orientationChanged
 * signals.
 */
#include "core/DisplayOrientation.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The head-up / north-up choice: read from the settings store at start,
// stored as a word when changed, and head-up whenever the store holds
// nothing it knows.
class tst_DisplayOrientation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void storedWordAtStart_data();
    void storedWordAtStart();
    void choiceIsStoredAndRestored_data();
    void choiceIsStoredAndRestored();
    void unknownNumberChangesNothing_data();
    void unknownNumberChangesNothing();

private:
    QTemporaryDir m_settingsDir;
};

using Orientation = DisplayOrientation::Orientation;

void tst_DisplayOrientation::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // Set before the first QSettings object is made, because a new path does not affect existing
    // ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // A QSettings made without arguments finds its store by the organization and application
    // names, so both must be set first.
    QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer"));
    QCoreApplication::setApplicationName(QStringLiteral("vantorviewer"));
}

void tst_DisplayOrientation::init()
{
    QSettings().remove(QLatin1String(DisplayOrientation::kSettingKey));
}

void tst_DisplayOrientation::storedWordAtStart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("orientation");
    // An invalid QVariant means that the key is not written at all, unlike the "empty" row, which
    // stores an empty string.
    QTest::newRow("nothing stored") << QVariant() << int(Orientation::HeadUp);
    QTest::newRow("head-up") << QVariant(QStringLiteral("head-up")) << int(Orientation::HeadUp);
    QTest::newRow("north-up") << QVariant(QStringLiteral("north-up")) << int(Orientation::NorthUp);
    // The stored word is matched with its case, so this falls back to head-up.
    QTest::newRow("other case") << QVariant(QStringLiteral("North-Up")) << int(Orientation::HeadUp);
    QTest::newRow("unknown word") << QVariant(QStringLiteral("course-up"))
                                  << int(Orientation::HeadUp);
    // The store holds words; a number is not taken for an orientation.
    QTest::newRow("a number") << QVariant(1) << int(Orientation::HeadUp);
    QTest::newRow("empty") << QVariant(QString()) << int(Orientation::HeadUp);
}

void tst_DisplayOrientation::storedWordAtStart()
{
    QFETCH(QVariant, stored);
    QFETCH(int, orientation);
    // Written before the object below is constructed, since that is when the store is read.
    if (stored.isValid())
        QSettings().setValue(QLatin1String(DisplayOrientation::kSettingKey), stored);
    DisplayOrientation display;
    QCOMPARE(display.orientation(), orientation);
    QCOMPARE(display.northUp(), orientation == int(Orientation::NorthUp));
}

void tst_DisplayOrientation::choiceIsStoredAndRestored_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("word");
    // How many orientationChanged signals the choice causes: choosing the current orientation
    // again causes none.
    QTest::addColumn<int>("emitted");
    QTest::newRow("to north-up") << int(Orientation::HeadUp) << int(Orientation::NorthUp)
                                 << "north-up" << 1;
    QTest::newRow("back to head-up")
        << int(Orientation::NorthUp) << int(Orientation::HeadUp) << "head-up" << 1;
    QTest::newRow("same choice again")
        << int(Orientation::NorthUp) << int(Orientation::NorthUp) << "north-up" << 0;
}

void tst_DisplayOrientation::choiceIsStoredAndRestored()
{
    QFETCH(int, first);
    QFETCH(int, chosen);
    QFETCH(QString, word);
    QFETCH(int, emitted);
    QSettings().setValue(QLatin1String(DisplayOrientation::kSettingKey),
        DisplayOrientation::word(Orientation(first)));
    {
        // This object lives in a block of its own and is gone before next is built, so next can
        // have the choice only from the store.
        DisplayOrientation display;
        QCOMPARE(display.orientation(), first);
        // The spy is attached after construction, so it counts only what setOrientation causes.
        QSignalSpy changed(&display, &DisplayOrientation::orientationChanged);
        display.setOrientation(chosen);
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(display.orientation(), chosen);
    }
    // QSettings objects of one process share their pending changes, so the new value is visible
    // here without a sync.
    QCOMPARE(QSettings().value(QLatin1String(DisplayOrientation::kSettingKey)).toString(), word);
    // The next start shows the stored choice.
    DisplayOrientation next;
    QCOMPARE(next.orientation(), chosen);
}

void tst_DisplayOrientation::unknownNumberChangesNothing_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("negative") << -1;
    QTest::newRow("past the last") << 2;
}

void tst_DisplayOrientation::unknownNumberChangesNothing()
{
    QFETCH(int, number);
    DisplayOrientation display;
    // Starts from north-up rather than the default; otherwise a fall back to head-up on a bad
    // number would go unnoticed.
    display.setOrientation(int(Orientation::NorthUp));
    // Attached after the first change, so that the valid choice is not counted.
    QSignalSpy changed(&display, &DisplayOrientation::orientationChanged);
    display.setOrientation(number);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(display.orientation(), int(Orientation::NorthUp));
    // The store is checked too, since a refused number must not overwrite the word saved by the
    // valid choice.
    QCOMPARE(QSettings().value(QLatin1String(DisplayOrientation::kSettingKey)).toString(),
        QStringLiteral("north-up"));
}

QTEST_GUILESS_MAIN(tst_DisplayOrientation)

#include "tst_DisplayOrientation.moc"
