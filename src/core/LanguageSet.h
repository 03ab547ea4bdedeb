#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

class QCoreApplication;
class QLocale;
class QQmlEngine;

// Switches the interface between Simplified Chinese (the source texts) and
// English while the application runs, and remembers the choice for the next
// start; a first start follows the system's language (Chinese for a Chinese
// locale, English otherwise). One translator is reused for every switch. In Chinese, Qt's own
// texts (the file dialogs' buttons and labels) are Chinese too: Qt's
// catalogue from the system, and ours for what it lacks.
class LanguageSet : public QObject {
    Q_OBJECT
public:
    // The engine may be null (classes only, no scene to retranslate).
    LanguageSet(QCoreApplication *application, QQmlEngine *engine, QObject *parent = nullptr);
    ~LanguageSet() override;

    Q_INVOKABLE void setLanguage(const QString &language);
    Q_INVOKABLE int getLanguageIdx(const QString &language) const;
    Q_INVOKABLE QString getLanguageName(int idx) const;
    Q_INVOKABLE QString getCurrentLanguage() const { return m_currentLanguage; }
    Q_INVOKABLE void saveLanguageSetting();
    Q_INVOKABLE void loadLanguageSetting();

    // "zh_CN" when the locale's first interface language is Chinese, else "en_US".
    static QString languageForLocale(const QLocale &locale);

signals:
    void languageChanged();

private:
    QCoreApplication *m_application;
    QQmlEngine *m_engine;
    void installQtTexts(const QString &language);

    QTranslator m_translator;
    QTranslator m_qtTranslator;
    QTranslator m_dialogTranslator;
    QString m_currentLanguage;
    QStringList m_languages;
    bool m_installed = false;
    bool m_qtInstalled = false;
};
