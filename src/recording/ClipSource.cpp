/*
 * Loads a recording and its bookmarks, then answers clip selections from them. open() works in a
 * fixed order: the series must be open before the timeline is built, and the marks can be placed
 * only on a finished timeline. select() and writeClipMarks() read what it stored, so they need an
 * open() that returned true.
 */
#include "ClipSource.h"

#include <QFileInfo>

bool ClipSource::open(const QString &firstPath, const RecordIndex::Progress &progress)
{
    const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(firstPath);
    m_notes = lookup.notes;
    QString failed;
    if (!m_series.open(lookup.paths, &failed)) {
        m_error = QStringLiteral("cannot open %1").arg(failed);
        return false;
    }
    const auto built = RecordTimeline::build(m_series, m_frames, m_timeline, progress);
    if (built != RecordIndex::Result::Done) {
        m_error = built == RecordIndex::Result::Cancelled
            ? QStringLiteral("cancelled")
            : QStringLiteral("cannot read %1").arg(firstPath);
        return false;
    }
    m_marksPath = BookmarkFile::pathFor(firstPath);
    const BookmarkFile::Loaded loaded = BookmarkFile::load(m_marksPath);
    m_marksError = loaded.error;
    m_marks = BookmarkPlacement::place(loaded.marks, m_timeline);
    m_pins = loaded.pins;
    return true;
}

ClipRange::Selection ClipSource::select(
    const std::optional<ClipRange::End> &from, const std::optional<ClipRange::End> &until) const
{
    // Only placed marks are passed, so "mark:2" counts in frame order and skips unplaced ones.
    return ClipRange::select(from, until, m_timeline, m_marks.placed);
}

bool ClipSource::writeClipMarks(
    int64_t first, int64_t last, const QString &clipPath, QString *why) const
{
    std::vector<Bookmark> inClip;
    for (Bookmark mark : m_marks.placed) {
        if (mark.frameIndex < first || mark.frameIndex > last)
            continue;
        // For a clip starting at frame 100, a mark on frame 120 moves to 20; its number and time
        // stay unchanged.
        mark.frameIndex -= first;
        inClip.push_back(mark);
    }
    // Pins are places in the world, not frames: every clip keeps them all.
    if (inClip.empty() && m_pins.empty())
        return true;
    const QString path = BookmarkFile::pathFor(clipPath);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        *why = QStringLiteral("%1 exists already; the clip's bookmarks were not written").arg(path);
        return false;
    }
    QString error;
    if (!BookmarkFile::save(path, inClip, &error, m_pins)) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, error);
        return false;
    }
    return true;
}
