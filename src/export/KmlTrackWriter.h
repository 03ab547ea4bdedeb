#pragma once

#include "RecordTrack.h"

#include <QIODevice>
#include <QString>

// A track as KML 2.2: a placemark with the line of the placed frames (a
// point when there is one frame only) and its time span, and a placemark
// per bookmark at its frame, with the frame's time, and one per pin at its
// place, with the time it was dropped.
class KmlTrackWriter {
public:
    // False when `out` refused a write.
    static bool write(QIODevice &out, const QString &name, const RecordTrack::Result &track);
};
