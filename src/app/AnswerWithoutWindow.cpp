#include "AnswerWithoutWindow.h"

#include "Version.h"
#include "core/UserLevel.h"
#include "device/SonarSurvey.h"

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
    std::fputs(json ? SonarSurvey::json(result).constData()
                    : SonarSurvey::text(result).toUtf8().constData(),
        stdout);
    return result.answers.isEmpty() ? 1 : 0;
}

} // namespace

std::optional<int> AnswerWithoutWindow::answer(int argc, char *argv[])
{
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
    return std::nullopt;
}
