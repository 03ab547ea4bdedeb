#pragma once

#include "TimeFormat.h"

#include <QObject>
#include <QString>

// The scene's hold on the display zone: the choice in the display settings,
// kept in the application's settings store ("Display/timeZone": "local",
// "utc" or "utc+8") and handed to TimeFormat, which every time text uses.
class TimeDisplay : public QObject {
    Q_OBJECT
    // 0 the PC's zone, 1 UTC, 2 UTC+8 (TimeFormat::Zone).
    Q_PROPERTY(int zone READ zone WRITE setZone NOTIFY zoneChanged)

public:
    static constexpr const char *kSettingKey = "Display/timeZone";

    // Reads the stored choice (the PC's zone when none or an unknown word).
    explicit TimeDisplay(QObject *parent = nullptr);

    int zone() const { return int(m_zone); }
    // An unknown number changes nothing.
    void setZone(int zone);

    // The zone is an argument so that a binding that shows the text also
    // follows a change of the choice.
    Q_INVOKABLE QString f_text(double utcMs, int zone) const;
    // What the zone is, for a tool tip: "本机时区 Europe/Berlin（UTC+1）".
    Q_INVOKABLE QString f_zoneDescription(double utcMs, int zone) const;

signals:
    void zoneChanged();

private:
    TimeFormat::Zone m_zone = TimeFormat::Zone::Local;
};
