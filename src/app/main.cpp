#include "MainWindow.h"
#include "RendererChoice.h"
#include "SceneLoader.h"
#include "SceneTypes.h"
#include "ViewSharingControl.h"
#include "Version.h"
#include "core/IniInfo.h"
#include "core/LanguageSet.h"
#include "core/SettingsLocation.h"
#include "core/UserLevel.h"
#include "device/UdpCommandReceiver.h"
#include "device/SonarSurvey.h"
#include "device/UdpCommandSender.h"
#include "display/TextLayoutReport.h"
#include "recording/RecordOpener.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <QUrl>

#include <cstdio>

namespace {

// One search without a window, in English for scripts and support.
int listSonars(int argc, char *argv[], bool json)
{
    QCoreApplication app(argc, argv);
    QTranslator english;
    if (english.load(QStringLiteral(":/languages/vela_en_US.qm")))
        QCoreApplication::installTranslator(&english);
    // The search worker's log lines would mix with the list.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const SonarSurvey::Result result = SonarSurvey::search();
    std::fputs(json ? SonarSurvey::json(result).constData()
                    : SonarSurvey::text(result).toUtf8().constData(),
        stdout);
    return result.answers.isEmpty() ? 1 : 0;
}

} // namespace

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

    // The version and the sonar list need no display either.
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const UserLevel::StartOptions early = UserLevel::parseArguments(arguments);
        if (early.error.isEmpty() && early.showVersion) {
            std::printf("vantorviewer %s\n", VV_VERSION);
            return 0;
        }
        if (early.error.isEmpty() && early.listSonars)
            return listSonars(argc, argv, early.json);
        // Other refused arguments may be Qt's own (-platform ...), which only
        // the application takes out; a search for sonars never has those.
        if (!early.error.isEmpty()
            && (arguments.contains(QStringLiteral("--list-sonars"))
                || arguments.contains(QStringLiteral("--json")))) {
            std::fprintf(stderr, "%s\n%s", qPrintable(early.error), qPrintable(early.helpText));
            return 2;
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
    QString serveError;
    const auto serveOptions = ServeViewOptions::judge(
        options.serveView, options.serveViewToken, options.serveViewTokenGiven, &serveError);
    if (!serveOptions) {
        std::fprintf(stderr, "%s\n%s", qPrintable(serveError), qPrintable(options.helpText));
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

    // The settings files live in the user's config folder; those an earlier
    // run left in the working directory are taken over once.
    const QString configDir = SettingsLocation::configDirectory();
    const QStringList migrated
        = SettingsLocation::migrate(QDir::currentPath(), configDir, IniInfo::fileNames());
    if (!migrated.isEmpty())
        qDebug().noquote() << "设置文件已迁移到" << configDir << migrated;
    IniInfo::setDirectory(configDir);
    QDir().mkpath(SettingsLocation::recordingsDirectory());

    registerSceneTypes();

    auto *engine = new QQmlApplicationEngine();
    QQmlContext *context = engine->rootContext();
    auto *languageSet = new LanguageSet(app, engine);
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

    // The live view for browsers: started by "--serve-view" or the developer's switch.
    auto *viewSharing = new ViewSharingControl(*serveOptions, app);
    context->setContextProperty(QStringLiteral("c_viewSharing"), viewSharing);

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
    viewSharing->attach(mainWindow->processing(), mainWindow->informationCenter());
    if (!options.recordFile.isEmpty())
        recordOpener->open(options.recordFile);
    const int result = QApplication::exec();

    delete viewSharing;
    delete mainWindow;
    delete rootObject;
    delete component;
    delete languageSet;
    delete engine;
    delete app;
    return result;
}
