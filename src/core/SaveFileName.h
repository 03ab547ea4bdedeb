#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// The file a save dialog's answer names. The scene's dialogs resolve a typed
// name with a dot ("site.B") against the working directory and take the dot
// for a suffix; every save dialog passes its answer through here instead:
// the name goes into the folder the dialog showed, and gets the chosen
// format's suffix unless it already ends in one of the dialog's suffixes (in
// any case). Other dots are part of the name.
class SaveFileName : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // folder: the local folder shown; name: the file name given (a path
    // keeps its last part only, unless it is a full path typed after the
    // folder, which is used as typed); suffixes: the dialog's formats without the
    // dot ("DB", "mp4"), chosen: the index of the one chosen. Empty when
    // the name is.
    static QString path(
        const QString &folder, const QString &name, const QStringList &suffixes, int chosen);

    // The same for the scene: the dialog's currentFolder and selectedFile;
    // a file URL.
    Q_INVOKABLE QString resolve(const QUrl &folder, const QUrl &chosen, const QStringList &suffixes,
        int chosenIndex = 0) const;
};
