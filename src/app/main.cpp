#include "MainWindow.h"
#include "device/CmdDialog.h"
#include "core/InformationCenter.h"
#include "core/IniInfo.h"
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"
#include "display/OpenCVCreateVideo.h"
#include "display/ScreenShot.h"
#include "display/ShowImage.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QtQml/qqml.h>
#include <QQuickStyle>

int main(int argc, char *argv[])
{
    auto *app = new QApplication(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qmlsource/image/icon.png")));
    QApplication::setOrganizationName(QStringLiteral("nothing"));

    // Scene types, in this order: CmdDialog, ShowImage, ScreenShot, IniInfo,
    // InformationCenter, OpenCVCreateVideo, UdpCommandSender.
    qmlRegisterType<CmdDialog>("CmdDialog.module", 1, 0, "CmdDialog");
    qmlRegisterType<ShowImage>("ShowImage.module", 1, 0, "ShowImage");
    qmlRegisterType<ScreenShot>("ScreenShot.module", 1, 0, "ScreenShot");
    qmlRegisterType<IniInfo>("IniInfo.module", 1, 0, "IniInfo");
    qmlRegisterType<InformationCenter>("InformationCenter.module", 1, 0, "InformationCenter");
    qmlRegisterType<OpenCVCreateVideo>("OpenCVCreateVideo.module", 1, 0, "OpenCVCreateVideo");
    qmlRegisterType<UdpCommandSender>("UdpCommandSender.module", 1, 0, "UdpCommandSender");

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
    QObject *rootObject = component->create(context);
    qDebug() << component->errors();

    auto *mainWindow = new MainWindow(rootObject);
    const int result = QApplication::exec();

    delete mainWindow;
    delete rootObject;
    delete component;
    delete engine;
    delete app;
    return result;
}
