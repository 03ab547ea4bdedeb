#pragma once

#include "nav/NavGeodesy.h"
#include "nav/NavSourceChoice.h"
#include "recording/ClipRange.h"
#include "recording/TargetPin.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// A frame of a recording placed where the head was (NavTrackChoice).
struct TrackPoint {
    int64_t frameIndex = 0; // counted from 0 over the whole recording, as playback counts
    uint32_t number = 0; // the frame's own number
    uint64_t utcMs = 0; // the frame's time; 0 when the head sent none
    NavGeodesy::Point position;
    std::optional<double> altitude;
    std::optional<double> heading;
    NavSourceChoice::Origin origin = NavSourceChoice::Origin::None;
};

// A bookmark that falls on a frame with a position.
struct TrackMark {
    TrackPoint point;
    QString text; // without control characters
};

// The track of a recording (the record file and the continuation files that
// continue it) or of a clip of it: one point per frame that can be placed,
// from the frames' first headers, the navigation sidecars beside the record
// files and the mounting offsets, the bookmarks that fall on placed
// frames, and the pins kept beside the bookmarks. Frames are those of RecordIndex, each with the
// time its first packet carries. No position is made up: a frame nothing places is left out and
// counted.
class RecordTrack {
public:
    struct Options {
        NavGeodesy::Mounting mounting;
        std::optional<ClipRange::End> from;
        std::optional<ClipRange::End> until;
    };
    // Bytes read so far and frames found; between chunks of records.
    using Progress = std::function<void(qint64 bytes, qint64 frames)>;

    struct Result {
        QString error; // empty when the recording was read
        bool stopped = false;
        int64_t first = 0; // the frames chosen (all, or a clip)
        int64_t last = -1;
        std::vector<TrackPoint> points;
        std::vector<TrackMark> marks;
        // The recording's pins (places in the world, not frames: a clip has them all),
        // their texts as markText leaves them.
        std::vector<TargetPin> pins;
        int64_t framesWithoutPosition = 0;
        int64_t framesOffsetsMissed = 0; // see NavTrackChoice::Fix::offsetsMissed
        QStringList warnings; // English lines: sidecars and bookmarks passed over
        bool ok() const { return error.isEmpty() && !stopped; }
    };

    static Result build(const QString &file, const QStringList &series, const Options &options,
        const Progress &progress = {}, const std::atomic_bool *running = nullptr);

    // A bookmark's text for an exchange format: control characters and what
    // XML cannot hold (lone surrogates, non-characters U+FFFE/U+FFFF) dropped.
    static QString markText(const QString &text);
};
