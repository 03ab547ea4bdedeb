#pragma once

#include "RecordTrack.h"

#include <QIODevice>
#include <QString>

// A track as GPX 1.1: the bookmarks and the pins as waypoints (a pin's of
// type "pin", named "Pin 3: its text"), then one track of one segment, a
// point per placed frame with its altitude (when known) and time.
class GpxTrackWriter {
public:
    // False when `out` refused a write.
    static bool write(QIODevice &out, const QString &name, const RecordTrack::Result &track);
    // A pin's waypoint or placemark name: "Pin 3", or "Pin 3: buoy" with a text.
    static QString pinName(const TargetPin &pin);
};
