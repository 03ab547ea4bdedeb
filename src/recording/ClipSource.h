#pragma once

#include "BookmarkFile.h"
#include "BookmarkPlacement.h"
#include "ClipRange.h"
#include "RecordIndex.h"
#include "RecordSeries.h"
#include "RecordSeriesLookup.h"
#include "RecordTimeline.h"

#include <QString>

#include <vector>

// A recording opened for cutting clips: its files (the first and its
// continuations, as playback follows them), its frames with their numbers
// and times, and its bookmarks placed on those frames. A damaged bookmark
// file leaves the recording readable; marksError() says what is wrong.
class ClipSource {
public:
    // False when the files cannot be opened or read; error() says why.
    bool open(const QString &firstPath, const RecordIndex::Progress &progress = {});

    RecordSeries &series() { return m_series; }
    const std::vector<RecordFrame> &frames() const { return m_frames; }
    const std::vector<TimelineFrame> &timeline() const { return m_timeline; }
    const std::vector<Bookmark> &marks() const { return m_marks.placed; }
    const std::vector<Bookmark> &unplacedMarks() const { return m_marks.unplaced; }
    const std::vector<RecordSeriesNote> &notes() const { return m_notes; }
    QString marksPath() const { return m_marksPath; }
    QString marksError() const { return m_marksError; }
    QString error() const { return m_error; }

    ClipRange::Selection select(const std::optional<ClipRange::End> &from,
        const std::optional<ClipRange::End> &until) const;

    // Gives the clip at clipPath (frames first..last) the bookmarks that fall
    // in it, counted from its own first frame, and every pin of the source.
    // Nothing is written when there are neither; an existing file of that
    // name is left alone (false, *why).
    bool writeClipMarks(int64_t first, int64_t last, const QString &clipPath, QString *why) const;

private:
    RecordSeries m_series;
    std::vector<RecordFrame> m_frames;
    std::vector<TimelineFrame> m_timeline;
    BookmarkPlacement::Result m_marks;
    std::vector<TargetPin> m_pins;
    std::vector<RecordSeriesNote> m_notes;
    QString m_marksPath;
    QString m_marksError;
    QString m_error;
};
