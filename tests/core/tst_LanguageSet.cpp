#include "core/LanguageSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The language switcher against the catalogues the build compiled into the
// resources. The expected texts are kept apart from the catalogue sources, in
// tests/core/data, one row per catalogue entry.
class tst_LanguageSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void everyCatalogueEntry_data();
    void everyCatalogueEntry();
    void catalogueHoldsEveryEntry();
    void firstRunStartsInChineseAndStoresIt();
    void choiceIsAppliedAtNextStart();
    void unknownCodeKeepsCurrentAndStoresIt_data();
    void unknownCodeKeepsCurrentAndStoresIt();
    void indexAndName_data();
    void indexAndName();
    void translatorIsInstalledOnce();

private:
    QString storedLanguage() const
    {
        return QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"))
            .value(QStringLiteral("Language"))
            .toString();
    }

    QTemporaryDir m_settingsDir;
    struct Entry {
        QString context, source, english;
    };
    QList<Entry> m_entries;
};

void tst_LanguageSet::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // The language lives in the user's native store; keep the test's apart.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());

    QFile file(QStringLiteral(VV_CATALOGUE_TABLE));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (line.startsWith('#') || line.isEmpty())
            continue;
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 3);
        m_entries.append({ fields[0], fields[1], fields[2] });
    }
}

void tst_LanguageSet::init()
{
    QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp")).clear();
}

void tst_LanguageSet::everyCatalogueEntry_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    for (const Entry &entry : std::as_const(m_entries))
        QTest::addRow("%s %s", qPrintable(entry.context), qPrintable(entry.source))
            << entry.context << entry.source << entry.english;
}

void tst_LanguageSet::everyCatalogueEntry()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    const QByteArray ctx = context.toUtf8();
    const QByteArray src = source.toUtf8();

    LanguageSet languages(QCoreApplication::instance(), nullptr);
    languages.setLanguage(QStringLiteral("en_US"));
    QCOMPARE(languages.getCurrentLanguage(), QStringLiteral("en_US"));
    QCOMPARE(QCoreApplication::translate(ctx.constData(), src.constData()), english);

    languages.setLanguage(QStringLiteral("zh_CN"));
    QCOMPARE(languages.getCurrentLanguage(), QStringLiteral("zh_CN"));
    QCOMPARE(QCoreApplication::translate(ctx.constData(), src.constData()), source);
}

void tst_LanguageSet::catalogueHoldsEveryEntry()
{
    // The table itself: 245 entries, none repeated within its context.
    QCOMPARE(m_entries.size(), 245);
    QSet<QString> keys;
    for (const Entry &entry : std::as_const(m_entries))
        keys.insert(entry.context + QChar(0) + entry.source);
    QCOMPARE(keys.size(), 245);
}

void tst_LanguageSet::firstRunStartsInChineseAndStoresIt()
{
    QVERIFY(storedLanguage().isEmpty());
    LanguageSet languages(QCoreApplication::instance(), nullptr);
    QCOMPARE(languages.getCurrentLanguage(), QStringLiteral("zh_CN"));
    QCOMPARE(storedLanguage(), QStringLiteral("zh_CN"));
    QCOMPARE(QCoreApplication::translate("FunctionBtn", "连接"), QStringLiteral("连接"));
}

void tst_LanguageSet::choiceIsAppliedAtNextStart()
{
    {
        LanguageSet languages(QCoreApplication::instance(), nullptr);
        languages.setLanguage(QStringLiteral("en_US"));
        QCOMPARE(storedLanguage(), QStringLiteral("en_US"));
    }
    LanguageSet next(QCoreApplication::instance(), nullptr);
    QCOMPARE(next.getCurrentLanguage(), QStringLiteral("en_US"));
    QCOMPARE(QCoreApplication::translate("FunctionBtn", "连接"), QStringLiteral("Connect"));
}

void tst_LanguageSet::unknownCodeKeepsCurrentAndStoresIt_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("english");
    QTest::newRow("de_DE after English") << "en_US"
                                         << "de_DE"
                                         << "Range";
    QTest::newRow("de_DE after Chinese") << "zh_CN"
                                         << "de_DE"
                                         << "距离";
    QTest::newRow("empty after English") << "en_US"
                                         << ""
                                         << "Range";
    QTest::newRow("en_us (case) after Chinese") << "zh_CN"
                                                << "en_us"
                                                << "距离";
}

void tst_LanguageSet::unknownCodeKeepsCurrentAndStoresIt()
{
    QFETCH(QString, before);
    QFETCH(QString, code);
    QFETCH(QString, english);
    LanguageSet languages(QCoreApplication::instance(), nullptr);
    languages.setLanguage(before);
    QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp")).clear();
    languages.setLanguage(code);
    QCOMPARE(languages.getCurrentLanguage(), before);
    QCOMPARE(storedLanguage(), before);
    QCOMPARE(QCoreApplication::translate("MaxDistSlider", "距离"), english);
}

void tst_LanguageSet::indexAndName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("askIndex");
    QTest::addColumn<QString>("name");
    QTest::newRow("zh_CN") << "zh_CN" << 0 << 0 << "zh_CN";
    QTest::newRow("en_US") << "en_US" << 1 << 1 << "en_US";
    QTest::newRow("fr_FR, index 5") << "fr_FR" << 0 << 5 << "zh_CN";
    QTest::newRow("empty, index -1") << "" << 0 << -1 << "zh_CN";
}

void tst_LanguageSet::indexAndName()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(int, askIndex);
    QFETCH(QString, name);
    LanguageSet languages(QCoreApplication::instance(), nullptr);
    QCOMPARE(languages.getLanguageIdx(code), index);
    QCOMPARE(languages.getLanguageName(askIndex), name);
}

void tst_LanguageSet::translatorIsInstalledOnce()
{
    {
        LanguageSet languages(QCoreApplication::instance(), nullptr);
        for (int i = 0; i < 5; ++i) {
            languages.setLanguage(QStringLiteral("en_US"));
            languages.setLanguage(QStringLiteral("zh_CN"));
        }
        languages.setLanguage(QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::translate("GammaSlider", "对比度"), QStringLiteral("Gamma"));
    }
    // Gone with its owner: had it been installed more than once, a copy of the
    // pointer would stay behind and still translate (or crash).
    QCOMPARE(QCoreApplication::translate("GammaSlider", "对比度"), QStringLiteral("对比度"));
}

QTEST_GUILESS_MAIN(tst_LanguageSet)
#include "tst_LanguageSet.moc"
