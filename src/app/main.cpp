#include "MainWindow.h"
#include "RendererChoice.h"
#include "SceneLoader.h"
#include "SceneTypes.h"
#include "core/LanguageSet.h"
#include "core/UserLevel.h"
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>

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
    const auto rendererRequest = RendererChoice::requestFromText(options.renderer);
    if (!rendererRequest) {
        std::fprintf(stderr, "Unknown renderer: %s (use auto, software or opengl)\n%s",
            qPrintable(options.renderer), qPrintable(options.helpText));
        delete app;
        return 2;
    }
    // Before the first window exists: the scene graph's backend is fixed then.
    const RendererChoice::GlProbe probe = *rendererRequest == RendererChoice::Request::Auto
        ? RendererChoice::probeOpenGl()
        : RendererChoice::GlProbe {};
    const RendererChoice::Renderer renderer = RendererChoice::decide(*rendererRequest, probe);
    RendererChoice::apply(renderer);
    qDebug().noquote() << RendererChoice::logLine(*rendererRequest, probe, renderer);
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
    const int result = QApplication::exec();

    delete mainWindow;
    delete rootObject;
    delete component;
    delete languageSet;
    delete engine;
    delete app;
    return result;
}
