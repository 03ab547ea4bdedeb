#pragma once

#include <QObject>
#include <QString>

class QQuickWindow;

// Saves the main window's content as a PNG file under "./VTShot".
class ScreenShot : public QObject
{
    Q_OBJECT
public:
    explicit ScreenShot(QObject *parent = nullptr);

public slots:
    // The full path of the saved file, empty when it could not be saved.
    QString shotScreen(QQuickWindow *rootWin);
    void shotScreenWithName(QQuickWindow *rootWin, QString inFileName);
};
