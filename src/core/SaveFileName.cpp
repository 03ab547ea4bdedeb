#include "SaveFileName.h"

#include <QDir>
#include <QFileInfo>

QString SaveFileName::path(
    const QString &folder, const QString &name, const QStringList &suffixes, int chosen)
{
    // A full path typed into the dialog's name field arrives appended to the
    // folder shown ("/home/op/Documents/Vantorviewer//media/usb/dive1"): it
    // is used as the path typed, folder and all.
    QString given = name;
    QString shown = folder;
    const int typed = name.lastIndexOf(QStringLiteral("//"));
    if (typed > 0) {
        given = name.mid(typed + 1);
        shown = QFileInfo(given).path();
    }
    QString base = QFileInfo(given).fileName();
    // "site." means "site": a dot at the end names no format.
    while (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    if (base.isEmpty())
        return QString();
    bool hasSuffix = false;
    for (const QString &suffix : suffixes)
        hasSuffix = hasSuffix || base.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
    if (!hasSuffix && chosen >= 0 && chosen < suffixes.size())
        base += QLatin1Char('.') + suffixes[chosen];
    const QString dir = shown.isEmpty() ? QFileInfo(given).path() : shown;
    return QDir(dir).filePath(base);
}

QString SaveFileName::resolve(
    const QUrl &folder, const QUrl &chosen, const QStringList &suffixes, int chosenIndex) const
{
    const QString name = chosen.isLocalFile() ? chosen.toLocalFile() : chosen.path();
    const QString file = path(folder.toLocalFile(), name, suffixes, chosenIndex);
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString();
}
