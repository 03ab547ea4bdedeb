#include "core/InformationCenter.h"
#include "core/LanguageSet.h"
#include "core/SaveFileName.h"
#include "core/TimeDisplay.h"
#include "device/CmdDialog.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QtQml/qqml.h>
#include <QtQuickTest>

// The scene keeps display choices and the language in the native settings
// store; tests keep theirs apart from the user's. The glue documents need the
// two registered types they wrap, the panels the language switcher.
class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("vantorviewer-tests"));
        qmlRegisterType<CmdDialog>("CmdDialog.module", 1, 0, "CmdDialog");
        qmlRegisterType<InformationCenter>("InformationCenter.module", 1, 0, "InformationCenter");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Each test document starts in Chinese, as a first run on a Chinese
        // system does, and shows times in UTC whatever the machine's zone.
        QSettings store;
        store.clear();
        store.setValue(QStringLiteral("Language"), QStringLiteral("zh_CN"));
        store.sync();
        auto *languageSet = new LanguageSet(QCoreApplication::instance(), engine, engine);
        engine->rootContext()->setContextProperty(QStringLiteral("_mLanguageSet"), languageSet);
        engine->rootContext()->setContextProperty(
            QStringLiteral("c_saveFileName"), new SaveFileName(engine));
        auto *timeDisplay = new TimeDisplay(engine);
        timeDisplay->setZone(int(TimeFormat::Zone::Utc));
        engine->rootContext()->setContextProperty(QStringLiteral("c_timeDisplay"), timeDisplay);
    }

private:
    QTemporaryDir m_settingsDir;
};

QUICK_TEST_MAIN_WITH_SETUP(qml, Setup)

#include "tst_qml.moc"
