/*
 * Builds a track in one pass over the records and one over the chosen frames. The first pass fills
 * timeline and heads side by side, so one frame index finds both. Bookmarks are then placed on the
 * timeline, the clip is selected, and each usable frame in it is offered, with its head fix, to
 * the choice between head and sidecars. Placed frames become points, and bookmarks are matched to
 * those points last. A fatal error or a stop request ends the build early with the matching field
 * set.
 */
#include "RecordTrack.h"

#include "nav/NavReadingFrom.h"
#include "nav/NavSidecarTracks.h"
#include "nav/NavTrackChoice.h"
#include "recording/BookmarkFile.h"
#include "recording/BookmarkPlacement.h"
#include "recording/RecordIndex.h"
#include "recording/RecordSeries.h"
#include "recording/RecordTimeline.h"
#include "sdk/packageInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// What the first header of a frame says about where and when it is, kept
// compact: a long series has a great many frames.
struct HeadFix {
    bool usable = false;
    std::optional<NavGeodesy::Point> position;
    std::optional<double> heading;
};

// A header the frame assembler could use (as RecordHeaderCheck asks of a
// file's first): the fix and time of anything else are bytes that only
// happen to sit there.
bool usableHeader(const KtForwardSDK::packageInfo &h)
{
    using namespace KtForwardSDK;
    // The serial number counts from 0, so with three packets to a frame 2 passes and 3 does not.
    return h.packType <= kDoaData && bytesPerSample(h.dataWidth) != 0 && h.packNumPerFrame != 0
        && h.packSerialNum < h.packNumPerFrame && packetPayloadSize(h) <= kMaxPayloadSize;
}

} // namespace

QString RecordTrack::markText(const QString &text)
{
    QString out;
    // Works on whole code points, so a character stored as a surrogate pair is seen as one value
    // and kept. Tabs and line breaks are below 0x20 and vanish without a space in their place:
    // "a", tab, "b" becomes "ab".
    for (const char32_t c : text.toUcs4()) {
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
        const bool notXml = (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff;
        if (!control && !notXml)
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

RecordTrack::Result RecordTrack::build(const QString &file, const QStringList &series,
    const Options &options, const Progress &progress, const std::atomic_bool *running)
{
    Result result;
    RecordSeries records;
    QString failed;
    if (!records.open(series, &failed)) {
        result.error = QStringLiteral("cannot open %1").arg(failed);
        return result;
    }
    std::vector<RecordFrame> frames;
    std::vector<TimelineFrame> timeline;
    std::vector<HeadFix> heads;
    const auto built = RecordIndex::build(
        records, frames,
        [&](qint64 done, qint64) {
            // The index counts records, while the caller's progress is in bytes.
            if (progress)
                progress(done * RecordSeries::kRecordSize, qint64(timeline.size()));
            // Without a flag the build cannot be stopped; false here asks the index to give up,
            // which is handled below as Cancelled.
            return !running || running->load();
        },
        [&](const uint8_t *record, const RecordFrame &frame, bool startsFrame) {
            if (!startsFrame)
                return;
            KtForwardSDK::packageInfo header;
            // Copied out rather than cast, so the record's bytes need no particular alignment.
            std::memcpy(&header, record, sizeof header);
            timeline.push_back(RecordTimeline::entry(record, frame));
            if (!usableHeader(header)) {
                // An unusable header still takes a slot; leaving it out would shift the fixes of
                // all later frames against the timeline.
                heads.push_back(HeadFix {});
                return;
            }
            const NavReading head = NavReadingFrom::head(header);
            heads.push_back(HeadFix { true, head.position, head.heading });
        });
    if (built == RecordIndex::Result::Cancelled) {
        result.stopped = true;
        return result;
    }
    if (built != RecordIndex::Result::Done) {
        result.error = QStringLiteral("cannot read %1").arg(file);
        return result;
    }

    const QString marksPath = BookmarkFile::pathFor(file);
    // Trouble with the bookmark file adds warnings only; the track is built all the same.
    const BookmarkFile::Loaded loaded = BookmarkFile::load(marksPath);
    if (!loaded.ok())
        result.warnings << QStringLiteral("the bookmark file %1 is damaged (%2): its bookmarks "
                                          "are not used")
                               .arg(marksPath, loaded.error);
    if (loaded.pinsDropped > 0)
        result.warnings << QStringLiteral("the bookmark file %1 has %2 damaged pins: they are not "
                                          "used")
                               .arg(marksPath)
                               .arg(loaded.pinsDropped);
    result.pins = loaded.pins;
    for (TargetPin &pin : result.pins)
        pin.text = markText(pin.text);
    // Done over the whole timeline and before the clip is chosen, because the selection takes the
    // placed bookmarks as input.
    const BookmarkPlacement::Result placed = BookmarkPlacement::place(loaded.marks, timeline);
    for (const Bookmark &mark : placed.unplaced)
        result.warnings << QStringLiteral("no frame has number %1 and time %2 of a bookmark")
                               .arg(mark.frameNumber)
                               .arg(mark.timeMs);

    const ClipRange::Selection selection
        = ClipRange::select(options.from, options.until, timeline, placed.placed);
    if (!selection.ok()) {
        result.error = selection.error;
        return result;
    }
    result.first = selection.first;
    result.last = selection.last;

    NavSidecarTracks sidecars = NavSidecarTracks::read(series);
    result.warnings << sidecars.warnings;
    const NavTrackChoice choice(sidecars.nmea, sidecars.mavlink, options.mounting);
    // Both ends are included: 120 to 340 visits 221 frames.
    for (int64_t k = selection.first; k <= selection.last; ++k) {
        const TimelineFrame &frame = timeline[std::size_t(k)];
        const HeadFix &head = heads[std::size_t(k)];
        // The sidecars are not asked for such a frame, even if they cover its time.
        if (!head.usable) {
            ++result.framesWithoutPosition;
            continue;
        }
        NavReading headReading;
        headReading.position = head.position;
        headReading.heading = head.heading;
        // Zero means no time here, and is passed on as an empty value lest it be taken for the
        // first moment of 1970.
        const std::optional<int64_t> time
            = frame.timeMs != 0 ? std::optional<int64_t>(int64_t(frame.timeMs)) : std::nullopt;
        const auto fix = choice.at(headReading, time);
        if (!fix) {
            ++result.framesWithoutPosition;
            continue;
        }
        if (fix->offsetsMissed)
            ++result.framesOffsetsMissed;
        result.points.push_back(TrackPoint { k, frame.number, frame.timeMs, fix->position,
            fix->altitude, fix->heading, fix->origin });
    }
    // The loop above does not look at the flag, so a stop asked for meanwhile is noticed here.
    if (running && !running->load()) {
        result.stopped = true;
        return result;
    }

    for (const Bookmark &mark : placed.placed) {
        // The binary search needs the rising frame order in which the loop appended the points. It
        // finds the first point at or after the mark's frame, hence the equality test: with points
        // at 10 and 14, a mark on 12 finds 14 and is left out.
        const auto at = std::lower_bound(result.points.begin(), result.points.end(),
            mark.frameIndex, [](const TrackPoint &p, int64_t k) { return p.frameIndex < k; });
        if (at != result.points.end() && at->frameIndex == mark.frameIndex)
            result.marks.push_back(TrackMark { *at, markText(mark.text) });
    }
    return result;
}
