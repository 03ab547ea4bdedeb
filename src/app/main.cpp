#include "MainWindow.h"
#include "SceneLoader.h"
#include "SceneTypes.h"
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    auto *app = new QApplication(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qmlsource/image/icon.png")));
    QApplication::setOrganizationName(QStringLiteral("nothing"));

    registerSceneTypes();

    auto *engine = new QQmlApplicationEngine();
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("showLogo"), true);
    context->setContextProperty(QStringLiteral("devName"), QStringLiteral("Vantorviewer"));
    context->setContextProperty(QStringLiteral("userType"), QStringLiteral("Lite"));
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
    delete engine;
    delete app;
    return result;
}
