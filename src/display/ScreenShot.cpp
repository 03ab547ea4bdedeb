#include "ScreenShot.h"

#include "core/TimeFormat.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickWindow>

namespace {
const QString kShotDir = QStringLiteral("./VTShot");

QImage grab(QQuickWindow *window)
{
    QDir().mkpath(kShotDir);
    return window ? window->grabWindow() : QImage();
}
} // namespace

ScreenShot::ScreenShot(QObject *parent)
    : QObject(parent)
{
}

QString ScreenShot::shotScreen(QQuickWindow *rootWin)
{
    const QImage image = grab(rootWin);
    const QString stamp = TimeFormat::fileStamp(QDateTime::currentMSecsSinceEpoch());
    const QString path = kShotDir + QStringLiteral("/VTShot_") + stamp + QStringLiteral(".PNG");
    // The user is told where the file went, or that it did not go anywhere.
    if (image.isNull() || !image.save(path, "PNG"))
        return QString();
    return QFileInfo(path).absoluteFilePath();
}

void ScreenShot::shotScreenWithName(QQuickWindow *rootWin, QString inFileName)
{
    const QImage image = grab(rootWin);
    // The name comes from the sonar (its device name): keep it one file name
    // inside the screenshot folder.
    inFileName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString path;
    for (int n = 0;; ++n) {
        path = kShotDir + QLatin1Char('/') + inFileName + QLatin1Char('_') + QString::number(n)
            + QStringLiteral(".png");
        if (!QFileInfo::exists(path))
            break;
        qDebug() << "文件已存在，+1";
    }
    qDebug() << "截图:" << path;
    image.save(path, "PNG");
}
