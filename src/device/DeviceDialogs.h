#pragma once

// The modal warnings and the file chooser of the command layer, behind an
// interface so that the layer can run without a person at the screen.

#include <QString>

class DeviceDialogs {
public:
    virtual ~DeviceDialogs() = default;
    // A modal warning without a parent window and with a single OK button.
    virtual void warning(const QString &title, const QString &text) = 0;
    // An empty text when nothing was chosen.
    virtual QString openFileName(
        const QString &caption, const QString &directory, const QString &filter)
        = 0;
};

// The Qt Widgets message box and file dialog.
class WidgetDeviceDialogs : public DeviceDialogs {
public:
    void warning(const QString &title, const QString &text) override;
    QString openFileName(
        const QString &caption, const QString &directory, const QString &filter) override;
};
