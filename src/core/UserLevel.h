#pragma once

#include "InformationCenter.h"

#include <QString>
#include <QStringList>

#include <optional>

// The user level is fixed for a run by the start option "--user-level"; it is
// read before the scene (and with it the state hub) exists, so that every
// panel model is built for that level from the start.
namespace UserLevel {

// "standard", "special", "developer" or the hub's own names "Lite", "Pro",
// "Plus" (letter case ignored); anything else has no level.
std::optional<InformationCenter::UserStatus> fromText(const QString &text);

// "standard", "special" or "developer": the words of "--user-level".
QString levelName(InformationCenter::UserStatus level);

// The arguments without Qt's own (-platform xcb, --style=Fusion, -reverse
// ...), which the application object takes out: what is left is ours to
// judge, before anything needs a display.
QStringList withoutQtOptions(const QStringList &arguments);

struct StartOptions {
    InformationCenter::UserStatus level = InformationCenter::UserStatus::Lite;
    bool showHelp = false;
    bool showVersion = false;
    // "--list-sonars [--json]": search once, print what answered, no window.
    bool listSonars = false;
    bool json = false;
    // The record file to play from the start: the first file named (an
    // existing file; whether it is a record is told in the window).
    QString recordFile;
    QString renderer = QStringLiteral("auto"); // the text of "--renderer"; the app judges it
    // "--serve-view [ADDR:]PORT" and "--serve-view-token TEXT" as given
    // (empty when absent); the live-view service judges them.
    QString serveView;
    QString serveViewToken;
    bool serveViewTokenGiven = false;
    // Every "--nav SOURCE" as given; NavSourceAddress judges them.
    QStringList navSources;
    QString error; // not empty when the arguments are refused
    QString helpText;
};

// Parses the process arguments (program name first), leaving Qt's own
// options aside. Runs without an application object, so that help and every
// usage error are answered without a display.
StartOptions parseArguments(const QStringList &arguments);

} // namespace UserLevel
