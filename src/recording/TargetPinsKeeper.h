#pragma once

#include <QObject>
#include <QString>

class PlaybackMarks;
class TargetPins;

// Keeps the window's pins in the bookmark file of the recording in use
// (BookmarkFile, "run.DB.marks.json"), beside its bookmarks: a recording
// that plays shows its own pins; one being recorded takes the pins standing
// at its start and every change after. Without a recording the pins live in
// memory only. A file that cannot be read is left as it is, with a tip.
class TargetPinsKeeper : public QObject {
    Q_OBJECT
public:
    explicit TargetPinsKeeper(TargetPins &pins, QObject *parent = nullptr);

    // Follows the file PlaybackMarks puts marks into.
    void follow(PlaybackMarks &marks);
    // `path`: the bookmark file now in use (empty: none); `played` when it
    // belongs to the recording that plays, whose pins are then shown.
    void useFile(const QString &path, bool played);
    QString file() const { return m_path; }

signals:
    void sigTipsCMD(QString inMsg);

private:
    void save();

    TargetPins &m_pins;
    QString m_path;
    // One tip per file about a file that cannot take the pins.
    bool m_toldNotSaved = false;
};
