/*
 * Streams a track as a GPX document straight to the device, without holding the text in memory.
 * Marks come first, then pins, then a single track whose points share writePlace() with the marks.
 * The stream writer remembers a failed write, so errors are looked at after each track point and
 * once at the end.
 */
#include "GpxTrackWriter.h"

#include "core/TimeFormat.h"

#include <QXmlStreamWriter>

namespace {

// Nine decimals of a degree: below a millimetre.
QString degrees(double value)
{
    return QString::number(value, 'f', 9);
}

// Fills the element the caller has just started: the attributes must go in before any child, and
// ele before time, as the GPX schema orders them. The caller adds later children and closes the
// element.
void writePlace(QXmlStreamWriter &xml, const TrackPoint &p)
{
    xml.writeAttribute(QStringLiteral("lat"), degrees(p.position.latitude));
    xml.writeAttribute(QStringLiteral("lon"), degrees(p.position.longitude));
    if (p.altitude)
        xml.writeTextElement(QStringLiteral("ele"), QString::number(*p.altitude, 'f', 3));
    if (p.utcMs != 0)
        xml.writeTextElement(QStringLiteral("time"), TimeFormat::isoUtc(qint64(p.utcMs)));
}

} // namespace

QString GpxTrackWriter::pinName(const TargetPin &pin)
{
    // The number is filled in before the text is joined on, so a text that holds "%1" stays as it
    // is.
    const QString number = QStringLiteral("Pin %1").arg(pin.number);
    return pin.text.isEmpty() ? number : number + QStringLiteral(": ") + pin.text;
}

bool GpxTrackWriter::write(QIODevice &out, const QString &name, const RecordTrack::Result &track)
{
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("gpx"));
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("vantorviewer-convert"));
    // GPX 1.1 wants the waypoints before the tracks.
    for (const TrackMark &mark : track.marks) {
        xml.writeStartElement(QStringLiteral("wpt"));
        writePlace(xml, mark.point);
        xml.writeTextElement(QStringLiteral("name"), mark.text);
        xml.writeEndElement();
    }
    for (const TargetPin &pin : track.pins) {
        xml.writeStartElement(QStringLiteral("wpt"));
        xml.writeAttribute(QStringLiteral("lat"), degrees(pin.latitude));
        xml.writeAttribute(QStringLiteral("lon"), degrees(pin.longitude));
        if (pin.timeMs != 0)
            xml.writeTextElement(QStringLiteral("time"), TimeFormat::isoUtc(qint64(pin.timeMs)));
        xml.writeTextElement(QStringLiteral("name"), GpxTrackWriter::pinName(pin));
        xml.writeTextElement(QStringLiteral("type"), QStringLiteral("pin"));
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("trk"));
    // The name is cleaned here; the texts of marks and pins were already cleaned by
    // RecordTrack::build().
    xml.writeTextElement(QStringLiteral("name"), RecordTrack::markText(name));
    xml.writeStartElement(QStringLiteral("trkseg"));
    for (const TrackPoint &p : track.points) {
        xml.writeStartElement(QStringLiteral("trkpt"));
        writePlace(xml, p);
        xml.writeEndElement();
        if (xml.hasError())
            return false;
    }
    // Also closes the elements still open: trkseg, trk and gpx.
    xml.writeEndDocument();
    return !xml.hasError();
}
