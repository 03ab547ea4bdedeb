/*
 * Checks how a UTC time in milliseconds becomes text under a given machine zone and display
 * choice, and how that choice is stored. Two pieces of process-wide state steer the results: the
 * TZ variable, which stands for the PC's zone, and the display zone held by TimeFormat. Tests set
 * what they need first, and cleanup() puts both back after each row so that no row depends on the
 * one before. The settings go to a temporary directory, which lets the test of TimeDisplay write a
 * choice and read it back as a later start would.
 */
#include "core/InformationCenter.h"
#include "core/TimeDisplay.h"
#include "core/TimeFormat.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

// Times shown to a person: in the PC's zone, in UTC or in UTC+8 as the
// display setting says, always with the zone named.
class tst_TimeFormat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void dateTimeByMachineZoneAndChoice_data();
    void dateTimeByMachineZoneAndChoice();
    void fileStampCarriesTheZone_data();
    void fileStampCarriesTheZone();
    void hubAndDisplayFollowTheChoice();
    void zoneWords_data();
    void zoneWords();

private:
    // Changing the variable is not enough, as the C library may go on using the zone it read
    // before; tzset() makes it read TZ again.
    static void setMachineZone(const QByteArray &zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Null when TZ was not set at all, which cleanup() keeps apart from a variable set to nothing.
    QByteArray m_previousZone;
    QTemporaryDir m_settingsDir;
};

void tst_TimeFormat::initTestCase()
{
    m_previousZone = qgetenv("TZ");
    QVERIFY(m_settingsDir.isValid());
    // Has to run before the first QSettings object is made, since the path applies to objects
    // created afterwards. It keeps the tests away from the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // QSettings() without arguments builds its location from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer"));
    QCoreApplication::setApplicationName(QStringLiteral("vantorviewer"));
}

// Qt Test calls this after each data row, and also after a row that failed.
void tst_TimeFormat::cleanup()
{
    if (m_previousZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", m_previousZone);
    tzset();
    // The display zone is static state, so a choice made by one test would otherwise carry over to
    // the next.
    TimeFormat::setDisplayZone(TimeFormat::Zone::Local);
}

using Zone = TimeFormat::Zone;

// 2026-12-17 13:57:40 UTC (winter in the north) and 2026-07-01 12:00:00 UTC.
constexpr quint64 kWinter = 1797515860000ull;
// Lies in Berlin's daylight saving time, while kWinter does not. Both are needed to show that the
// offset belongs to the time shown and not to the day the test runs.
constexpr quint64 kSummer = 1782907200000ull;

// The zone is written as UTC alone for a zero offset, with hours alone when these suffice, and
// with minutes otherwise, as in UTC+5:30.
void tst_TimeFormat::dateTimeByMachineZoneAndChoice_data()
{
    QTest::addColumn<QByteArray>("machineZone");
    QTest::addColumn<Zone>("choice");
    QTest::addColumn<quint64>("utcMs");
    QTest::addColumn<QString>("text");
    QTest::newRow("PC in UTC") << QByteArray("UTC") << Zone::Local << kWinter
                               << "2026-12-17 13:57:40 UTC";
    QTest::newRow("PC in Berlin, winter")
        << QByteArray("Europe/Berlin") << Zone::Local << kWinter << "2026-12-17 14:57:40 UTC+1";
    QTest::newRow("PC in Berlin, summer")
        << QByteArray("Europe/Berlin") << Zone::Local << kSummer << "2026-07-01 14:00:00 UTC+2";
    QTest::newRow("PC in New York")
        << QByteArray("America/New_York") << Zone::Local << kWinter << "2026-12-17 08:57:40 UTC-5";
    QTest::newRow("PC in Kolkata")
        << QByteArray("Asia/Kolkata") << Zone::Local << kWinter << "2026-12-17 19:27:40 UTC+5:30";
    // For a negative offset with minutes the sign stands once in front: -3:30 takes 13:57:40 back
    // to 10:27:40, and the minutes must not come out negative or the hours as -4.
    QTest::newRow("PC in St John's") << QByteArray("America/St_Johns") << Zone::Local << kWinter
                                     << "2026-12-17 10:27:40 UTC-3:30";
    QTest::newRow("PC in Shanghai")
        << QByteArray("Asia/Shanghai") << Zone::Local << kWinter << "2026-12-17 21:57:40 UTC+8";
    QTest::newRow("UTC chosen, PC in New York")
        << QByteArray("America/New_York") << Zone::Utc << kWinter << "2026-12-17 13:57:40 UTC";
    QTest::newRow("UTC+8 chosen, PC in New York")
        << QByteArray("America/New_York") << Zone::UtcPlus8 << kWinter
        << "2026-12-17 21:57:40 UTC+8";
    // Ten hours after kWinter is 23:57:40 UTC, so eight more hours cross midnight and the date has
    // to move along with the time.
    QTest::newRow("UTC+8 chosen, past midnight")
        << QByteArray("Europe/Berlin") << Zone::UtcPlus8 << quint64(kWinter + 10 * 3600 * 1000)
        << "2026-12-18 07:57:40 UTC+8";
    // Zero is an ordinary time here, not a mark for a missing one.
    QTest::newRow("UTC+8 chosen, epoch")
        << QByteArray("UTC") << Zone::UtcPlus8 << quint64(0) << "1970-01-01 08:00:00 UTC+8";
}

void tst_TimeFormat::dateTimeByMachineZoneAndChoice()
{
    QFETCH(QByteArray, machineZone);
    QFETCH(Zone, choice);
    QFETCH(quint64, utcMs);
    QFETCH(QString, text);
    // Set before the first formatting call, as the Local rows take their offset from it.
    setMachineZone(machineZone);
    QCOMPARE(TimeFormat::dateTime(utcMs, choice), text);
    // The process-wide choice gives the same text.
    TimeFormat::setDisplayZone(choice);
    QCOMPARE(TimeFormat::dateTime(utcMs), text);
}

// Unlike the text of dateTime, the stamps hold no space and no colon, and they end the time with
// milliseconds.
void tst_TimeFormat::fileStampCarriesTheZone_data()
{
    QTest::addColumn<Zone>("choice");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("PC zone") << Zone::Local << "2026-12-17_08-57-40-123_UTC-5";
    QTest::newRow("UTC") << Zone::Utc << "2026-12-17_13-57-40-123_UTC";
    QTest::newRow("UTC+8") << Zone::UtcPlus8 << "2026-12-17_21-57-40-123_UTC+8";
}

void tst_TimeFormat::fileStampCarriesTheZone()
{
    QFETCH(Zone, choice);
    QFETCH(QString, stamp);
    setMachineZone("America/New_York");
    TimeFormat::setDisplayZone(choice);
    // kWinter is a whole second, so the added 123 shows up unchanged as the stamp's milliseconds.
    QCOMPARE(TimeFormat::fileStamp(qint64(kWinter + 123)), stamp);
}

void tst_TimeFormat::hubAndDisplayFollowTheChoice()
{
    setMachineZone("Europe/Berlin");
    // Removes a stored choice, so that the first TimeDisplay starts from the default.
    QSettings().remove(QLatin1String(TimeDisplay::kSettingKey));
    InformationCenter hub;
    {
        TimeDisplay display;
        // Nothing stored: the PC's zone.
        QCOMPARE(display.zone(), int(Zone::Local));
        // Whatever its name says, this method follows the display choice. The hub is not connected
        // to the display object here; the two meet through the zone held by TimeFormat.
        QCOMPARE(hub.fGetBeiJingTimeFromUTC(kWinter), QStringLiteral("2026-12-17 14:57:40 UTC+1"));
        display.setZone(int(Zone::Utc));
        QCOMPARE(hub.fGetBeiJingTimeFromUTC(kWinter), QStringLiteral("2026-12-17 13:57:40 UTC"));
        // The time is passed as a double, which holds a millisecond count of this size exactly.
        QCOMPARE(display.f_text(double(kWinter), display.zone()),
            QStringLiteral("2026-12-17 13:57:40 UTC"));
        // A number that names no zone changes nothing.
        display.setZone(7);
        QCOMPARE(display.zone(), int(Zone::Utc));
        display.setZone(int(Zone::UtcPlus8));
    }
    // The choice is stored as a word and not as the enum's number. It is read after the display
    // object is gone, so it must have been written by then.
    QCOMPARE(QSettings().value(QLatin1String(TimeDisplay::kSettingKey)).toString(),
        QStringLiteral("utc+8"));
    // Resets the process-wide zone, which still holds UTC+8. Without this the last check would
    // pass even if the new object ignored the stored choice.
    TimeFormat::setDisplayZone(Zone::Local);
    // The next start shows the stored choice.
    TimeDisplay next;
    // Constructing the object is enough: it reads the word and also sets the process-wide zone,
    // which the hub's text shows next.
    QCOMPARE(next.zone(), int(Zone::UtcPlus8));
    QCOMPARE(hub.fGetBeiJingTimeFromUTC(kWinter), QStringLiteral("2026-12-17 21:57:40 UTC+8"));
}

void tst_TimeFormat::zoneWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("zone");
    QTest::newRow("local") << "local" << int(Zone::Local);
    QTest::newRow("UTC") << "UTC" << int(Zone::Utc);
    QTest::newRow("utc+8") << "utc+8" << int(Zone::UtcPlus8);
    // -1 stands for a word that names no zone, for which zoneFromWord returns no value.
    QTest::newRow("unknown") << "utc+9" << -1;
}

void tst_TimeFormat::zoneWords()
{
    QFETCH(QString, word);
    QFETCH(int, zone);
    const auto parsed = TimeFormat::zoneFromWord(word);
    QCOMPARE(parsed ? int(*parsed) : -1, zone);
    // The way back gives the lower-case form, so "UTC" is accepted as input but returns as "utc".
    if (parsed)
        QCOMPARE(TimeFormat::zoneWord(*parsed), word.toLower());
}

QTEST_GUILESS_MAIN(tst_TimeFormat)
#include "tst_TimeFormat.moc"
