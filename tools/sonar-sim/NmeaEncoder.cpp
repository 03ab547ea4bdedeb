/*
 * Formats the vessel's position, motion and time as NMEA 0183 sentences. The sentence methods join
 * fields made by the helpers below and pass the body to sentence(), which adds the framing and
 * checksum. Nothing is kept between calls.
 */
#include "NmeaEncoder.h"

#include <QDateTime>

#include <cmath>

namespace {

// ddmm.mmmm or dddmm.mmmm and the hemisphere letter.
QByteArray angle(double degrees, int degreeDigits, char positive, char negative)
{
    // Taken before the sign is dropped; zero counts as north or east.
    const char hemisphere = degrees < 0 ? negative : positive;
    degrees = std::abs(degrees);
    int whole = int(degrees);
    double minutes = (degrees - whole) * 60.0;
    // Rounded to the four decimals written, 60.0000 minutes is the next degree.
    if (std::round(minutes * 10000.0) >= 600000.0) {
        // Without this carry 9.9999995 degrees would be written as 0960.0000 instead of 1000.0000.
        minutes = 0;
        ++whole;
    }
    return QByteArray::number(whole).rightJustified(degreeDigits, '0')
        + QByteArray::number(minutes, 'f', 4).rightJustified(7, '0') + ',' + hemisphere;
}

// Cuts the third decimal instead of rounding, so 12:34:56.789 gives 123456.78 and seconds can't
// reach 60.
QByteArray timeOfDay(int64_t utcMs)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
    return t.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1(); // hhmmss.ss
}

QByteArray number(double v, int decimals)
{
    return QByteArray::number(v, 'f', decimals);
}

// Degrees true with two decimals; what would round to 360.00 is 0.00.
QByteArray bearing(double degrees)
{
    // Rounds before comparing, so 359.996 becomes 360 and then 0.00. Only one turn is taken off.
    double r = std::round(degrees * 100.0) / 100.0;
    if (r >= 360.0)
        r -= 360.0;
    return number(r, 2);
}

} // namespace

QByteArray NmeaEncoder::sentence(const QByteArray &body)
{
    // The checksum is the XOR of the characters between '$' and '*', written as two digits: a sum
    // of 10 gives 0A.
    uint8_t sum = 0;
    for (const char c : body)
        sum ^= uint8_t(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray NmeaEncoder::gga(const TrackPoint &p, int64_t utcMs, double altitude)
{
    return sentence("GPGGA," + timeOfDay(utcMs) + ',' + angle(p.latitude, 2, 'N', 'S') + ','
        + angle(p.longitude, 3, 'E', 'W') + ",1,12,0.8," + number(altitude, 1) + ",M,0.0,M,,");
}

QByteArray NmeaEncoder::rmc(const TrackPoint &p, int64_t utcMs)
{
    // Date and time of day come from the same UTC value, so they change together at midnight.
    const QDate d = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).date();
    return sentence("GPRMC," + timeOfDay(utcMs) + ",A," + angle(p.latitude, 2, 'N', 'S') + ','
        + angle(p.longitude, 3, 'E', 'W') + ',' + number(p.speed * 3600.0 / 1852.0, 2) + ','
        + bearing(p.course) + ',' + d.toString(QStringLiteral("ddMMyy")).toLatin1() + ",,,A");
}

QByteArray NmeaEncoder::vtg(const TrackPoint &p)
{
    // The magnetic course stays empty; 1 m/s is written as 1.94 knots and 3.60 km/h.
    return sentence("GPVTG," + bearing(p.course) + ",T,,M," + number(p.speed * 3600.0 / 1852.0, 2)
        + ",N," + number(p.speed * 3.6, 2) + ",K,A");
}

QByteArray NmeaEncoder::hdt(double heading)
{
    return sentence("HEHDT," + bearing(heading) + ",T");
}

QByteArray NmeaEncoder::zda(int64_t utcMs)
{
    // The commas in the date format make day, month and year three separate fields; the closing
    // zeros are the local zone offset.
    const QDate d = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).date();
    return sentence("GPZDA," + timeOfDay(utcMs) + ','
        + d.toString(QStringLiteral("dd,MM,yyyy")).toLatin1() + ",00,00");
}
