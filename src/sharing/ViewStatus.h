#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

class InformationCenter;

// The facts of the status box, as the watchers' page and scripts read them:
// device, frame number, range, time, the head's state, the link's health
// and, while a record plays, the position in it. Read from the state hub,
// which stays the one place they are kept.
class ViewStatus : public QObject {
    Q_OBJECT
public:
    explicit ViewStatus(InformationCenter &hub, QObject *parent = nullptr);

    QJsonObject facts() const;
    QByteArray json() const;

signals:
    // Something the page shows has changed.
    void changed();

private:
    QPointer<InformationCenter> m_hub;
    // From the playback's reports: 0-based frame and the last frame's index.
    int m_playFrame = -1;
    int m_playLast = -1;
};
