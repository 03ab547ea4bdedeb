/*
 * Lets QUrl decode texts with a file scheme, whatever its case.
 */
#include "FileUrl.h"

#include <QUrl>

QString localPathFromFileUrl(const QString &fileUrl)
{
    if (!fileUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return fileUrl;
    return QUrl(fileUrl).toLocalFile();
}
