/*
 * Keeps the chosen display zone in step in three places: the member the scene reads, TimeFormat's
 * process-wide value and the settings store. The text methods take the zone as a number and use
 * the current choice when that number is unknown.
 */
#include "TimeDisplay.h"

#include <QSettings>
#include <QTimeZone>

TimeDisplay::TimeDisplay(QObject *parent)
    : QObject(parent)
{
    const QString word = QSettings().value(QLatin1String(kSettingKey)).toString();
    m_zone = TimeFormat::zoneFromWord(word).value_or(TimeFormat::Zone::Local);
    TimeFormat::setDisplayZone(m_zone);
}

void TimeDisplay::setZone(int zone)
{
    const auto chosen = TimeFormat::zoneFromNumber(zone);
    // An unchanged choice stops here too, so it neither writes the settings nor emits the signal.
    if (!chosen || *chosen == m_zone)
        return;
    m_zone = *chosen;
    TimeFormat::setDisplayZone(m_zone);
    QSettings().setValue(QLatin1String(kSettingKey), TimeFormat::zoneWord(m_zone));
    emit zoneChanged();
}

QString TimeDisplay::f_text(double utcMs, int zone) const
{
    const auto chosen = TimeFormat::zoneFromNumber(zone).value_or(m_zone);
    // A negative time, or one that is not a number, becomes 0 before the conversion to an unsigned
    // integer, which would be undefined for a negative double.
    return TimeFormat::dateTime(uint64_t(qMax(0.0, utcMs)), chosen);
}

QString TimeDisplay::f_zoneDescription(double utcMs, int zone) const
{
    const auto chosen = TimeFormat::zoneFromNumber(zone).value_or(m_zone);
    // The moment matters for the PC's zone, whose offset can change with daylight saving.
    const QString name = TimeFormat::zoneName(qint64(qMax(0.0, utcMs)), chosen);
    switch (chosen) {
    case TimeFormat::Zone::Utc:
        return tr("时间以UTC显示");
    case TimeFormat::Zone::UtcPlus8:
        return tr("时间以UTC+8显示");
    case TimeFormat::Zone::Local:
        break;
    }
    return tr("本机时区 %1（%2）").arg(QString::fromUtf8(QTimeZone::systemTimeZoneId()), name);
}
