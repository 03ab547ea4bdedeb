#pragma once

#include <QObject>

class InformationCenter;
class PlaybackMarks;

// Marks where a recording lost its head: when the head comes back while the
// recording goes on, the first frame it sends again gets the bookmark
// kText in the recording's bookmark file, so that the gap in the frames
// (and in time) is found and explained when the recording is read.
class RecordingGapMark : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kText = "head restarted";

    RecordingGapMark(InformationCenter &hub, PlaybackMarks &marks, QObject *parent = nullptr);

private:
    void followLoss();
    void frameShown();

    InformationCenter &m_hub;
    PlaybackMarks &m_marks;
    // The head was lost during the recording and has sent no frame since.
    bool m_gapOpen = false;
};
