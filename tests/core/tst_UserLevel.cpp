/*
 * Checks how the command line is turned into start options and how the chosen user level reaches
 * the hub. The tests pass an argument list to parseArguments and look at the returned fields: a
 * non-empty error means the start is refused, otherwise the level, the start actions and the texts
 * kept for other parts are valid. Some values, such as those of --nav and --serve-view, are
 * carried through as typed, while levels and files are judged during parsing. Tests that need
 * files create them in a temporary directory and put their paths in place of a marker. The last
 * test covers the step after parsing, where a static start level is set before a hub is created.
 */
#include "core/UserLevel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Status = InformationCenter::UserStatus;
// Lets the enum be used as a column type in the test tables.
Q_DECLARE_METATYPE(Status)

class tst_UserLevel : public QObject {
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void refused_data();
    void refused();
    void helpListsTheOption();
    void startActions_data();
    void startActions();
    void refusedWithFiles_data();
    void refusedWithFiles();
    void serveViewTextsAreKept_data();
    void serveViewTextsAreKept();
    void navSourcesAreKept_data();
    void navSourcesAreKept();
    void rendererWordIsKept_data();
    void rendererWordIsKept();
    void hubStartsAtTheChosenLevel_data();
    void hubStartsAtTheChosenLevel();
};

// Two sets of words lead to the same three levels: standard, special and developer, or Lite, Pro
// and Plus. Case does not matter, and without the option the level is Lite.
void tst_UserLevel::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<Status>("level");
    QTest::newRow("none") << QStringList {} << Status::Lite;
    QTest::newRow("standard") << QStringList { "--user-level", "standard" } << Status::Lite;
    QTest::newRow("special") << QStringList { "--user-level", "special" } << Status::Pro;
    QTest::newRow("developer") << QStringList { "--user-level", "developer" } << Status::Plus;
    QTest::newRow("equals form") << QStringList { "--user-level=developer" } << Status::Plus;
    QTest::newRow("Lite") << QStringList { "--user-level", "Lite" } << Status::Lite;
    QTest::newRow("Pro") << QStringList { "--user-level", "Pro" } << Status::Pro;
    QTest::newRow("Plus") << QStringList { "--user-level", "Plus" } << Status::Plus;
    QTest::newRow("upper case") << QStringList { "--user-level", "SPECIAL" } << Status::Pro;
    // A repeated option is no error; the later value replaces the earlier one.
    QTest::newRow("last wins") << QStringList { "--user-level", "pro", "--user-level", "plus" }
                               << Status::Plus;
    // Qt's own options (and their values) are the application object's.
    QTest::newRow("Qt's platform")
        << QStringList { "-platform", "xcb", "--user-level", "special" } << Status::Pro;
    // Options of Qt that take a value must be skipped together with it. If just -qwindowtitle were
    // skipped, its value "x" would be left as a stray argument and refused. The option -reverse
    // has no value, so nothing after it may be swallowed.
    QTest::newRow("Qt's options, both forms") << QStringList { "--platform", "offscreen",
        "-style=Fusion", "-reverse", "--user-level", "developer", "-qwindowtitle", "x" }
                                              << Status::Plus;
}

void tst_UserLevel::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(Status, level);
    // The program's name goes first, as in argv, and the parser must not take it for an argument.
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QVERIFY(!options.showHelp);
    QCOMPARE(options.level, level);
    // No row names a renderer, so this checks the default next to each form of the level.
    QCOMPARE(options.renderer, QStringLiteral("auto"));
}

void tst_UserLevel::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown level") << QStringList { "--user-level", "admin" };
    QTest::newRow("empty level") << QStringList { "--user-level", "" };
    // The option is the last argument, so there is no value to read; this must end in an error and
    // not in the default level.
    QTest::newRow("missing value") << QStringList { "--user-level" };
    QTest::newRow("unknown option") << QStringList { "--level", "developer" };
    // A bare argument has to name an existing file, as startActions and refusedWithFiles show, so
    // a level without its option in front is refused.
    QTest::newRow("stray argument") << QStringList { "developer" };
    QTest::newRow("serve-view without its value") << QStringList { "--serve-view" };
    // An empty value is refused already at this stage, although other texts for this option pass
    // unjudged, as serveViewTextsAreKept shows.
    QTest::newRow("serve-view empty") << QStringList { "--serve-view", "" };
}

void tst_UserLevel::refused()
{
    QFETCH(QStringList, args);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    // Just the presence of an error is checked, so its wording can change without touching this
    // test.
    QVERIFY(!options.error.isEmpty());
    // A refused start never falls back to a level the operator did not ask for silently.
    QVERIFY(!options.showHelp);
}

// Compares pieces of the help text, which leaves room to add options. The usage line is the
// exception: it must be the very start of the text.
void tst_UserLevel::helpListsTheOption()
{
    const auto options = UserLevel::parseArguments({ "vantorviewer", "--help" });
    QVERIFY(options.showHelp);
    QVERIFY(options.helpText.contains("--user-level"));
    QVERIFY(options.helpText.contains("standard|special|developer"));
    QVERIFY(options.helpText.startsWith("Usage: vantorviewer [options]"));
    QVERIFY(options.helpText.contains("--renderer <auto|software|opengl>"));
    QVERIFY(options.helpText.contains("--serve-view <[ADDR:]PORT>"));
    QVERIFY(options.helpText.contains("--serve-view-token <TEXT>"));
    QVERIFY(options.helpText.contains("--nav <SOURCE>"));
    QVERIFY(options.helpText.contains("nmea-serial:DEVICE[:BAUD]"));
}

// Every --nav in order, as typed; nav/NavSourceAddress judges them.
void tst_UserLevel::navSourcesAreKept_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("sources");
    QTest::newRow("none") << QStringList {} << QStringList {};
    QTest::newRow("one") << QStringList { "--nav", "nmea-udp:10110" }
                         << QStringList { "nmea-udp:10110" };
    // Both spellings of the option end up in one list, in the order given, even with another
    // option between them.
    QTest::newRow("two, equals form") << QStringList {
        "--nav=mavlink-udp:14550", "--user-level", "special", "--nav", "nmea-tcp:10.0.0.5:2000"
    } << QStringList { "mavlink-udp:14550", "nmea-tcp:10.0.0.5:2000" };
}

void tst_UserLevel::navSourcesAreKept()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, sources);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    // Comparing whole lists covers the number and the order of the sources as well as their texts.
    QCOMPARE(options.navSources, sources);
}

// The word reaches the options unchanged in both spellings, and giving it next to a level disturbs
// neither.
void tst_UserLevel::rendererWordIsKept_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("renderer");
    QTest::newRow("software") << QStringList { "--renderer", "software" } << "software";
    QTest::newRow("equals form") << QStringList { "--renderer=opengl" } << "opengl";
    QTest::newRow("with a level") << QStringList { "--user-level", "special", "--renderer", "auto" }
                                  << "auto";
}

void tst_UserLevel::rendererWordIsKept()
{
    QFETCH(QStringList, args);
    QFETCH(QString, renderer);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QCOMPARE(options.renderer, renderer);
}

// The live view's options are kept as typed; sharing/ServeViewOptions judges them.
void tst_UserLevel::serveViewTextsAreKept_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("serveView");
    QTest::addColumn<QString>("token");
    // Tells a token that was given but empty from one not given. The token text is the same in
    // both cases, so a caller has to look at this flag.
    QTest::addColumn<bool>("tokenGiven");
    QTest::newRow("none") << QStringList {} << QString() << QString() << false;
    QTest::newRow("port") << QStringList { "--serve-view", "8080" } << "8080" << QString() << false;
    QTest::newRow("address and token")
        << QStringList { "--serve-view=0.0.0.0:81", "--serve-view-token", "s3cret" } << "0.0.0.0:81"
        << "s3cret" << true;
    // A token without --serve-view is accepted here too; the parser does not check that the two
    // come together.
    QTest::newRow("empty token") << QStringList { "--serve-view-token", "" } << QString()
                                 << QString() << true;
    // Shows the limit of the parser's job: a value that is neither a port nor an address still
    // gives no error.
    QTest::newRow("not judged here")
        << QStringList { "--serve-view", "nonsense" } << "nonsense" << QString() << false;
}

void tst_UserLevel::serveViewTextsAreKept()
{
    QFETCH(QStringList, args);
    QFETCH(QString, serveView);
    QFETCH(QString, token);
    QFETCH(bool, tokenGiven);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QCOMPARE(options.serveView, serveView);
    QCOMPARE(options.serveViewToken, token);
    QCOMPARE(options.serveViewTokenGiven, tokenGiven);
}

// "@" in an argument stands for an existing file made by the test.
void tst_UserLevel::startActions_data()
{
    // The four bool columns are the expected actions in order: show the version, list the sonars,
    // list as JSON, open a record.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("json");
    QTest::addColumn<bool>("record");
    QTest::newRow("version") << QStringList { "--version" } << true << false << false << false;
    QTest::newRow("list") << QStringList { "--list-sonars" } << false << true << false << false;
    // --json comes first to show that the order does not matter. It does need --list-sonars
    // somewhere, as refusedWithFiles refuses it alone.
    QTest::newRow("list json") << QStringList { "--json", "--list-sonars" } << false << true << true
                               << false;
    QTest::newRow("record") << QStringList { "@" } << false << false << false << true;
    // More than one file is accepted. Both markers become the same path here, so the expected
    // recordFile is the same whichever of them is kept.
    QTest::newRow("several files") << QStringList { "@", "@" } << false << false << false << true;
    QTest::newRow("record and level")
        << QStringList { "--user-level", "special", "@" } << false << false << false << true;
}

void tst_UserLevel::startActions()
{
    QFETCH(QStringList, args);
    QFETCH(bool, version);
    QFETCH(bool, list);
    QFETCH(bool, json);
    QFETCH(bool, record);
    // Must live until parsing is done, because the parser checks that the file exists and the
    // directory is deleted with this object.
    QTemporaryDir dir;
    const QString file = dir.filePath("run.DB");
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement. It stays empty, so the parser cannot be asking for valid contents.
    QFile(file).open(QIODevice::WriteOnly);
    // The anchors limit the replacement to arguments that are exactly "@", so an option with that
    // character inside would be left alone.
    args.replaceInStrings(QRegularExpression("^@$"), file);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QCOMPARE(options.showVersion, version);
    QCOMPARE(options.listSonars, list);
    QCOMPARE(options.json, json);
    // Rows without a file expect an empty path, so no action may leave something behind in
    // recordFile.
    QCOMPARE(options.recordFile, record ? file : QString());
}

// "@" is the existing file, as in startActions. "@" followed by a name is a path in the same
// directory that the test does not create, and "@." is the directory itself.
void tst_UserLevel::refusedWithFiles_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("json without list") << QStringList { "--json" };
    // One good file does not make up for a missing one: each file given has to exist.
    QTest::newRow("a file and a missing one") << QStringList { "@", "@missing.DB" };
    // Listing sonars and opening a record are separate actions, and asking for both is refused.
    QTest::newRow("list and file") << QStringList { "--list-sonars", "@" };
    QTest::newRow("missing file") << QStringList { "@missing.DB" };
    QTest::newRow("a folder") << QStringList { "@." };
}

void tst_UserLevel::refusedWithFiles()
{
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    const QString file = dir.filePath("run.DB");
    QFile(file).open(QIODevice::WriteOnly);
    args.replaceInStrings(QRegularExpression("^@$"), file);
    // Needs at least one character after "@", so "@missing.DB" becomes that name inside the
    // directory. Arguments replaced by the line above now start with a path and no longer match.
    args.replaceInStrings(QRegularExpression("^@(.+)$"), dir.path() + "/\\1");
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY(!options.error.isEmpty());
    QVERIFY(!options.showHelp);
}

void tst_UserLevel::hubStartsAtTheChosenLevel_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<Status>("level");
    QTest::newRow("developer") << "developer" << Status::Plus;
    QTest::newRow("special") << "special" << Status::Pro;
    QTest::newRow("standard") << "standard" << Status::Lite;
}

void tst_UserLevel::hubStartsAtTheChosenLevel()
{
    QFETCH(QString, word);
    QFETCH(Status, level);
    // The result is optional, so it is checked before it is dereferenced below.
    const auto chosen = UserLevel::fromText(word);
    QVERIFY(chosen.has_value());
    // Has to come before the hub is constructed, as the hub takes over the start level when it is
    // made.
    InformationCenter::setStartUserStatus(*chosen);
    InformationCenter hub;
    QCOMPARE(hub.userStatus(), level);
    // The start level is static and outlives this hub, so it goes back to Lite, the level that
    // parsing gives without an option.
    InformationCenter::setStartUserStatus(Status::Lite);
}

QTEST_GUILESS_MAIN(tst_UserLevel)
#include "tst_UserLevel.moc"
