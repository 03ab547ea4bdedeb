#pragma once

#include "Bookmark.h"
#include "RecordTimeline.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class InformationCenter;
class ClipExport;
class ExportQueue;

// The marks of the playback bar: mark in and mark out of the recording that
// plays, its bookmarks (kept in BookmarkFile beside it) and the export of the
// clip between the marks. A bookmark is set at the frame shown: during
// playback at the frame playback fed last; while recording, and nothing
// plays, at the live frame, in the file being recorded (its index is found
// when the recording is read). It follows playback and the recorder through
// the hub's signals; tips go out as the hub's sigTipsCMD.
//
// Threads: everything here runs in the GUI thread, except the reading of a
// recording's frames (a thread of its own, handed back queued) and the export
// (ClipExport).
class PlaybackMarks : public QObject {
    Q_OBJECT
    Q_PROPERTY(int markIn READ markIn NOTIFY marksChanged)
    Q_PROPERTY(int markOut READ markOut NOTIFY marksChanged)
    Q_PROPERTY(QVariantList bookmarkFrames READ bookmarkFrames NOTIFY bookmarksChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    Q_PROPERTY(double exportProgress READ exportProgress NOTIFY exportProgressChanged)
public:
    explicit PlaybackMarks(InformationCenter &hub, QObject *parent = nullptr);
    ~PlaybackMarks() override;

    // Clips wait their turn behind the window's other exports on `queue`.
    void setExportQueue(ExportQueue *queue);

    int markIn() const { return m_markIn; }
    int markOut() const { return m_markOut; }
    QVariantList bookmarkFrames() const;
    const std::vector<Bookmark> &bookmarks() const { return m_marks; }
    bool exporting() const { return m_exporting; }
    double exportProgress() const { return m_exportProgress; }
    QString recordingPath() const { return m_playPath; }
    // The bookmark file marks go into now: the played recording's, else the
    // one being recorded; empty when neither.
    QString marksFilePath() const;
    bool framesKnown() const { return m_framesKnown; }

    // The hub's requests, also callable directly.
    void openRecording(const QString &path);
    void closeRecording();
    void setCurrentFrame(int frame);
    void startRecording(const QString &path);
    void stopRecording();

    Q_INVOKABLE void setMarkIn();
    Q_INVOKABLE void setMarkOut();
    Q_INVOKABLE void clearMarks();
    // Takes the frame shown now for the next addBookmark (while the user
    // types its text the picture goes on); false when nothing can be marked.
    Q_INVOKABLE bool holdBookmarkFrame();
    // A bookmark at the held frame (or, with none held, the frame shown);
    // false when there is nothing to mark or the file is not written.
    Q_INVOKABLE bool addBookmark(const QString &text);
    // A bookmark at the live frame shown now, in the recording being written,
    // leaving a bookmark the user is typing alone; false while nothing is
    // recorded or the file is not written.
    bool addLiveBookmark(const QString &text);
    // The frame of the nearest bookmark before / after the current frame; -1 if none.
    Q_INVOKABLE int previousBookmark() const;
    Q_INVOKABLE int nextBookmark() const;
    // The clip from mark in (or the first frame) to mark out (or the last) into the file
    // the save dialog chose (a file URL or a path).
    Q_INVOKABLE bool exportClip(const QString &fileUrl);
    // The folder of the recording that plays, for the save dialog.
    Q_INVOKABLE QUrl recordingFolder() const;

signals:
    void marksChanged();
    void bookmarksChanged();
    void marksFilePathChanged();
    void exportingChanged();
    void exportProgressChanged();
    void sigTipsCMD(QString inMsg);

private:
    void framesRead(quint64 generation, std::shared_ptr<std::vector<TimelineFrame>> frames);
    void loadMarks();
    void showMarks(const std::vector<Bookmark> &marks);
    void exportFinished(bool ok, const QString &text, bool fellBack);

    // A bookmark waiting for its text, and the recording it goes into.
    struct Held {
        QString recordPath;
        Bookmark mark;
        bool live = false;
    };

    InformationCenter &m_hub;
    std::optional<Held> m_held;
    QString m_playPath;
    QString m_savePath;
    int m_currentFrame = -1;
    int m_markIn = -1;
    int m_markOut = -1;
    std::vector<TimelineFrame> m_frames;
    bool m_framesKnown = false;
    std::vector<Bookmark> m_marks; // placed, sorted by frame
    std::vector<Bookmark> m_unplaced; // kept in the file as they were
    bool m_marksDamaged = false;
    bool m_exporting = false;
    double m_exportProgress = 0;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_readRunning;
    std::thread m_reader;
    // The reader's result, handed to the GUI thread under this lock.
    std::mutex m_readMutex;
    quint64 m_readDoneGeneration = 0;
    std::shared_ptr<std::vector<TimelineFrame>> m_readFrames;
    std::unique_ptr<ClipExport> m_export;
};
