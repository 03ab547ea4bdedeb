/*
 * Checks how the settings object loads, changes, saves and resets its values across two INI files,
 * and how unusable files and older stores are handled. A typical case prepares files, constructs
 * the object, drives its setters while signal spies count notifications, and then reads the result
 * through a separate QSettings or a second object. Inner scopes matter: they destroy the writer,
 * and so let it flush, before the next reader looks. Sonar values go to advanceConfig.ini; window,
 * colour and sector values go to positionConfig.ini.
 */
#include "core/IniInfo.h"
#include "core/SettingsFileCheck.h"
#include "core/SettingsLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Every case runs in a fresh temporary working directory, where the settings
// files live.
class tst_IniInfo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRunUsesDefaultsAndWritesNothing();
    void roundTrip();
    void unchangedValueWritesNothing_data();
    void unchangedValueWritesNothing();
    void valuesAreNotRangeChecked();
    void reSettingNotifiesWidthTwice();
    void reSettingRestoresDisplayValuesOnly();
    void unrelatedKeysKeepDefaults();
    void partialFileAndBadNumbers();
    void directoryHoldsTheFiles();
    void unwritableFileIsReportedOnce();
    void migration_data();
    void migration();
    void unusableFileIsKeptAsideAndDefaultsStand_data();
    void unusableFileIsKeptAsideAndDefaultsStand();
    void writeDoesNotFollowALinkMadeLater();
    void storesOfEarlierVersionsCarriedOverOnce();

private:
    QString path(const QString &file) const { return m_dir->filePath(file); }
    // What another reader sees in the file after the object released it.
    QVariant valueInFile(const QString &file, const QString &key) const
    {
        return QSettings(path(file), QSettings::IniFormat).value(key);
    }

    // Held by pointer so that init() can give each case a new folder and cleanup() can delete it
    // at a chosen moment.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDir;
};

void tst_IniInfo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void tst_IniInfo::cleanup()
{
    // The directory is static state that outlives the objects, so it is cleared here or the next
    // case would look in a deleted folder. The working directory is left before m_dir is reset,
    // because some platforms refuse to remove a folder that is in use as the current one.
    IniInfo::setDirectory(QString());
    QDir::setCurrent(m_previousDir);
    m_dir.reset();
}

void tst_IniInfo::firstRunUsesDefaultsAndWritesNothing()
{
    {
        IniInfo ini;
        QCOMPARE(ini.brightness(), 0);
        QCOMPARE(ini.gamma(), 0.0);
        QCOMPARE(ini.curDist(), 0.0);
        QCOMPARE(ini.windowWidth(), 1024.0);
        QCOMPARE(ini.windowHeight(), 768.0);
        QCOMPARE(ini.exSectorColor(), QStringLiteral("#001d41"));
        QCOMPARE(ini.sectorFontColor(), QStringLiteral("darkgrey"));
        QCOMPARE(ini.sectorLineColor(), QStringLiteral("#7f7f7f"));
        QCOMPARE(ini.colorTable(), 1);
    }
    // Checked after the object is gone, so a write made during destruction would be noticed too.
    QVERIFY(!QFile::exists(path("advanceConfig.ini")));
    QVERIFY(!QFile::exists(path("positionConfig.ini")));
}

void tst_IniInfo::roundTrip()
{
    {
        IniInfo ini;
        // The spies are connected before the first setter. Each setter below runs once with a
        // value other than the default, so a count of 1 rules out both a missing and a doubled
        // notification.
        QSignalSpy brightness(&ini, &IniInfo::brightnessChanged);
        QSignalSpy gamma(&ini, &IniInfo::gammaChanged);
        QSignalSpy curDist(&ini, &IniInfo::curDistChanged);
        QSignalSpy width(&ini, &IniInfo::windowWidthChanged);
        QSignalSpy colour(&ini, &IniInfo::exSectorColorChanged);
        QSignalSpy table(&ini, &IniInfo::colorTableChanged);
        ini.setBrightness(40);
        ini.setGamma(0.65);
        ini.setCurDist(35.5);
        ini.setWindowWidth(1440.0);
        ini.setWindowHeight(900.0);
        ini.setExSectorColor(QStringLiteral("#102030"));
        ini.setSectorFontColor(QStringLiteral("white"));
        ini.setSectorLineColor(QStringLiteral("#ff0000"));
        ini.setColorTable(5);
        for (QSignalSpy *spy : {&brightness, &gamma, &curDist, &width, &colour, &table})
            QCOMPARE(spy->count(), 1);
    }
    // One key from each file is read independently of IniInfo, which pins the key names on disk.
    // The reloaded object alone could not show a wrong name used for both writing and reading.
    QCOMPARE(valueInFile("advanceConfig.ini", "SonarSetting/brightness").toInt(), 40);
    QCOMPARE(valueInFile("positionConfig.ini", "Sector/fontColor").toString(),
             QStringLiteral("white"));

    IniInfo reloaded;
    QCOMPARE(reloaded.brightness(), 40);
    QCOMPARE(reloaded.gamma(), 0.65);
    QCOMPARE(reloaded.curDist(), 35.5);
    QCOMPARE(reloaded.windowWidth(), 1440.0);
    QCOMPARE(reloaded.windowHeight(), 900.0);
    QCOMPARE(reloaded.exSectorColor(), QStringLiteral("#102030"));
    QCOMPARE(reloaded.sectorFontColor(), QStringLiteral("white"));
    QCOMPARE(reloaded.sectorLineColor(), QStringLiteral("#ff0000"));
    QCOMPARE(reloaded.colorTable(), 5);
}

void tst_IniInfo::unchangedValueWritesNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("same");
    QTest::newRow("gamma, default") << QByteArray("gamma") << QVariant(0.0);
    // The sum is a different double from 1024.0, but the relative difference is only about 1e-13,
    // so the setter has to treat it as unchanged.
    QTest::newRow("width, within tolerance")
        << QByteArray("windowWidth") << QVariant(1024.0 + 1e-10);
    QTest::newRow("brightness, default") << QByteArray("brightness") << QVariant(0);
    QTest::newRow("colour, default") << QByteArray("exSectorColor") << QVariant("#001d41");
}

void tst_IniInfo::unchangedValueWritesNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, same);
    {
        IniInfo ini;
        // Looking the property up by name lets one body serve numbers and strings alike.
        // setProperty() goes through the declared write accessor and returns false for an
        // undeclared name, so a misspelt row fails instead of passing with no signal.
        const QMetaProperty meta =
            ini.metaObject()->property(ini.metaObject()->indexOfProperty(property));
        QSignalSpy spy(&ini, meta.notifySignal());
        QVERIFY(ini.setProperty(property, same));
        QCOMPARE(spy.count(), 0);
    }
    QVERIFY(!QFile::exists(path("advanceConfig.ini")));
    QVERIFY(!QFile::exists(path("positionConfig.ini")));
}

void tst_IniInfo::valuesAreNotRangeChecked()
{
    {
        IniInfo ini;
        ini.setBrightness(-5);
        ini.setCurDist(100000.0);
        ini.setGamma(1.5);
        // Connected after gamma is already 1.5, so it counts the next call alone. Adding 1e-14
        // does change the double, yet by less than the tolerance, and no signal may follow.
        QSignalSpy spy(&ini, &IniInfo::gammaChanged);
        ini.setGamma(1.5 + 1e-14);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(ini.brightness(), -5);
        QCOMPARE(ini.curDist(), 100000.0);
    }
    // The out-of-range values must reach the file unaltered as well, not just the object in
    // memory.
    QCOMPARE(valueInFile("advanceConfig.ini", "SonarSetting/brightness").toInt(), -5);
    QCOMPARE(valueInFile("advanceConfig.ini", "SonarSetting/curDist").toDouble(), 100000.0);
    QCOMPARE(valueInFile("advanceConfig.ini", "SonarSetting/gamma").toDouble(), 1.5);
}

void tst_IniInfo::reSettingNotifiesWidthTwice()
{
    {
        IniInfo ini;
        QSignalSpy width(&ini, &IniInfo::windowWidthChanged);
        QSignalSpy height(&ini, &IniInfo::windowHeightChanged);
        QSignalSpy colour(&ini, &IniInfo::exSectorColorChanged);
        // Everything is at its default here, yet the width still notifies twice and ends at 1024
        // again. Height and colour go through the usual unchanged-value path and stay silent.
        ini.f_reSetting();
        QCOMPARE(width.count(), 2);
        QCOMPARE(height.count(), 0);
        QCOMPARE(colour.count(), 0);
        QCOMPARE(ini.windowWidth(), 1024.0);
    }
    // The width was written although its final value equals the default. The height never changed,
    // so its key must be absent from the file.
    QCOMPARE(valueInFile("positionConfig.ini", "Window/width").toDouble(), 1024.0);
    QVERIFY(!valueInFile("positionConfig.ini", "Window/height").isValid());
}

void tst_IniInfo::reSettingRestoresDisplayValuesOnly()
{
    {
        IniInfo ini;
        ini.setWindowWidth(800.0);
        ini.setWindowHeight(600.0);
        ini.setExSectorColor(QStringLiteral("black"));
        ini.setSectorFontColor(QStringLiteral("white"));
        ini.setSectorLineColor(QStringLiteral("red"));
        ini.setColorTable(4);
        ini.setBrightness(30);
        ini.setGamma(0.5);
        ini.setCurDist(20.0);
    }
    // A second object loads the values saved above, so the reset acts on stored settings rather
    // than on ones just set in memory.
    IniInfo ini;
    QSignalSpy height(&ini, &IniInfo::windowHeightChanged);
    QSignalSpy font(&ini, &IniInfo::sectorFontColorChanged);
    QSignalSpy table(&ini, &IniInfo::colorTableChanged);
    ini.f_reSetting();
    // The height goes from 600 to 768 in one step, unlike the width with its two notifications.
    // The colour table is outside the reset and keeps both its value 4 and its silence.
    QCOMPARE(height.count(), 1);
    QCOMPARE(font.count(), 1);
    QCOMPARE(table.count(), 0);
    QCOMPARE(ini.windowWidth(), 1024.0);
    QCOMPARE(ini.windowHeight(), 768.0);
    QCOMPARE(ini.exSectorColor(), QStringLiteral("#001d41"));
    QCOMPARE(ini.sectorFontColor(), QStringLiteral("darkgrey"));
    QCOMPARE(ini.sectorLineColor(), QStringLiteral("#7f7f7f"));
    QCOMPARE(ini.colorTable(), 4);
    QCOMPARE(ini.brightness(), 30);
    QCOMPARE(ini.gamma(), 0.5);
    QCOMPARE(ini.curDist(), 20.0);
}

void tst_IniInfo::unrelatedKeysKeepDefaults()
{
    {
        // The files exist but lack the expected keys, so defaults have to be chosen key by key,
        // not by whether a file is present. Both QSettings flush when the scope closes, before
        // IniInfo reads.
        QSettings advance(path("advanceConfig.ini"), QSettings::IniFormat);
        advance.setValue("Other/key", 7);
        QSettings position(path("positionConfig.ini"), QSettings::IniFormat);
        position.setValue("Other/key", "x");
    }
    IniInfo ini;
    QCOMPARE(ini.brightness(), 0);
    QCOMPARE(ini.gamma(), 0.0);
    QCOMPARE(ini.curDist(), 0.0);
    QCOMPARE(ini.windowWidth(), 1024.0);
    QCOMPARE(ini.windowHeight(), 768.0);
    QCOMPARE(ini.exSectorColor(), QStringLiteral("#001d41"));
    QCOMPARE(ini.colorTable(), 1);
}

void tst_IniInfo::partialFileAndBadNumbers()
{
    {
        QSettings advance(path("advanceConfig.ini"), QSettings::IniFormat);
        advance.setValue("SonarSetting/brightness", "bright");
        advance.setValue("SonarSetting/curDist", 42.5);
        QSettings position(path("positionConfig.ini"), QSettings::IniFormat);
        position.setValue("Color/ColorTable", 6);
        position.setValue("Window/width", "wide");
    }
    IniInfo ini;
    // Text that is no number converts to 0, which for brightness happens to equal the default. The
    // width below tells the two cases apart: the present but unreadable "wide" gives 0.0, while
    // the missing height gives its default 768.0.
    QCOMPARE(ini.brightness(), 0);
    QCOMPARE(ini.curDist(), 42.5);
    QCOMPARE(ini.gamma(), 0.0);
    QCOMPARE(ini.colorTable(), 6);
    QCOMPARE(ini.windowWidth(), 0.0);
    QCOMPARE(ini.windowHeight(), 768.0);
    QCOMPARE(ini.sectorLineColor(), QStringLiteral("#7f7f7f"));
}

void tst_IniInfo::directoryHoldsTheFiles()
{
    QVERIFY(QDir().mkpath("config/vantorviewer"));
    // Set before the object is constructed, since the files are loaded from this folder when it
    // starts.
    IniInfo::setDirectory(path("config/vantorviewer"));
    {
        IniInfo ini;
        ini.setCurDist(30);
        ini.setColorTable(4);
    }
    QCOMPARE(valueInFile("config/vantorviewer/advanceConfig.ini", "SonarSetting/curDist").toDouble(),
             30.0);
    QCOMPARE(valueInFile("config/vantorviewer/positionConfig.ini", "Color/ColorTable").toInt(), 4);
    QVERIFY(!QFile::exists(path("advanceConfig.ini")));
    QVERIFY(!QFile::exists(path("positionConfig.ini")));
    // The next run there reads them back.
    IniInfo again;
    QCOMPARE(again.curDist(), 30.0);
    QCOMPARE(again.colorTable(), 4);
}

void tst_IniInfo::unwritableFileIsReportedOnce()
{
    // A folder where the file should be: no settings store can write it, root or not.
    QVERIFY(QDir().mkdir(path("advanceConfig.ini")));
    IniInfo ini;
    // Connected before the first write, so the single report is caught with the file path as its
    // first argument.
    QSignalSpy notSaved(&ini, &IniInfo::sigNotSaved);
    QSignalSpy brightness(&ini, &IniInfo::brightnessChanged);
    ini.setBrightness(7);
    QCOMPARE(notSaved.size(), 1);
    QVERIFY(notSaved[0][0].toString().endsWith("advanceConfig.ini"));
    // The run goes on with the value; a second failure is not reported again.
    QCOMPARE(ini.brightness(), 7);
    QCOMPARE(brightness.size(), 1);
    // Gamma belongs to the same file as brightness. This is the second failed write to it, and the
    // count must stay at 1.
    ini.setGamma(2.5);
    QCOMPARE(notSaved.size(), 1);
    // The other file is fine.
    ini.setColorTable(3);
    QCOMPARE(notSaved.size(), 1);
    // ini is still alive here, so the value has to be visible to another reader without waiting
    // for the object to be destroyed.
    QCOMPARE(valueInFile("positionConfig.ini", "Color/ColorTable").toInt(), 3);
}

void tst_IniInfo::migration_data()
{
    QTest::addColumn<bool>("inWorkingDir");
    QTest::addColumn<bool>("inConfigDir");
    // The text found in the configuration folder afterwards: "old" means the working-directory
    // file was copied, "new" means the existing one was left in place, and empty means there is no
    // such key.
    QTest::addColumn<QString>("expected");
    QTest::newRow("first installed run") << true << false << "old";
    QTest::newRow("already there") << true << true << "new";
    QTest::newRow("nothing to take") << false << false << "";
}

void tst_IniInfo::migration()
{
    QFETCH(bool, inWorkingDir);
    QFETCH(bool, inConfigDir);
    QFETCH(QString, expected);
    // Only the path is built here. In the first row the folder does not exist yet, so migrate()
    // has to create it before copying.
    const QString config = path("config/vantorviewer");
    // The temporary QSettings is destroyed at the end of the statement, which flushes the file
    // before migrate() looks for it.
    if (inWorkingDir)
        QSettings(path("advanceConfig.ini"), QSettings::IniFormat).setValue("SonarSetting/gamma", "old");
    if (inConfigDir) {
        QVERIFY(QDir().mkpath(config));
        QSettings(config + "/advanceConfig.ini", QSettings::IniFormat)
            .setValue("SonarSetting/gamma", "new");
    }
    const QStringList copied = SettingsLocation::migrate(m_dir->path(), config, IniInfo::fileNames());
    // The result lists bare names of files really copied. With a source and no target it is
    // advanceConfig.ini; with a target present, or with no source, it is empty. positionConfig.ini
    // exists in no row and so never appears.
    QCOMPARE(copied, inWorkingDir && !inConfigDir ? QStringList { "advanceConfig.ini" } : QStringList {});
    QCOMPARE(valueInFile("config/vantorviewer/advanceConfig.ini", "SonarSetting/gamma").toString(),
             expected);
    QVERIFY(!QFile::exists(config + "/positionConfig.ini"));
    // The working-directory file stays where it was.
    QCOMPARE(QFile::exists(path("advanceConfig.ini")), inWorkingDir);
    // Once taken over, a second start copies nothing.
    QVERIFY(SettingsLocation::migrate(m_dir->path(), config, IniInfo::fileNames()).isEmpty());
}

void tst_IniInfo::unusableFileIsKeptAsideAndDefaultsStand_data()
{
    QTest::addColumn<QString>("kind");
    // The start of the expected problem text. Only the prefix is compared, so the message may go
    // on with details such as a size.
    QTest::addColumn<QString>("problem");
    QTest::newRow("binary garbage") << "binary"
                                    << "not INI text";
    QTest::newRow("text that is not INI") << "text"
                                          << "not INI text";
    QTest::newRow("oversized (101 MB)") << "oversized"
                                        << "larger than";
    QTest::newRow("link out of the folder") << "symlink"
                                            << "symbolic link";
}

void tst_IniInfo::unusableFileIsKeptAsideAndDefaultsStand()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString file = path("advanceConfig.ini");
    // A valid settings file outside the folder, which a link may point to.
    QVERIFY(QDir().mkpath(path("elsewhere")));
    const QString outside = path("elsewhere/victim.ini");
    // Valid settings with a telling value: if the link were followed, brightness would read 99
    // instead of the default 0.
    const QByteArray outsideText = "[SonarSetting]\nbrightness=99\n";
    {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(outsideText);
    }
    QByteArray original;
    // The NUL byte is appended as its own array because building a QByteArray from a character
    // pointer stops at the first NUL. The array starts with a valid section and key, so the bytes
    // after them have to be what rules the file out.
    if (kind == "binary")
        original = QByteArray("[SonarSetting]\nbrightness=5\n") + QByteArray(1, '\0')
            + QByteArray("\x01\xff\xfe garbage");
    else if (kind == "text")
        original = "brightness 5\nthis is no settings file\n";
    if (kind == "symlink") {
        QVERIFY(QFile::link(outside, file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "oversized") {
            // Sparse: 101 MB that take no disk space; read whole they would
            // take hundreds of MB of memory.
            QVERIFY(f.write("[SonarSetting]\nbrightness=5\n") > 0);
            // The text at the start is valid INI, so size is the only ground for refusing this
            // file.
            QVERIFY(f.resize(101LL * 1024 * 1024));
        } else {
            QCOMPARE(f.write(original), qint64(original.size()));
        }
    }

    IniInfo ini;
    // The prepared files say 5 or 99, so 0 shows that nothing was taken from them, not even from
    // the readable beginning.
    QCOMPARE(ini.brightness(), 0);
    QCOMPARE(ini.setAsideFiles().size(), 1);
    const QString keptAs = file + ".damaged";
    QCOMPARE(ini.setAsideFiles().constFirst(), "advanceConfig.ini -> " + keptAs);
    // The check is run again on the renamed file: it must still show the same problem, which means
    // that the original was moved and not cleaned up or replaced.
    QVERIFY2(SettingsFileCheck::problem(keptAs).startsWith(problem),
        qPrintable(SettingsFileCheck::problem(keptAs)));
    // Kept as it was, under the new name.
    if (kind == "symlink") {
        // The link itself was renamed and still points outside; its target was neither moved nor
        // copied.
        QCOMPARE(QFileInfo(keptAs).symLinkTarget(), outside);
    } else if (kind == "oversized") {
        QCOMPARE(QFileInfo(keptAs).size(), 101LL * 1024 * 1024);
    } else {
        QFile f(keptAs);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), original);
    }
    // The next write makes a plain file in the folder; nothing outside changes.
    ini.setBrightness(7);
    // With the old file out of the way, this name is free for a new plain file. Had the link
    // stayed, the write could have landed in the file outside.
    QVERIFY(!QFileInfo(file).isSymLink());
    QCOMPARE(valueInFile("advanceConfig.ini", "SonarSetting/brightness").toInt(), 7);
    QFile victim(outside);
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), outsideText);
    // The other file was fine and is not reported.
    QVERIFY(!QFile::exists(path("positionConfig.ini.damaged")));
}

void tst_IniInfo::writeDoesNotFollowALinkMadeLater()
{
    IniInfo ini;
    // Nothing exists at construction, so the check made at start has nothing to set aside. The
    // link appears afterwards, and it has to be noticed at the moment of writing.
    QVERIFY(ini.setAsideFiles().isEmpty());
    QSignalSpy notSaved(&ini, &IniInfo::sigNotSaved);
    const QString outside = path("victim.txt");
    {
        QFile f(outside);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me\n");
    }
    QVERIFY(QFile::link(outside, path("positionConfig.ini")));
    ini.setColorTable(5);
    // The refused write still leaves the new value in use for this run, and the refusal is
    // reported through the same signal as an unwritable file.
    QCOMPARE(ini.colorTable(), 5);
    QCOMPARE(notSaved.size(), 1);
    QFile f(outside);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me\n"));
}

void tst_IniInfo::storesOfEarlierVersionsCarriedOverOnce()
{
    // Sends user-scope stores into the temporary folder, so the real settings of whoever runs the
    // test stay untouched. It affects only QSettings objects created after it and therefore comes
    // first.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path("native"));
    QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"))
        .setValue(QStringLiteral("Language"), QStringLiteral("en_US"));
    QSettings(QStringLiteral("nothing"), QStringLiteral("vantorviewer"))
        .setValue(QStringLiteral("Display/colorTable"), 4);
    const QList<QPair<QString, QString>> legacy = SettingsLocation::legacyStores();
    {
        QSettings target(QStringLiteral("vantorviewer"), QStringLiteral("vantorviewer"));
        // The two old stores hold one key each and the first call returns 2. The reads that follow
        // go through the same target object, so the values are available at once.
        QCOMPARE(SettingsLocation::carryOver(target, legacy), 2);
        QCOMPARE(target.value(QStringLiteral("Language")).toString(), QStringLiteral("en_US"));
        QCOMPARE(target.value(QStringLiteral("Display/colorTable")).toInt(), 4);
        QVERIFY(target.fileName().endsWith(QStringLiteral("/vantorviewer/vantorviewer.conf")));
    }
    // Changed in the new store, then an old one changes: nothing is copied again.
    QSettings(QStringLiteral("vantorviewer"), QStringLiteral("vantorviewer"))
        .setValue(QStringLiteral("Language"), QStringLiteral("zh_CN"));
    QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"))
        .setValue(QStringLiteral("Language"), QStringLiteral("en_US"));
    // A new object reads the store from disk, so what stops a second copy has to be found in
    // stored state and not in the earlier object. Copying again would put en_US back over zh_CN.
    QSettings target(QStringLiteral("vantorviewer"), QStringLiteral("vantorviewer"));
    QCOMPARE(SettingsLocation::carryOver(target, legacy), 0);
    QCOMPARE(target.value(QStringLiteral("Language")).toString(), QStringLiteral("zh_CN"));
}

// The settings object needs no window system, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(tst_IniInfo)
#include "tst_IniInfo.moc"
