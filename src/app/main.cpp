#include "MainWindow.h"
#include "SceneLoader.h"
#include "SceneTypes.h"
#include "core/LanguageSet.h"
#include "core/UserLevel.h"
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"
#include "display/TextLayoutReport.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help needs no display, so it is answered before the application exists.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            const QStringList help { QStringLiteral("vantorviewer"), QStringLiteral("--help") };
            std::fputs(qPrintable(UserLevel::parseArguments(help).helpText), stdout);
            return 0;
        }
    }

    auto *app = new QApplication(argc, argv);
    // The application has taken its own options (-platform and the like) out.
    const UserLevel::StartOptions options = UserLevel::parseArguments(app->arguments());
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(options.error), qPrintable(options.helpText));
        delete app;
        return 2;
    }
    // Before the scene exists: its hub starts at this level.
    InformationCenter::setStartUserStatus(options.level);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qmlsource/image/icon.png")));
    QApplication::setOrganizationName(QStringLiteral("nothing"));

    registerSceneTypes();

    auto *engine = new QQmlApplicationEngine();
    QQmlContext *context = engine->rootContext();
    auto *languageSet = new LanguageSet(app, engine);
    context->setContextProperty(QStringLiteral("_mLanguageSet"), languageSet);
    context->setContextProperty(QStringLiteral("showLogo"), true);
    context->setContextProperty(QStringLiteral("devName"), QStringLiteral("Vantorviewer"));
    context->setContextProperty(QStringLiteral("userType"), UserLevel::levelName(options.level));
    context->setContextProperty(QStringLiteral("versionNum"), QStringLiteral("V5.6"));
    context->setContextProperty(QStringLiteral("buildTime"), QStringLiteral("20260618"));

    auto *udpCommandReceiver = new UdpCommandReceiver(UdpCommandSender::kPort, app);
    context->setContextProperty(QStringLiteral("c_udpCommandReceiver"), udpCommandReceiver);

    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/qmlsource/main.qml")));
    QObject *rootObject = SceneLoader::createRoot(*component, context);
    if (!rootObject) {
        delete component;
        delete engine;
        delete app;
        return 1;
    }

    auto *mainWindow = new MainWindow(rootObject);
    // The layout checks read where the window's texts lie from this file.
    const QString textLayoutFile = qEnvironmentVariable("VV_TEXT_LAYOUT_FILE");
    if (!textLayoutFile.isEmpty())
        new TextLayoutReport(qobject_cast<QQuickWindow *>(rootObject), textLayoutFile, 300, app);
    const int result = QApplication::exec();

    delete mainWindow;
    delete rootObject;
    delete component;
    delete languageSet;
    delete engine;
    delete app;
    return result;
}
