#pragma once

#include <QString>
#include <QStringList>

// What exports leave when their process is killed before it can clean up:
// temporary outputs (".run.partial-XXXXXXXX.evd", see ExportFile) and the
// folders a clip is staged in (".clip-XXXXXX"). clean() removes them from one
// folder, but only what is surely ours and surely abandoned:
//  - a name of exactly those patterns, directly in the folder;
//  - a temporary output that is a regular file, a staging folder that is a
//    real folder holding only regular files, both owned by this user;
//  - nothing changed in it for minAgeSeconds (a running export writes its
//    output all the time).
// Links are never followed: a link of such a name is left, as is anything
// inside a folder that is not ours.
class ExportLeftovers {
public:
    static constexpr qint64 kMinAgeSeconds = 3600;

    struct Result {
        QStringList removed; // paths removed
        QStringList failed; // "path (reason)" of those that could not be
        QString error; // the folder itself could not be read
        bool ok() const { return failed.isEmpty() && error.isEmpty(); }
    };

    static Result clean(const QString &folder, qint64 minAgeSeconds = kMinAgeSeconds);

    static bool isTemporaryOutputName(const QString &name);
    static bool isStagingFolderName(const QString &name);
};
