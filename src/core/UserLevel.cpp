/*
 * Turns the process arguments into a StartOptions without needing an application object.
 * parseArguments first has withoutQtOptions drop Qt's own options, which the parser does not know
 * and would refuse, then parses the rest and checks it step by step. The first problem sets the
 * error text and returns, so fields filled later keep their defaults and a caller has to look at
 * the error before using them. fromText and levelName translate between the option's words and the
 * hub's levels.
 */
#include "UserLevel.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace UserLevel {

std::optional<InformationCenter::UserStatus> fromText(const QString &text)
{
    using Status = InformationCenter::UserStatus;
    // Both sets of words lead to the same levels: " PRO " and "special" each give Pro. An unknown
    // word gives no level instead of a default, which lets parseArguments refuse a typing error.
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("standard") || word == QLatin1String("lite"))
        return Status::Lite;
    if (word == QLatin1String("special") || word == QLatin1String("pro"))
        return Status::Pro;
    if (word == QLatin1String("developer") || word == QLatin1String("plus"))
        return Status::Plus;
    return std::nullopt;
}

QString levelName(InformationCenter::UserStatus level)
{
    // The words returned here are ones fromText reads back to the same level. Lite leaves the
    // switch by break and shares the final return.
    switch (level) {
    case InformationCenter::UserStatus::Plus:
        return QStringLiteral("developer");
    case InformationCenter::UserStatus::Pro:
        return QStringLiteral("special");
    case InformationCenter::UserStatus::Lite:
        break;
    }
    return QStringLiteral("standard");
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    // QGuiApplication's and QApplication's options; Qt takes them with one
    // dash or two, and those with a value as "-name value" or "-name=value".
    static const QStringList withValue { QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
        QStringLiteral("qwindowicon"), QStringLiteral("icon"), QStringLiteral("qwindowtitle"),
        QStringLiteral("title"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("name"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger") };
    // These take no value, so the argument after one of them must stay in the list.
    static const QStringList flags { QStringLiteral("reverse"), QStringLiteral("widgetcount"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
        QStringLiteral("testability") };
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // The program name is kept whatever it looks like, because the parser expects it as the
        // first entry. Words without a dash are file names or the values of our own options.
        if (i == 0 || !argument.startsWith(QLatin1Char('-'))) {
            kept << argument;
            continue;
        }
        // Everything after a bare "--" is positional, even if it looks like an option. The marker
        // itself is kept too, so that the parser applies the same rule.
        if (argument == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        // The name is isolated for the comparison: "--style=Fusion" and "-style" both give
        // "style". The argument itself stays unchanged in case it is kept.
        QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const qsizetype equals = word.indexOf(QLatin1Char('='));
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            word.truncate(equals);
        // A flag with a value attached, such as "-sync=1", is not taken as Qt's and reaches the
        // parser, which reports it.
        if (flags.contains(word) && !valueAttached)
            continue;
        if (withValue.contains(word)) {
            // For "-platform xcb" the index moves onto "xcb" and the loop's own step passes it. If
            // the option is the last argument, the index just runs past the end and the loop
            // finishes.
            if (!valueAttached)
                ++i; // its value
            continue;
        }
        kept << argument;
    }
    return kept;
}

StartOptions parseArguments(const QStringList &arguments)
{
    StartOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Viewer and controller for a forward-looking multibeam imaging sonar."));
    // Help is an ordinary option here, so asking for it only sets a field and the caller decides
    // how to print it and exit.
    const QCommandLineOption helpOption({ QStringLiteral("h"), QStringLiteral("help") },
        QStringLiteral("Show this help and exit."));
    parser.addOption(helpOption);
    // The default makes an absent option read as "standard", so the level check further down needs
    // no special case for it.
    const QCommandLineOption levelOption(QStringLiteral("user-level"),
        QStringLiteral("User level for this run: standard (default), special or developer "
                       "(also Lite, Pro, Plus). It decides which controls are shown."),
        QStringLiteral("standard|special|developer"), QStringLiteral("standard"));
    parser.addOption(levelOption);
    const QCommandLineOption versionOption(
        QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    parser.addOption(versionOption);
    const QCommandLineOption listOption(QStringLiteral("list-sonars"),
        QStringLiteral("Search the network once, print every sonar that answered and from "
                       "where, and exit: 0 found, 1 none, 2 bad usage. No window."));
    parser.addOption(listOption);
    const QCommandLineOption jsonOption(
        QStringLiteral("json"), QStringLiteral("With --list-sonars: print JSON."));
    parser.addOption(jsonOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
        QStringLiteral("A record file (.DB) to play back from the start."),
        QStringLiteral("[FILE]"));
    const QCommandLineOption rendererOption(QStringLiteral("renderer"),
        QStringLiteral("How the window is drawn: auto (default) uses Qt Quick's software "
                       "renderer where OpenGL is missing or a software rasteriser (llvmpipe, "
                       "softpipe, swrast) and OpenGL otherwise; software or opengl force one."),
        QStringLiteral("auto|software|opengl"), QStringLiteral("auto"));
    parser.addOption(rendererOption);
    const QCommandLineOption serveViewOption(QStringLiteral("serve-view"),
        QStringLiteral("Let browsers watch the live picture and the status read-only at "
                       "http://ADDR:PORT/. ADDR defaults to 127.0.0.1 (this PC only); give "
                       "0.0.0.0 or an interface's address to offer it to the network."),
        QStringLiteral("[ADDR:]PORT"));
    parser.addOption(serveViewOption);
    const QCommandLineOption serveViewTokenOption(QStringLiteral("serve-view-token"),
        QStringLiteral("With --serve-view: only requests carrying ?token=TEXT may watch. "
                       "Without it anyone who reaches the port can watch."),
        QStringLiteral("TEXT"));
    parser.addOption(serveViewTokenOption);
    const QCommandLineOption navOption(QStringLiteral("nav"),
        QStringLiteral("Read the sonar's position and heading from SOURCE (repeatable): "
                       "nmea-udp:PORT (NMEA 0183 datagrams, usually 10110), nmea-tcp:HOST:PORT, "
                       "nmea-serial:DEVICE[:BAUD] (default 4800) or mavlink-udp:PORT (MAVLink 2, "
                       "usually 14550). The status box shows the position, heading, speed and "
                       "the age of the fix; the display settings choose the source per "
                       "quantity (automatic: the head's own fix, then NMEA, then MAVLink)."),
        QStringLiteral("SOURCE"));
    parser.addOption(navOption);
    // Help is given before the application object exists, which would name
    // the program: the name is put in here.
    options.helpText = parser.helpText().replace(
        QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: vantorviewer"));

    // parse() only reports failure, whereas process() would print and end the program itself and
    // needs an application object. The help text is already filled in, so it is available even
    // when parsing fails.
    if (!parser.parse(withoutQtOptions(arguments))) {
        options.error = parser.errorText();
        return options;
    }
    // Help comes before the checks that follow, so "--help --json" still shows the help instead of
    // a usage error.
    if (parser.isSet(helpOption)) {
        options.showHelp = true;
        return options;
    }
    // Unlike help, a version request does not return here: the remaining arguments are still
    // checked and can be refused.
    options.showVersion = parser.isSet(versionOption);
    options.listSonars = parser.isSet(listOption);
    options.json = parser.isSet(jsonOption);
    if (options.json && !options.listSonars) {
        options.error = QStringLiteral("--json goes with --list-sonars");
        return options;
    }
    const QStringList positional = parser.positionalArguments();
    // A search does not play a record, so a file beside --list-sonars is refused. This comes
    // before the file check, and so the message is the same whether or not the file exists.
    if (!positional.isEmpty() && options.listSonars) {
        options.error = QStringLiteral("Unexpected argument: %1").arg(positional.constFirst());
        return options;
    }
    // A word that names no file is a mistyped option or level, not a record.
    for (const QString &file : positional) {
        // Each name is checked although only the first is played, so a stray word after a valid
        // file is reported too. A directory also fails this test.
        if (!QFileInfo(file).isFile()) {
            options.error = QStringLiteral("No such file: %1").arg(file);
            return options;
        }
    }
    // A file manager may hand over several files; one plays at a time: the first.
    if (!positional.isEmpty())
        options.recordFile = QFileInfo(positional.constFirst()).absoluteFilePath();
    // The level is judged after the files: with both a missing file and an unknown level, the
    // error names the file.
    const auto level = fromText(parser.value(levelOption));
    if (!level) {
        options.error
            = QStringLiteral("Unknown user level: %1 (use standard, special or developer)")
                  .arg(parser.value(levelOption));
        return options;
    }
    options.level = *level;
    options.renderer = parser.value(rendererOption);
    options.serveView = parser.value(serveViewOption);
    options.serveViewToken = parser.value(serveViewTokenOption);
    // Recorded separately because an empty token text looks the same whether the option was absent
    // or given with an empty value.
    options.serveViewTokenGiven = parser.isSet(serveViewTokenOption);
    options.navSources = parser.values(navOption);
    // isSet tells "--serve-view=" from an absent option; both leave the text empty, but only the
    // first is an error.
    if (parser.isSet(serveViewOption) && options.serveView.isEmpty()) {
        options.error = QStringLiteral("--serve-view wants [ADDR:]PORT");
        return options;
    }
    return options;
}

} // namespace UserLevel
