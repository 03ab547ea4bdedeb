/*
 * Streams a track as KML to the device: one placemark for the whole path, then one for each mark
 * and each pin. Before anything is written the points are scanned, to settle whether the path can
 * carry altitudes. Path and marks get their tuples from coordinates(), and pin names come from
 * GpxTrackWriter, so both formats label pins alike. The stream writer keeps its error state, so
 * failures are looked for inside the long coordinate loop and at the end.
 */
#include "KmlTrackWriter.h"

#include "GpxTrackWriter.h"
#include "core/TimeFormat.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// KML puts longitude before latitude. With withAltitude set the point must have an altitude, as
// the optional is read without a test. Longitude 24.5, latitude 60.25 and 12 m give
// "24.500000000,60.250000000,12.000".
QString coordinates(const TrackPoint &p, bool withAltitude)
{
    QString text = QString::number(p.position.longitude, 'f', 9) + QLatin1Char(',')
        + QString::number(p.position.latitude, 'f', 9);
    if (withAltitude)
        text += QLatin1Char(',') + QString::number(*p.altitude, 'f', 3);
    return text;
}

} // namespace

bool KmlTrackWriter::write(QIODevice &out, const QString &name, const RecordTrack::Result &track)
{
    const auto &points = track.points;
    // One tuple form for the whole line: altitudes only when every point has one.
    const bool altitudes = !points.empty()
        && std::all_of(points.begin(), points.end(),
            [](const TrackPoint &p) { return p.altitude.has_value(); });
    // The mode must agree with the tuples: without heights the path is laid on the ground. An
    // empty track counts as having none, although all_of alone would be true for it.
    const QString altitudeMode
        = altitudes ? QStringLiteral("absolute") : QStringLiteral("clampToGround");
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("kml"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.opengis.net/kml/2.2"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeTextElement(QStringLiteral("name"), RecordTrack::markText(name));

    xml.writeStartElement(QStringLiteral("Placemark"));
    xml.writeTextElement(QStringLiteral("name"), RecordTrack::markText(name));
    // The span comes from the first and last points alone, so it relies on the points being in
    // frame order.
    if (!points.empty() && points.front().utcMs != 0 && points.back().utcMs != 0) {
        xml.writeStartElement(QStringLiteral("TimeSpan"));
        xml.writeTextElement(
            QStringLiteral("begin"), TimeFormat::isoUtc(qint64(points.front().utcMs)));
        xml.writeTextElement(
            QStringLiteral("end"), TimeFormat::isoUtc(qint64(points.back().utcMs)));
        xml.writeEndElement();
    }
    // A line needs two points.
    xml.writeStartElement(
        points.size() == 1 ? QStringLiteral("Point") : QStringLiteral("LineString"));
    // The KML schema wants altitudeMode ahead of coordinates.
    xml.writeTextElement(QStringLiteral("altitudeMode"), altitudeMode);
    xml.writeStartElement(QStringLiteral("coordinates"));
    // Each tuple is written on its own, so the whole coordinate text is never held in memory; a
    // space parts it from the one before.
    for (std::size_t i = 0; i < points.size(); ++i) {
        xml.writeCharacters(
            (i == 0 ? QString() : QStringLiteral(" ")) + coordinates(points[i], altitudes));
        if (xml.hasError())
            return false;
    }
    xml.writeEndElement(); // coordinates
    xml.writeEndElement(); // LineString or Point
    xml.writeEndElement(); // Placemark

    for (const TrackMark &mark : track.marks) {
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), mark.text);
        if (mark.point.utcMs != 0) {
            xml.writeStartElement(QStringLiteral("TimeStamp"));
            xml.writeTextElement(
                QStringLiteral("when"), TimeFormat::isoUtc(qint64(mark.point.utcMs)));
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("Point"));
        // Judged for each mark by itself: a mark can keep its altitude where the path had to give
        // them up.
        const bool altitude = mark.point.altitude.has_value();
        xml.writeTextElement(QStringLiteral("altitudeMode"),
            altitude ? QStringLiteral("absolute") : QStringLiteral("clampToGround"));
        xml.writeTextElement(QStringLiteral("coordinates"), coordinates(mark.point, altitude));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    for (const TargetPin &pin : track.pins) {
        xml.writeStartElement(QStringLiteral("Placemark"));
        xml.writeTextElement(QStringLiteral("name"), GpxTrackWriter::pinName(pin));
        if (pin.timeMs != 0) {
            xml.writeStartElement(QStringLiteral("TimeStamp"));
            xml.writeTextElement(QStringLiteral("when"), TimeFormat::isoUtc(qint64(pin.timeMs)));
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("Point"));
        xml.writeTextElement(QStringLiteral("altitudeMode"), QStringLiteral("clampToGround"));
        xml.writeTextElement(QStringLiteral("coordinates"),
            QString::number(pin.longitude, 'f', 9) + QLatin1Char(',')
                + QString::number(pin.latitude, 'f', 9));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    // Closes Document and kml, which are still open.
    xml.writeEndDocument();
    return !xml.hasError();
}
