#pragma once

#include "NavSidecarTracks.h"
#include "NavState.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class NavControl;
class QThread;

// Where the sonar was while a recording plays: at each shown frame, the
// head's own header fields and what the recording's sidecars give at the
// frame's time (NavTrack: interpolated, nothing further than 3 s from a fix)
// go into a NavState of its own, which the control shows in place of the
// live one. Freshness is judged on the shown frame's time, so a pause leaves
// every value as it was, and a jump in that time (a seek, the loop back to
// the start) starts the state anew rather than keep a value from elsewhere
// in the record. The sidecars are read on a worker thread; frames shown
// before they are read carry the header's fix only. The frame's time and
// the sidecar's receive times are both taken as UTC milliseconds.
class NavReplay : public QObject {
    Q_OBJECT
public:
    explicit NavReplay(NavControl &control, QObject *parent = nullptr);
    // Joins the sidecar readers still running.
    ~NavReplay() override;

    // A recording of these record files starts to play: its state is shown
    // and its sidecars are read.
    void open(const QStringList &recordPaths);
    // Playback ended: the live state is shown again.
    void close();
    // A frame of the recording is shown.
    void showFrame(const KtForwardSDK::packageInfo &header);

    const NavState &state() const { return m_state; }

signals:
    // The sidecars of the recording opened last are read and in use.
    void tracksRead();

private:
    void takeArrivedTracks();
    void takeTracks(quint64 generation, std::shared_ptr<const NavSidecarTracks> tracks);
    void joinFinishedReaders();

    NavControl &m_control;
    NavState m_state;
    bool m_open = false;
    // The shown frame's time, the replay state's clock.
    int64_t m_frameMs = 0;
    bool m_hasFrame = false;
    // Counts the opens: the tracks of an earlier one that arrive late are dropped.
    quint64 m_generation = 0;
    std::shared_ptr<const NavSidecarTracks> m_tracks;
    std::vector<std::unique_ptr<QThread>> m_readers;
    // Tracks a reader has finished, waiting for the GUI thread.
    std::mutex m_arrivedMutex;
    std::vector<std::pair<quint64, std::shared_ptr<const NavSidecarTracks>>> m_arrived;
};
