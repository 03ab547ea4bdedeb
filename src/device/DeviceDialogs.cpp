/*
 * Passes the command layer's dialogs on to Qt Widgets' static functions, which return only after
 * the operator has closed them.
 */
#include "DeviceDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

void WidgetDeviceDialogs::warning(const QString &title, const QString &text)
{
    QMessageBox::warning(nullptr, title, text);
}

QString WidgetDeviceDialogs::openFileName(
    const QString &caption, const QString &directory, const QString &filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, directory, filter);
}
