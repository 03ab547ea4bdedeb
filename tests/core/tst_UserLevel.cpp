#include "core/UserLevel.h"

#include <QTest>

using Status = InformationCenter::UserStatus;
Q_DECLARE_METATYPE(Status)

class tst_UserLevel : public QObject {
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void refused_data();
    void refused();
    void helpListsTheOption();
    void rendererWordIsKept_data();
    void rendererWordIsKept();
    void hubStartsAtTheChosenLevel_data();
    void hubStartsAtTheChosenLevel();
};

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
    QTest::newRow("last wins") << QStringList { "--user-level", "pro", "--user-level", "plus" }
                               << Status::Plus;
}

void tst_UserLevel::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(Status, level);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY2(options.error.isEmpty(), qPrintable(options.error));
    QVERIFY(!options.showHelp);
    QCOMPARE(options.level, level);
    QCOMPARE(options.renderer, QStringLiteral("auto"));
}

void tst_UserLevel::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown level") << QStringList { "--user-level", "admin" };
    QTest::newRow("empty level") << QStringList { "--user-level", "" };
    QTest::newRow("missing value") << QStringList { "--user-level" };
    QTest::newRow("unknown option") << QStringList { "--level", "developer" };
    QTest::newRow("stray argument") << QStringList { "developer" };
}

void tst_UserLevel::refused()
{
    QFETCH(QStringList, args);
    const auto options = UserLevel::parseArguments(QStringList { "vantorviewer" } + args);
    QVERIFY(!options.error.isEmpty());
    // A refused start never falls back to a level the operator did not ask for silently.
    QVERIFY(!options.showHelp);
}

void tst_UserLevel::helpListsTheOption()
{
    const auto options = UserLevel::parseArguments({ "vantorviewer", "--help" });
    QVERIFY(options.showHelp);
    QVERIFY(options.helpText.contains("--user-level"));
    QVERIFY(options.helpText.contains("standard|special|developer"));
    QVERIFY(options.helpText.startsWith("Usage: vantorviewer [options]"));
    QVERIFY(options.helpText.contains("--renderer <auto|software|opengl>"));
}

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
    const auto chosen = UserLevel::fromText(word);
    QVERIFY(chosen.has_value());
    InformationCenter::setStartUserStatus(*chosen);
    InformationCenter hub;
    QCOMPARE(hub.userStatus(), level);
    InformationCenter::setStartUserStatus(Status::Lite);
}

QTEST_GUILESS_MAIN(tst_UserLevel)
#include "tst_UserLevel.moc"
