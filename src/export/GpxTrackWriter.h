#pragma once

#include "RecordTrack.h"

#include <QIODevice>
#include <QString>

// A track as GPX 1.1: the bookmarks as waypoints, then one track of one
// segment, a point per placed frame with its altitude (when known) and time.
class GpxTrackWriter {
public:
    // False when `out` refused a write.
    static bool write(QIODevice &out, const QString &name, const RecordTrack::Result &track);
};
