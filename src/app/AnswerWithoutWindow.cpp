/*
 * Settles a command line in stages, and the first stage that applies decides the exit status. Help
 * is looked for in the raw arguments; one parse then supplies the version request, the sonar
 * search and any parse error. The renderer, view-serving and navigation values are checked last.
 * Only the sonar search creates an application object, which ends with that call.
 */
#include "AnswerWithoutWindow.h"

#include "RendererChoice.h"
#include "Version.h"
#include "core/UserLevel.h"
#include "device/SonarSurvey.h"
#include "nav/NavSourceAddress.h"
#include "sharing/ServeViewOptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QTranslator>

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
    // The temporaries behind both pointers live until fputs returns.
    std::fputs(json ? SonarSurvey::json(result).constData()
                    : SonarSurvey::text(result).toUtf8().constData(),
        stdout);
    // The list is printed either way; 1 tells a script that no sonar answered, apart from 2 for
    // usage errors.
    return result.answers.isEmpty() ? 1 : 0;
}

} // namespace

std::optional<int> AnswerWithoutWindow::answer(int argc, char *argv[])
{
    // Help wins over everything else: "--bogus --help" prints the help and returns 0.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            const QStringList help { QStringLiteral("vantorviewer"), QStringLiteral("--help") };
            std::fputs(qPrintable(UserLevel::parseArguments(help).helpText), stdout);
            return 0;
        }
    }
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const UserLevel::StartOptions early = UserLevel::parseArguments(arguments);
    // With a parse error present this is skipped, so the error is reported with status 2.
    if (early.error.isEmpty() && early.showVersion) {
        std::printf("vantorviewer %s\n", VV_VERSION);
        return 0;
    }
    if (early.error.isEmpty() && early.listSonars)
        return listSonars(argc, argv, early.json);
    // Qt's own options are left aside by the parser: anything refused now is
    // a usage error, told before the application object would need a display.
    if (!early.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qPrintable(early.error), qPrintable(early.helpText));
        return 2;
    }
    if (!RendererChoice::requestFromText(early.renderer)) {
        std::fprintf(stderr, "Unknown renderer: %s (use auto, software or opengl)\n%s",
            qPrintable(early.renderer), qPrintable(early.helpText));
        return 2;
    }
    QString serveError;
    if (!ServeViewOptions::judge(
            early.serveView, early.serveViewToken, early.serveViewTokenGiven, &serveError)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(serveError), qPrintable(early.helpText));
        return 2;
    }
    // The first source that fails to parse ends the check; an empty list passes.
    for (const QString &source : early.navSources) {
        QString navError;
        if (!NavSourceAddress::parse(source, &navError)) {
            std::fprintf(stderr, "--nav %s: %s\n%s", qPrintable(source), qPrintable(navError),
                qPrintable(early.helpText));
            return 2;
        }
    }
    // Distinct from 0, which means answered successfully.
    return std::nullopt;
}
