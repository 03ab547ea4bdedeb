#include "AnswerWithoutWindow.h"
#include "MainWindow.h"
#include "RendererChoice.h"
#include "SceneLoader.h"
#include "SceneTypes.h"
#include "Version.h"
#include "ViewSharingControl.h"
#include "core/DisplayOrientation.h"
#include "core/IniInfo.h"
#include "core/LanguageSet.h"
#include "core/SaveFileName.h"
#include "core/SettingsLocation.h"
#include "core/TimeDisplay.h"
#include "core/UserLevel.h"
#include "device/UdpCommandReceiver.h"
#include "device/UdpCommandSender.h"
#include "display/TextLayoutReport.h"
#include "nav/NavControl.h"
#include "nav/NavPlacement.h"
#include "nav/NavSourceList.h"
#include "nav/NavReplay.h"
#include "recording/ExportLeftovers.h"
#include "recording/RecordOpener.h"
#include "recording/TargetPins.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QThreadPool>
#include <QUrl>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Help, the version and the sonar list need no display.
    if (const std::optional<int> answered = AnswerWithoutWindow::answer(argc, argv))
        return *answered;

    auto *app = new QApplication(argc, argv);
    // Judged without a display already; here only read. The application has
    // taken its own options (-platform and the like) out.
    const UserLevel::StartOptions options = UserLevel::parseArguments(app->arguments());
    const auto rendererRequest = RendererChoice::requestFromText(options.renderer);
    const auto serveOptions = ServeViewOptions::judge(
        options.serveView, options.serveViewToken, options.serveViewTokenGiven);
    if (!options.error.isEmpty() || !rendererRequest || !serveOptions) {
        delete app;
        return 2;
    }
    // Before the first window exists: the scene graph's backend is fixed then.
    RendererChoice::chooseAtStart(*rendererRequest);
    // Before the scene exists: its hub starts at this level.
    InformationCenter::setStartUserStatus(options.level);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qmlsource/image/icon.png")));
    // Settings under the application's own name; the stores of earlier
    // versions are carried over on the first run of this one.
    SettingsLocation::useOwnName();
    {
        QSettings store;
        const int carried = SettingsLocation::carryOver(store, SettingsLocation::legacyStores());
        if (carried > 0)
            qDebug().noquote() << "设置已迁移到" << store.fileName() << carried;
    }

    // The settings files live in the user's config folder; those an earlier
    // run left in the working directory are taken over once.
    const QString configDir = SettingsLocation::configDirectory();
    const QStringList migrated
        = SettingsLocation::migrate(QDir::currentPath(), configDir, IniInfo::fileNames());
    if (!migrated.isEmpty())
        qDebug().noquote() << "设置文件已迁移到" << configDir << migrated;
    IniInfo::setDirectory(configDir);
    QDir().mkpath(SettingsLocation::recordingsDirectory());
    // A viewer killed during an export leaves its hidden temporary files in
    // the recordings folder; those untouched for an hour are removed, off
    // the GUI thread (the folder may be on a slow disk).
    QThreadPool::globalInstance()->start([folder = SettingsLocation::recordingsDirectory()] {
        for (const QString &path : ExportLeftovers::clean(folder).removed)
            qDebug().noquote() << "已删除导出遗留的临时文件" << path;
    });

    registerSceneTypes();

    auto *engine = new QQmlApplicationEngine();
    QQmlContext *context = engine->rootContext();
    auto *languageSet = new LanguageSet(app, engine);
    // Before the scene: the hub's and the overlays' time texts follow it.
    auto *timeDisplay = new TimeDisplay(app);
    context->setContextProperty(QStringLiteral("c_timeDisplay"), timeDisplay);
    context->setContextProperty(QStringLiteral("_mLanguageSet"), languageSet);
    context->setContextProperty(QStringLiteral("showLogo"), true);
    context->setContextProperty(QStringLiteral("devName"), QStringLiteral("Vantorviewer"));
    context->setContextProperty(QStringLiteral("userType"), UserLevel::levelName(options.level));
    context->setContextProperty(QStringLiteral("versionNum"), QStringLiteral("V" VV_VERSION));
    context->setContextProperty(QStringLiteral("buildTime"), QStringLiteral("20260618"));

    // Plays a record named on the command line or dropped on the window.
    auto *recordOpener = new RecordOpener(app);
    context->setContextProperty(QStringLiteral("c_recordOpener"), recordOpener);
    context->setContextProperty(QStringLiteral("recordingsFolder"),
        QUrl::fromLocalFile(SettingsLocation::recordingsDirectory()));

    // Every save dialog's answer becomes a file through it.
    context->setContextProperty(QStringLiteral("c_saveFileName"), new SaveFileName(app));

    // The live view for browsers: started by "--serve-view" or the developer's switch.
    auto *viewSharing = new ViewSharingControl(*serveOptions, app);
    context->setContextProperty(QStringLiteral("c_viewSharing"), viewSharing);

    // Where the sonar is: the --nav sources, read from the start, and the
    // head's own fix; the status box and the display settings show it.
    auto *navControl = new NavControl(app);
    QVector<NavSourceAddress> navSources;
    for (const QString &source : options.navSources) {
        // Judged without a display already.
        if (const auto address = NavSourceAddress::parse(source))
            navSources << *address;
    }
    // Sources named on the command line stand in for the kept ones this run.
    navControl->useSources(options.navSources.isEmpty() ? NavSourceList::stored() : navSources);
    context->setContextProperty(
        QStringLiteral("c_navSources"), new NavSourceList(*navControl, app));
    context->setContextProperty(QStringLiteral("c_navControl"), navControl);
    // The fan's place in the world: the pointer's position, pins, north-up.
    context->setContextProperty(
        QStringLiteral("c_navPlacement"), new NavPlacement(*navControl, app));
    // A recording's own navigation, shown while it plays.
    auto *navReplay = new NavReplay(*navControl, app);
    // Head-up or north-up: the stored choice; the scene turns the fan while a heading is live.
    context->setContextProperty(
        QStringLiteral("c_displayOrientation"), new DisplayOrientation(app));
    // Places in the world marked on the fan, kept with the recording in use.
    auto *targetPins = new TargetPins(app);
    context->setContextProperty(QStringLiteral("c_targetPins"), targetPins);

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
    recordOpener->setHub(mainWindow->informationCenter());
    mainWindow->feedNavigation(*navControl);
    mainWindow->replayNavigation(*navReplay);
    mainWindow->keepPins(*targetPins);
    viewSharing->attach(mainWindow->processing(), mainWindow->informationCenter());
    if (!options.recordFile.isEmpty())
        recordOpener->open(options.recordFile);
    const int result = QApplication::exec();

    delete viewSharing;
    delete mainWindow;
    delete navReplay;
    delete navControl;
    delete rootObject;
    delete component;
    delete languageSet;
    delete engine;
    delete app;
    return result;
}
