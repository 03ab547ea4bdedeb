#include "RecordingGapMark.h"

#include "PlaybackMarks.h"
#include "core/InformationCenter.h"

#include <QDebug>

RecordingGapMark::RecordingGapMark(InformationCenter &hub, PlaybackMarks &marks, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_marks(marks)
{
    connect(&hub, &InformationCenter::headLostChanged, this, &RecordingGapMark::followLoss);
    // The frame's time is the last of its values the hub takes.
    connect(&hub, &InformationCenter::utcTimeChanged, this, &RecordingGapMark::frameShown);
    connect(&hub, &InformationCenter::isSavingFileChanged, this, [this] {
        if (!m_hub.isSavingFile())
            m_gapOpen = false;
    });
}

void RecordingGapMark::followLoss()
{
    if (m_hub.headLost() && m_hub.isSavingFile())
        m_gapOpen = true;
}

void RecordingGapMark::frameShown()
{
    if (!m_gapOpen || m_hub.headLost() || !m_hub.isSavingFile() || m_hub.isReadingFile())
        return;
    // A connect clears the frame values before the head's first frame.
    if (m_hub.utcTime() == 0)
        return;
    m_gapOpen = false;
    qDebug().noquote() << "记录中声纳重新连接，已添加书签";
    m_marks.addLiveBookmark(QLatin1String(kText));
}
