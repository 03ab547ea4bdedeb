/*
 * Builds one track per protocol from the sidecars of a list of record files, taken in the order
 * given. Each line goes through the reader and then the decoder of its kind, and the readings land
 * in the shared tracks under that line's receive time. A missing sidecar is passed over silently;
 * other trouble adds a warning, and reading goes on with the next file.
 */
#include "NavSidecarTracks.h"

#include "NavInputDecoder.h"
#include "NavSidecarReader.h"
#include "NavSidecarWriter.h"

#include <QFileInfo>

NavSidecarTracks NavSidecarTracks::read(const QStringList &recordPaths)
{
    NavSidecarTracks tracks;
    for (const QString &record : recordPaths) {
        const QString path = NavSidecarWriter::pathFor(record);
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        // A FIFO or device would hold the reader, a folder cannot be read.
        if (!info.isFile()) {
            tracks.warnings << QStringLiteral("%1 is not a regular file: not read").arg(path);
            continue;
        }
        NavSidecarReader reader;
        QString error;
        if (!reader.open(path, &error)) {
            tracks.warnings << QStringLiteral("%1 is not read (%2)").arg(path, error);
            continue;
        }
        // Each line holds one whole input, as a datagram does.
        NavInputDecoder nmea(NavInputDecoder::Protocol::Nmea);
        // Both decoders are made anew for each file, so the refused counts below belong to this
        // sidecar alone.
        NavInputDecoder mavlink(NavInputDecoder::Protocol::Mavlink);
        NavSidecarLine line;
        while (reader.next(line)) {
            const bool isNmea = line.kind == NavSidecarLine::Kind::Nmea;
            NavTrack &track = isNmea ? tracks.nmea : tracks.mavlink;
            // Holds line and track by reference, so it must not be kept beyond this pass: the next
            // reader.next() overwrites line.
            const auto onInput = [&](std::string_view, const NavReading &reading) {
                track.add(line.utcMs, reading);
            };
            const auto *bytes = reinterpret_cast<const uint8_t *>(line.payload.constData());
            const auto size = std::size_t(line.payload.size());
            if (isNmea)
                nmea.feedDatagram(bytes, size, onInput);
            else
                mavlink.feedDatagram(bytes, size, onInput);
        }
        // Skipped lines were malformed as sidecar lines; refused inputs came from well-formed
        // lines but were turned down by a decoder. Either kind alone is enough for the warning.
        const uint64_t refused = nmea.refusedCount() + mavlink.refusedCount();
        if (reader.skippedLines() > 0 || refused > 0)
            tracks.warnings << QStringLiteral("%1: %2 damaged lines and %3 inputs that do not "
                                              "check out were passed over")
                                   .arg(path)
                                   .arg(reader.skippedLines())
                                   .arg(refused);
    }
    return tracks;
}
