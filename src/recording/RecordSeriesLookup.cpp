/*
 * Walks from a first file through its numbered continuations and stops at the first that is absent
 * or does not fit. Fit is judged on the packets at each join: the last non-zero header of the file
 * accepted before and the first of the candidate. Accepted paths and the reasons for stopping or
 * for a cut end are gathered in one result, whose notes can then be turned into text.
 */
#include "RecordSeriesLookup.h"

#include "RecordNaming.h"
#include "RecordSeries.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <optional>

using KtForwardSDK::packageInfo;

namespace {

// The header of the first (or last) record of `path` that is not zero-filled.
std::optional<packageInfo> edgePacket(const QString &path, bool last)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 records = file.size() / RecordSeries::kRecordSize;
    uint8_t header[KtForwardSDK::kPacketHeaderSize];
    // Scans inwards from the chosen end: with 3 records and `last` set it tries 2, 1, 0. A failed
    // read ends the scan without a packet.
    for (qint64 i = 0; i < records; ++i) {
        const qint64 record = last ? records - 1 - i : i;
        if (!file.seek(record * RecordSeries::kRecordSize)
            || file.read(reinterpret_cast<char *>(header), sizeof header) != qint64(sizeof header))
            return std::nullopt;
        if (RecordSeries::isZeroRecord(header))
            continue;
        packageInfo h;
        std::memcpy(&h, header, sizeof h);
        return h;
    }
    return std::nullopt;
}

void noteCut(const QString &path, std::vector<RecordSeriesNote> &notes)
{
    const qint64 trailing = QFileInfo(path).size() % RecordSeries::kRecordSize;
    if (trailing > 0)
        notes.push_back({ RecordSeriesNote::CutRecord, path, QString(), trailing, QString() });
}

} // namespace

bool RecordSeriesLookup::continues(const packageInfo &last, const packageInfo &first, QString *why)
{
    // Reading the 32-bit difference as signed keeps the step small across a counter wrap: from
    // 4294967295 to 4 is 5, and from 4 back to 2 is -2.
    const int64_t frameStep = int64_t(int32_t(first.frameSerialNum - last.frameSerialNum));
    if (frameStep > kMaxFrameStep || frameStep < -kMaxFrameStep) {
        if (why)
            *why = QStringLiteral("frame %1 does not follow frame %2")
                       .arg(first.frameSerialNum)
                       .arg(last.frameSerialNum);
        return false;
    }
    if (last.utcTime != 0 && first.utcTime != 0) {
        // The cast turns an earlier time into a negative step: 2000 ms back is -2000, inside the
        // margin. A zero time on either side skips this test, leaving the frame numbers to decide.
        const int64_t timeStep = int64_t(first.utcTime - last.utcTime);
        if (timeStep > kMaxTimeStepMs || timeStep < -kMaxTimeStepMs) {
            if (why)
                *why = QStringLiteral("its first packet is %1 s away from the last one before it")
                           .arg(double(timeStep) / 1000.0, 0, 'f', 3);
            return false;
        }
    }
    return true;
}

RecordSeriesLookup::Result RecordSeriesLookup::follow(const QString &firstPath)
{
    Result result;
    result.paths << firstPath;
    noteCut(firstPath, result.notes);
    const QStringList leftovers = RecordNaming::leftoverContinuations(firstPath);
    for (int n = 1;; ++n) {
        const QString previous = result.paths.last();
        const QString next = RecordNaming::continuationPath(firstPath, n);
        if (!QFileInfo(next).isFile()) {
            // A later continuation beyond the missing one is what would be lost unsaid.
            for (const QString &later : leftovers) {
                // The number after the last underscore is compared: with run_2 absent (n = 2) and
                // run_3 present, the note names both. Text that is no number converts to 0 and
                // never matches, as n starts at 1.
                if (RecordNaming::stem(later).section(QLatin1Char('_'), -1).toLongLong() > n) {
                    result.notes.push_back(
                        { RecordSeriesNote::MissingContinuation, next, later, 0, QString() });
                    break;
                }
            }
            break;
        }
        const std::optional<packageInfo> last = edgePacket(previous, true);
        const std::optional<packageInfo> first = edgePacket(next, false);
        QString why;
        // When neither file holds a packet, the candidate's own emptiness is the reason given.
        if (!last || !first) {
            why = !first ? QStringLiteral("it holds no packet")
                         : QStringLiteral("the file before it holds no packet");
        } else if (continues(*last, *first, &why)) {
            result.paths << next;
            noteCut(next, result.notes);
            continue;
        }
        // The walk ends here for good: later continuations are not tried, since each is judged
        // against the file accepted just before it.
        result.notes.push_back({ RecordSeriesNote::NotContinued, next, previous, 0, why });
        break;
    }
    return result;
}

QString RecordSeriesLookup::text(const RecordSeriesNote &note)
{
    switch (note.kind) {
    case RecordSeriesNote::CutRecord:
        return QStringLiteral(
            "%1 ends in a cut record (%2 bytes): read up to its last whole record")
            .arg(note.path)
            .arg(note.bytes);
    case RecordSeriesNote::MissingContinuation:
        return QStringLiteral("%1 is missing: the recording is read up to it, %2 and later are "
                              "not read")
            .arg(note.path, note.other);
    case RecordSeriesNote::NotContinued:
        return QStringLiteral("%1 is not read: it does not continue %2 (%3)")
            .arg(note.path, note.other, note.detail);
    }
    return QString();
}
