/*
 * Turns UTC milliseconds into text in one of three zones. The display and file name texts first
 * build a QDateTime through inZone and then let offsetName write the offset that this QDateTime
 * reports, so the digits and the zone name belong to the same moment. The overloads without a zone
 * read the process-wide display zone at each call; isoUtc does not use it.
 */
#include "TimeFormat.h"

#include <QTimeZone>

#include <atomic>

namespace TimeFormat {

namespace {

std::atomic<int> g_displayZone { int(Zone::Local) };

constexpr int kUtcPlus8Seconds = 8 * 3600;

QDateTime inZone(qint64 utcMs, Zone zone)
{
    switch (zone) {
    case Zone::Utc:
        return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc());
    case Zone::UtcPlus8:
        return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone(kUtcPlus8Seconds));
    case Zone::Local:
        break;
    }
    // Qt's local time follows the system's zone (and TZ) at each call.
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime);
}

// The offset is split into sign, hours and minutes: -12600 seconds gives 210 minutes, thus
// "UTC-3:30", while 28800 gives "UTC+8". The sign is taken first because the division works on the
// magnitude.
QString offsetName(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("UTC");
    const QChar sign = seconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int magnitude = qAbs(seconds) / 60;
    QString text = QStringLiteral("UTC") + sign + QString::number(magnitude / 60);
    if (magnitude % 60 != 0)
        text += QStringLiteral(":%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

std::optional<Zone> zoneFromWord(const QString &word)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("local"))
        return Zone::Local;
    if (w == QLatin1String("utc"))
        return Zone::Utc;
    if (w == QLatin1String("utc+8"))
        return Zone::UtcPlus8;
    return std::nullopt;
}

QString zoneWord(Zone zone)
{
    switch (zone) {
    case Zone::Utc:
        return QStringLiteral("utc");
    case Zone::UtcPlus8:
        return QStringLiteral("utc+8");
    case Zone::Local:
        break;
    }
    return QStringLiteral("local");
}

std::optional<Zone> zoneFromNumber(int number)
{
    // The range check relies on the enumerators being contiguous from Local to UtcPlus8; a new
    // zone outside that range would be refused here.
    if (number < int(Zone::Local) || number > int(Zone::UtcPlus8))
        return std::nullopt;
    return Zone(number);
}

void setDisplayZone(Zone zone)
{
    // Relaxed order is enough because the zone is a single value and no other data is published
    // with it.
    g_displayZone.store(int(zone), std::memory_order_relaxed);
}

Zone displayZone()
{
    return Zone(g_displayZone.load(std::memory_order_relaxed));
}

QString zoneName(qint64 utcMs, Zone zone)
{
    return offsetName(inZone(utcMs, zone).offsetFromUtc());
}

QString dateTime(uint64_t utcMs, Zone zone)
{
    const QDateTime shown = inZone(qint64(utcMs), zone);
    return shown.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss "))
        + offsetName(shown.offsetFromUtc());
}

QString dateTime(uint64_t utcMs)
{
    return dateTime(utcMs, displayZone());
}

QString fileStamp(qint64 utcMs, Zone zone)
{
    const QDateTime shown = inZone(utcMs, zone);
    return shown.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz_"))
        + offsetName(shown.offsetFromUtc());
}

QString fileStamp(qint64 utcMs)
{
    return fileStamp(utcMs, displayZone());
}

QString isoUtc(qint64 utcMs)
{
    // The quotes make T and Z literal characters in the format, and the time is built in UTC,
    // which the Z asserts.
    return QDateTime::fromMSecsSinceEpoch(utcMs, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd'T'hh:mm:ss.zzz'Z'"));
}

} // namespace TimeFormat
