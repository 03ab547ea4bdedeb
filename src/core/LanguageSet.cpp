#include "LanguageSet.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QSettings>

namespace {

const QString kChinese = QStringLiteral("zh_CN");
const QString kEnglish = QStringLiteral("en_US");
const QString kLanguageKey = QStringLiteral("Language");

// The application's settings store, under its own name (main sets it).
QSettings languageStore()
{
    return QSettings();
}

} // namespace

LanguageSet::LanguageSet(QCoreApplication *application, QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_application(application)
    , m_engine(engine)
    , m_currentLanguage(kChinese)
    , m_languages { kChinese, kEnglish }
{
    loadLanguageSetting();
}

LanguageSet::~LanguageSet()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
    installQtTexts(kEnglish);
}

void LanguageSet::installQtTexts(const QString &language)
{
    if (m_qtInstalled) {
        QCoreApplication::removeTranslator(&m_qtTranslator);
        QCoreApplication::removeTranslator(&m_dialogTranslator);
        m_qtInstalled = false;
    }
    // Qt's texts are English at the source: only Chinese needs catalogues.
    if (language != kChinese || !m_application)
        return;
    const QString qtCatalogues = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!m_qtTranslator.load(QStringLiteral("qtbase_zh_CN"), qtCatalogues))
        qDebug() << "加载翻译文件失败：" << qtCatalogues + QStringLiteral("/qtbase_zh_CN.qm");
    if (!m_dialogTranslator.load(QStringLiteral(":/languages/qtdialogs_zh_CN.qm")))
        qDebug() << "加载翻译文件失败：" << QStringLiteral("qtdialogs_zh_CN");
    QCoreApplication::installTranslator(&m_qtTranslator);
    QCoreApplication::installTranslator(&m_dialogTranslator);
    m_qtInstalled = true;
}

void LanguageSet::setLanguage(const QString &language)
{
    if (language == kChinese || language == kEnglish) {
        // A file that does not load leaves the translator as it was.
        if (m_translator.load(QStringLiteral(":/languages/vela_%1.qm").arg(language)))
            m_currentLanguage = language;
        else
            qDebug() << "加载翻译文件失败：" << language;
    }
    // Installing the same translator twice would stack it; take it out first.
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
    m_installed = m_application && QCoreApplication::installTranslator(&m_translator);
    installQtTexts(m_currentLanguage);
    if (m_engine)
        m_engine->retranslate();
    saveLanguageSetting();
    emit languageChanged();
}

int LanguageSet::getLanguageIdx(const QString &language) const
{
    const int index = int(m_languages.indexOf(language));
    return index < 0 ? 0 : index;
}

QString LanguageSet::getLanguageName(int idx) const
{
    if (idx < 0 || idx >= m_languages.size())
        return m_languages.constFirst();
    return m_languages.at(idx);
}

void LanguageSet::saveLanguageSetting()
{
    languageStore().setValue(kLanguageKey, m_currentLanguage);
}

QString LanguageSet::languageForLocale(const QLocale &locale)
{
    // The first of the user's interface languages decides (LANGUAGE, then
    // LC_ALL, LC_MESSAGES, LANG on Linux).
    const QStringList wanted = locale.uiLanguages();
    const QString first = wanted.isEmpty() ? locale.name() : wanted.constFirst();
    return first.startsWith(QLatin1String("zh"), Qt::CaseInsensitive) ? kChinese : kEnglish;
}

void LanguageSet::loadLanguageSetting()
{
    // Without a stored choice (a first start) the system's language decides.
    setLanguage(
        languageStore().value(kLanguageKey, languageForLocale(QLocale::system())).toString());
}
