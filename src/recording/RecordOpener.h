#pragma once

#include <QObject>
#include <QString>

class InformationCenter;

// Plays a record file handed to the viewer from outside the playback button:
// a file named on the command line or dropped on the window. The file is
// checked first, so that anything else gets a tip instead of an empty
// playback; a record file then plays as after the playback button.
class RecordOpener : public QObject {
    Q_OBJECT
public:
    explicit RecordOpener(QObject *parent = nullptr);

    // The hub exists once the scene does; a file opened before waits for it.
    void setHub(InformationCenter *hub);

    // A file URL (as the scene gives it) or a plain path. False when the file
    // is not a record, or waits for the hub.
    Q_INVOKABLE bool open(const QString &fileUrlOrPath);

private:
    InformationCenter *m_hub = nullptr;
    QString m_waiting;
};
