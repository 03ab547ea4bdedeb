#include "LanguageSet.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QSettings>

namespace {

const QString kChinese = QStringLiteral("zh_CN");
const QString kEnglish = QStringLiteral("en_US");
const QString kLanguageKey = QStringLiteral("Language");

QSettings languageStore()
{
    return QSettings(QStringLiteral("YourCompany"), QStringLiteral("YourApp"));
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

void LanguageSet::loadLanguageSetting()
{
    setLanguage(languageStore().value(kLanguageKey, kChinese).toString());
}
