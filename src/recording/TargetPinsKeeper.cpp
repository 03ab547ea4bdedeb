#include "TargetPinsKeeper.h"

#include "BookmarkFile.h"
#include "PlaybackMarks.h"
#include "TargetPins.h"

TargetPinsKeeper::TargetPinsKeeper(TargetPins &pins, QObject *parent)
    : QObject(parent)
    , m_pins(pins)
{
    connect(&m_pins, &TargetPins::edited, this, &TargetPinsKeeper::save);
}

void TargetPinsKeeper::follow(PlaybackMarks &marks)
{
    connect(&marks, &PlaybackMarks::marksFilePathChanged, this,
        [this, &marks] { useFile(marks.marksFilePath(), !marks.recordingPath().isEmpty()); });
}

void TargetPinsKeeper::useFile(const QString &path, bool played)
{
    if (path == m_path)
        return;
    m_path = path;
    m_toldNotSaved = false;
    if (m_path.isEmpty())
        return;
    if (played) {
        const BookmarkFile::Loaded loaded = BookmarkFile::load(m_path);
        // A damaged file is named by the bookmarks' own tip; it shows no pins.
        m_pins.setPins(loaded.pins);
        if (loaded.pinsDropped > 0)
            emit sigTipsCMD(
                tr("书签文件中有损坏的图钉，已跳过：%1 (%2)").arg(m_path).arg(loaded.pinsDropped));
        return;
    }
    // A new recording's file is made only when there is something to keep.
    if (!m_pins.pins().empty())
        save();
}

void TargetPinsKeeper::save()
{
    if (m_path.isEmpty())
        return;
    const BookmarkFile::Added saved = BookmarkFile::setPins(m_path, m_pins.pins());
    if (saved.ok || m_toldNotSaved)
        return;
    m_toldNotSaved = true;
    emit sigTipsCMD(tr("图钉无法保存：%1 (%2)").arg(m_path, saved.error));
}
