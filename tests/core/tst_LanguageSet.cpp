/*
 * Runs LanguageSet against its observable effects: what QCoreApplication::translate returns, and
 * which code lies in the settings store. initTestCase points QSettings at a temporary folder and
 * reads two tab-separated tables, which the row builders and the catalogue checks then use, so it
 * has to succeed before anything else runs. init empties the store before each test function and
 * data row, so no test sees the choice of an earlier one. The .ts catalogues are compared with the
 * tables, and the marked texts found by lupdate are looked up in the compiled English catalogue.
 * Two tests start another process: lupdate itself, and this same program under a different locale.
 */
#include "core/LanguageSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <cstdio>
#include <memory>

// The language switcher against the catalogues the build compiled into the
// resources. The expected texts are kept apart from the catalogue sources, in
// tests/core/data, one row per catalogue entry: the first catalogue in one
// table, the texts added since in another.
class tst_LanguageSet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void everyCatalogueEntry_data();
    void everyCatalogueEntry();
    void catalogueHoldsEveryEntry();
    void sourceCataloguesHoldTheTablesAndNothingElse_data();
    void sourceCataloguesHoldTheTablesAndNothingElse();
    void everyMarkedTextHasEnglish_data();
    void everyMarkedTextHasEnglish();
    void firstRunFollowsSystemLanguage_data();
    void firstRunFollowsSystemLanguage();
    void firstRunProbe();
    void languageForLocale_data();
    void languageForLocale();
    void choiceIsAppliedAtNextStart();
    void unknownCodeKeepsCurrentAndStoresIt_data();
    void unknownCodeKeepsCurrentAndStoresIt();
    void indexAndName_data();
    void indexAndName();
    void translatorIsInstalledOnce();
    void qtOwnTextsFollowTheLanguage_data();
    void qtOwnTextsFollowTheLanguage();

private:
    // Opens the store afresh on each call and sees what other QSettings objects in this process
    // have written, without a sync(). A missing key gives an empty string, which the tests read as
    // nothing stored.
    QString storedLanguage() const
    {
        return QSettings().value(QStringLiteral("Language")).toString();
    }

    // A member, so that the folder outlives every test and is removed with the test object.
    QTemporaryDir m_settingsDir;
    // One table row. The source text serves twice: as the key for the lookup and as the text
    // expected back in Chinese.
    struct Entry {
        QString context, source, english;
    };
    // The first table has a fixed size, checked in catalogueHoldsEveryEntry; new texts go into the
    // added one, which may grow.
    QList<Entry> m_entries;
    QList<Entry> m_added;
};

namespace {

// The NUL keeps the two parts apart: without it, context "Ab" with source "c" and context "A" with
// source "bc" would both give "Abc".
QString keyOf(const QString &context, const QString &source)
{
    return context + QChar(0) + source;
}

// The comment is the disambiguation given to translate(). keyOf leaves it out, so two messages
// that differ only there count as the same text.
struct Message {
    QString context, source, comment;
};

// The messages of a .ts file, as lupdate writes it and as the catalogues are kept.
QList<Message> readTs(const QString &path, QString *error)
{
    // The error string is written only on failure, so callers pass an empty one and test it
    // afterwards. What was read before an XML error is still returned.
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return messages;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() && !xml.isEndElement())
            continue;
        // A view into the reader's own data, good only until the reader moves on. Each branch
        // below therefore compares it before readElementText() is called.
        const QStringView name = xml.name();
        if (xml.isEndElement()) {
            // Added at the closing tag, when the source and comment inside have been read. The
            // translation element is skipped, so an unfinished or obsolete message counts like any
            // other.
            if (name == u"message")
                messages.append(message);
            continue;
        }
        // A context's name stands before its messages, so the current context can be copied into
        // each new message. Clearing the other two fields keeps a comment from leaking into the
        // next message.
        if (name == u"message")
            message = { context, {}, {} };
        else if (name == u"name")
            context = xml.readElementText();
        else if (name == u"source")
            message.source = xml.readElementText();
        else if (name == u"comment")
            message.comment = xml.readElementText();
    }
    // An XML error also makes atEnd() true and so ends the loop; this check tells a damaged or
    // cut-off file from a complete one.
    if (xml.hasError())
        *error = xml.errorString();
    return messages;
}

} // namespace

void tst_LanguageSet::initTestCase()
{
    QVERIFY(m_settingsDir.isValid());
    // The language lives in the user's native store; keep the test's apart.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // The application's store, as main names it.
    QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer"));
    // Both names must be set before the first QSettings() without arguments, which finds its place
    // in the store through them.
    QCoreApplication::setApplicationName(QStringLiteral("vantorviewer"));

    // The checks inside return from the lambda only, not from initTestCase, which is why the
    // caller asks for a failure after the first table.
    const auto read = [](const char *path, QList<Entry> *entries) {
        QFile file(QString::fromUtf8(path));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), path);
        while (!file.atEnd()) {
            // Text mode has turned "\r\n" into "\n", and chopped(1) takes that off. It removes one
            // character whatever it is, so the last row needs its newline too.
            const QString line = QString::fromUtf8(file.readLine()).chopped(1);
            if (line.startsWith('#') || line.isEmpty())
                continue;
            // Empty fields are kept by split(), so a row always needs exactly two tabs; a tab
            // inside a text would make a fourth field and fail here.
            const QStringList fields = line.split('\t');
            QCOMPARE(fields.size(), 3);
            entries->append({ fields[0], fields[1], fields[2] });
        }
    };
    read(VV_CATALOGUE_TABLE, &m_entries);
    // Without this the second table would still be read after the first had failed.
    if (QTest::currentTestFailed())
        return;
    read(VV_CATALOGUE_ADDED_TABLE, &m_added);
}

void tst_LanguageSet::init()
{
    // Runs before each data row as well, so every LanguageSet built first in a test starts from an
    // empty store.
    QSettings().clear();
}

void tst_LanguageSet::everyCatalogueEntry_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("english");
    for (const Entry &entry : std::as_const(m_entries))
        QTest::addRow("%s %s", qPrintable(entry.context), qPrintable(entry.source))
            << entry.context << entry.source << entry.english;
    // The prefix lets a failing row show which table it came from.
    for (const Entry &entry : std::as_const(m_added))
        QTest::addRow("added %s %s", qPrintable(entry.context), qPrintable(entry.source))
            << entry.context << entry.source << entry.english;
}

void tst_LanguageSet::everyCatalogueEntry()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, english);
    // translate() takes UTF-8 char pointers. The byte arrays are named variables because
    // constData() points into them and has to stay valid for both lookups.
    const QByteArray ctx = context.toUtf8();
    const QByteArray src = source.toUtf8();

    LanguageSet languages(QCoreApplication::instance(), nullptr);
    // A text missing from the English catalogue comes back as its source, so the comparison below
    // fails wherever the two texts differ.
    languages.setLanguage(QStringLiteral("en_US"));
    QCOMPARE(languages.getCurrentLanguage(), QStringLiteral("en_US"));
    QCOMPARE(QCoreApplication::translate(ctx.constData(), src.constData()), english);

    // Chinese must give the source back, which is also what translate() returns for an unknown
    // text. This shows that the English is gone, not that the Chinese catalogue holds the entry;
    // the comparison of the .ts files covers that.
    languages.setLanguage(QStringLiteral("zh_CN"));
    QCOMPARE(languages.getCurrentLanguage(), QStringLiteral("zh_CN"));
    QCOMPARE(QCoreApplication::translate(ctx.constData(), src.constData()), source);
}

void tst_LanguageSet::catalogueHoldsEveryEntry()
{
    // The table itself: 245 entries, none repeated within its context.
    QCOMPARE(m_entries.size(), 245);
    // A set drops duplicates, so a size equal to the number of rows means that no key came twice.
    QSet<QString> keys;
    for (const Entry &entry : std::as_const(m_entries))
        keys.insert(entry.context + QChar(0) + entry.source);
    QCOMPARE(keys.size(), 245);

    // The added table: no text twice, none already in the first one.
    QVERIFY(!m_added.isEmpty());
    for (const Entry &entry : std::as_const(m_added)) {
        const QString key = keyOf(entry.context, entry.source);
        QVERIFY2(!keys.contains(key), qPrintable(entry.context + ' ' + entry.source));
        // Inserting as the loop goes also catches a text that is repeated within the added table.
        keys.insert(key);
    }
    QCOMPARE(keys.size(), 245 + m_added.size());
}

void tst_LanguageSet::sourceCataloguesHoldTheTablesAndNothingElse_data()
{
    QTest::addColumn<QString>("catalogue");
    // VV_LANGUAGES_DIR has to be a string literal, since it is joined to the file name by literal
    // concatenation.
    QTest::newRow("English") << QStringLiteral(VV_LANGUAGES_DIR "/vela_en_US.ts");
    QTest::newRow("Chinese") << QStringLiteral(VV_LANGUAGES_DIR "/vela_zh_CN.ts");
}

void tst_LanguageSet::sourceCataloguesHoldTheTablesAndNothingElse()
{
    // An entry in a catalogue but in neither table would go untested; the
    // Chinese catalogue must know the same texts as the English one.
    QFETCH(QString, catalogue);
    QString error;
    const QList<Message> messages = readTs(catalogue, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QSet<QString> expected;
    for (const QList<Entry> *table : { &m_entries, &m_added })
        for (const Entry &entry : *table)
            expected.insert(keyOf(entry.context, entry.source));
    QSet<QString> found;
    // Collected rather than checked one by one, so that a single failure names every stray text.
    QStringList unexpected;
    for (const Message &message : messages) {
        const QString key = keyOf(message.context, message.source);
        QVERIFY2(!found.contains(key), qPrintable(message.context + ' ' + message.source));
        found.insert(key);
        if (!expected.contains(key))
            unexpected << message.context + ' ' + message.source;
    }
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(", ")));
    // Nothing found is repeated or unexpected at this point, so equal sizes mean equal sets. With
    // 10 added texts, for instance, both must be 255; a smaller number found means the catalogue
    // lacks an entry.
    QCOMPARE(found.size(), expected.size());
}

void tst_LanguageSet::everyMarkedTextHasEnglish_data()
{
    QTest::addColumn<QString>("folder");
    // A text that must be among those found, so that a scan that finds
    // nothing cannot pass.
    QTest::addColumn<QString>("knownContext");
    QTest::addColumn<QString>("knownSource");
    QTest::newRow("scene") << QStringLiteral(VV_SOURCE_DIR "/qmlsource")
                           << QStringLiteral("FunctionBtn") << QStringLiteral("连接");
    QTest::newRow("classes") << QStringLiteral(VV_SOURCE_DIR "/src") << QStringLiteral("CmdDialog")
                             << QStringLiteral("连接失败：");
}

void tst_LanguageSet::everyMarkedTextHasEnglish()
{
    // Linguist's own scanner finds every qsTr, qsTranslate, tr, translate
    // and QT_TRANSLATE_NOOP text with the context it will be looked up in.
    QFETCH(QString, folder);
    QFETCH(QString, knownContext);
    QFETCH(QString, knownSource);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scanned = dir.filePath(QStringLiteral("scanned.ts"));
    QProcess lupdate;
    // lupdate merges into a .ts file that already exists. Writing to a new one in a temporary
    // folder gives just the texts marked now and leaves the kept catalogues untouched.
    lupdate.start(QStringLiteral(VV_LUPDATE),
        { QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"), folder,
            QStringLiteral("-ts"), scanned });
    // Also false when the program could not be started, not only after the 60 seconds have passed.
    QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
        lupdate.readAllStandardError().constData());

    QString error;
    const QList<Message> messages = readTs(scanned, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Loaded but not installed, and asked directly: QTranslator::translate() gives an empty string
    // for an unknown text, whereas QCoreApplication::translate() would give the source back and
    // hide the gap.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/languages/vela_en_US.qm")));
    bool knownFound = false;
    QStringList missing;
    for (const Message &message : messages) {
        knownFound |= message.context == knownContext && message.source == knownSource;
        const QByteArray context = message.context.toUtf8();
        const QByteArray source = message.source.toUtf8();
        const QByteArray comment = message.comment.toUtf8();
        // A message without a comment is looked up with a null disambiguation, as a plain tr()
        // call does.
        if (english
                .translate(context.constData(), source.constData(),
                    comment.isEmpty() ? nullptr : comment.constData())
                .isEmpty())
            missing << message.context + ' ' + message.source;
    }
    QVERIFY2(knownFound, qPrintable(knownContext + ' ' + knownSource));
    QVERIFY2(
        missing.isEmpty(), qPrintable(QStringLiteral("no English for: ") + missing.join(", ")));
}

void tst_LanguageSet::firstRunFollowsSystemLanguage_data()
{
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Chinese") << QByteArray("zh_CN.UTF-8") << "zh_CN";
    QTest::newRow("Chinese (Taiwan)") << QByteArray("zh_TW.UTF-8") << "zh_CN";
    QTest::newRow("British English") << QByteArray("en_GB.UTF-8") << "en_US";
    QTest::newRow("German") << QByteArray("de_DE.UTF-8") << "en_US";
    QTest::newRow("C") << QByteArray("C") << "en_US";
}

void tst_LanguageSet::firstRunFollowsSystemLanguage()
{
    // The system's locale is read once per process: a first start in a
    // process of its own, with that locale and an empty settings store.
    QFETCH(QByteArray, lang);
    QFETCH(QString, expected);
    QTemporaryDir store;
    QVERIFY(store.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Either variable may carry the language of the machine running the test, so both go and only
    // the row's locale reaches the probe.
    env.remove(QStringLiteral("LANGUAGE"));
    env.remove(QStringLiteral("LC_MESSAGES"));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(lang));
    env.insert(QStringLiteral("VV_FIRST_RUN_STORE"), store.path());
    QProcess probe;
    probe.setProcessEnvironment(env);
    // Given a function name, QTest runs only that function, along with initTestCase and init. The
    // probe therefore needs the tables too.
    probe.start(QCoreApplication::applicationFilePath(), { QStringLiteral("firstRunProbe") });
    QVERIFY(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    QCOMPARE(probe.exitCode(), 0);
    // Searched for within the output, since QTest prints its own lines around it. Both %1 take the
    // same code: for German the line is "first run: en_US stored en_US connect Connect".
    QVERIFY2(out.contains(QStringLiteral("first run: %1 stored %1 connect %2")
                              .arg(expected,
                                  expected == QLatin1String("zh_CN") ? QStringLiteral("连接")
                                                                     : QStringLiteral("Connect"))),
        qPrintable(out));
}

void tst_LanguageSet::firstRunProbe()
{
    const QString storePath = qEnvironmentVariable("VV_FIRST_RUN_STORE");
    // In an ordinary run of the whole program the variable is unset and the probe is skipped.
    if (storePath.isEmpty())
        QSKIP("run by firstRunFollowsSystemLanguage in a process of its own");
    // Replaces the path set in initTestCase. It counts only for QSettings objects built later, so
    // it must come before storedLanguage() and the LanguageSet.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, storePath);
    QVERIFY(storedLanguage().isEmpty());
    LanguageSet languages(QCoreApplication::instance(), nullptr);
    // setLanguage() is not called here: the parent expects construction alone to pick the
    // language, store it and install its texts.
    std::printf("first run: %s stored %s connect %s\n", qPrintable(languages.getCurrentLanguage()),
        qPrintable(storedLanguage()),
        QCoreApplication::translate("FunctionBtn", "连接").toUtf8().constData());
    // Standard output is a pipe here and so buffered; the flush hands the line over at once.
    std::fflush(stdout);
}

void tst_LanguageSet::languageForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zh_CN") << "zh_CN"
                           << "zh_CN";
    QTest::newRow("zh_HK") << "zh_HK"
                           << "zh_CN";
    QTest::newRow("en_US") << "en_US"
                           << "en_US";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "en_US";
    QTest::newRow("C") << "C"
                       << "en_US";
}

void tst_LanguageSet::languageForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // The locale is passed in by hand, so this rule can be checked without a process of its own.
    QCOMPARE(LanguageSet::languageForLocale(QLocale(locale)), expected);
}

void tst_LanguageSet::choiceIsAppliedAtNextStart()
{
    {
        // The inner scope destroys this object before the next is built, as closing the program
        // would. The store is then the only thing that can carry the choice over.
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
    // Holds the text expected after the call, which is Chinese in the rows that start from
    // Chinese.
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
    // Codes are matched with their case, so "en_us" counts as unknown.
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
    // setLanguage(before) is expected to store its code as well. Emptying the store here means
    // that the value found below was written by the call with the unknown code.
    QSettings().clear();
    languages.setLanguage(code);
    QCOMPARE(languages.getCurrentLanguage(), before);
    QCOMPARE(storedLanguage(), before);
    QCOMPARE(QCoreApplication::translate("MaxDistSlider", "距离"), english);
}

void tst_LanguageSet::indexAndName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    // Independent of the column before it: index is the answer expected for the code, askIndex is
    // the question put to getLanguageName.
    QTest::addColumn<int>("askIndex");
    QTest::addColumn<QString>("name");
    QTest::newRow("zh_CN") << "zh_CN" << 0 << 0 << "zh_CN";
    QTest::newRow("en_US") << "en_US" << 1 << 1 << "en_US";
    // An unknown code gives index 0, and an index outside the list, 5 here and -1 below, gives the
    // name at 0.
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
        // Ends on English, because after Chinese the lookup behind the scope would give the source
        // text whether or not a translator had stayed.
        languages.setLanguage(QStringLiteral("en_US"));
        QCOMPARE(QCoreApplication::translate("GammaSlider", "对比度"), QStringLiteral("Gamma"));
    }
    // Gone with its owner: had it been installed more than once, a copy of the
    // pointer would stay behind and still translate (or crash).
    QCOMPARE(QCoreApplication::translate("GammaSlider", "对比度"), QStringLiteral("对比度"));
}

// The file dialogs are Qt's: their buttons come from Qt's catalogue, their
// labels from ours; in English both are Qt's source texts.
void tst_LanguageSet::qtOwnTextsFollowTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Chinese") << QStringLiteral("zh_CN") << QStringLiteral("取消")
                             << QStringLiteral("文件名");
    QTest::newRow("English") << QStringLiteral("en_US") << QStringLiteral("Cancel")
                             << QStringLiteral("File name");
}

void tst_LanguageSet::qtOwnTextsFollowTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, cancel);
    QFETCH(QString, fileName);
    {
        LanguageSet languages(QCoreApplication::instance(), nullptr);
        // Switched there and back, so that a stale catalogue would show.
        languages.setLanguage(language == QLatin1String("zh_CN") ? QStringLiteral("en_US")
                                                                 : QStringLiteral("zh_CN"));
        languages.setLanguage(language);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        QCOMPARE(QCoreApplication::translate("FileDialog", "File name"), fileName);
    }
    // Tells something in the Chinese row only: the translated button text must go together with
    // the LanguageSet that brought it.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// A QCoreApplication is enough for translators and settings, so neither this run nor the probe
// needs a display.
QTEST_GUILESS_MAIN(tst_LanguageSet)
#include "tst_LanguageSet.moc"
