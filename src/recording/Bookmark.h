#pragma once

#include <QString>

#include <cstdint>

// A moment of a recording the user marked. The frame index is where playback
// shows it; the frame's own number and time identify the frame even when the
// index is unknown (a mark set while recording) or no longer fits (the
// recording read another way), see BookmarkPlacement.
struct Bookmark {
    int64_t frameIndex = -1;
    uint32_t frameNumber = 0;
    uint64_t timeMs = 0;
    QString text;

    bool operator==(const Bookmark &o) const
    {
        return frameIndex == o.frameIndex && frameNumber == o.frameNumber && timeMs == o.timeMs
            && text == o.text;
    }
};
