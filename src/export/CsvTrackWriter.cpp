/*
 * Turns a built track into CSV text row by row: the frame points in track order, then the pins,
 * both through one row builder that separates and quotes the columns alike. Values are made into
 * strings first, and field() alone decides on quoting. The first row that cannot be written ends
 * the export with false, and what went out before it stays in the device.
 */
#include "CsvTrackWriter.h"

#include "core/TimeFormat.h"

namespace {

QString sourceName(NavSourceChoice::Origin origin)
{
    switch (origin) {
    case NavSourceChoice::Origin::Head:
        return QStringLiteral("head");
    case NavSourceChoice::Origin::Nmea:
        return QStringLiteral("nmea");
    case NavSourceChoice::Origin::Mavlink:
        return QStringLiteral("mavlink");
    case NavSourceChoice::Origin::None:
        break;
    }
    return QString();
}

QString optionalNumber(const std::optional<double> &value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

} // namespace

QByteArray CsvTrackWriter::field(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n')
        && !bytes.contains('\r'))
        return bytes;
    // Inner quotes are doubled before the outer pair goes on, or the outer ones would be doubled
    // as well: a "b" becomes "a ""b""".
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

bool CsvTrackWriter::write(QIODevice &out, const RecordTrack::Result &track)
{
    if (out.write("frame,number,utc,latitude,longitude,altitude,heading,source,kind,text\r\n") < 0)
        return false;
    QByteArray line;
    const auto writeRow = [&](const QStringList &fields) {
        line.clear();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += ',';
            line += field(fields[i]);
        }
        line += "\r\n";
        // A row written only in part counts as a failure too, not just an error return.
        return out.write(line) == line.size();
    };
    for (const TrackPoint &p : track.points) {
        // Order and number of the values must match the ten names of the header line.
        if (!writeRow({ QString::number(p.frameIndex), QString::number(p.number),
                p.utcMs != 0 ? TimeFormat::isoUtc(qint64(p.utcMs)) : QString(),
                QString::number(p.position.latitude, 'f', 7),
                QString::number(p.position.longitude, 'f', 7), optionalNumber(p.altitude, 3),
                optionalNumber(p.heading, 3), sourceName(p.origin), QStringLiteral("frame"),
                QString() }))
            return false;
    }
    for (const TargetPin &pin : track.pins) {
        // The empty strings hold the places of unused columns, so that kind and text stay ninth
        // and tenth.
        if (!writeRow({ QString(), QString::number(pin.number),
                pin.timeMs != 0 ? TimeFormat::isoUtc(qint64(pin.timeMs)) : QString(),
                QString::number(pin.latitude, 'f', 7), QString::number(pin.longitude, 'f', 7),
                QString(), QString(), QString(), QStringLiteral("pin"), pin.text }))
            return false;
    }
    return true;
}
