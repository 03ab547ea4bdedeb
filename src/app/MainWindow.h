#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <memory>

class CmdDialog;
class DataPortWatch;
class DemodulationCurve;
class FrameWatch;
class FileRead;
class FileSave;
class ExportQueue;
class FileWriteEchoView;
class FrameDrawTracker;
class StatusFrameThrottle;
class RecordVideoExport;
class PlaybackMarks;
class RecordingGapMark;
class DataReceiverHost;
class InformationCenter;
class IniInfo;
class LinkHealth;
class LinkHealthMonitor;
class NavControl;
class NavReplay;
class PacketRing;
class ProjectionScreen;
class Processing;
class Reconnection;
class SearchDev;
class TargetPins;
class TargetPinsKeeper;
class ShowImage;

// The composition root: creates the packet ring and the workers, finds the
// application objects that the scene made, and wires them together. Not a
// window; it owns every worker it creates and stops them in order on exit.
class MainWindow : public QObject {
    Q_OBJECT
public:
    explicit MainWindow(QObject *rootObject, QObject *parent = nullptr);
    ~MainWindow() override;

    // The scene's state hub; null when the scene made none.
    InformationCenter *informationCenter() const { return m_informationCenter; }
    // The pipeline whose finished pictures the window shows; null without a hub.
    Processing *processing() const { return m_processing.get(); }
    // The head's frame headers (its own fix) go to `nav` as frames are shown,
    // and the inputs of its outside sources to the recording.
    void feedNavigation(NavControl &nav);
    // A playback's frames, record files and end go to `replay`.
    void replayNavigation(NavReplay &replay);
    // The pins go into the bookmark file of the recording that plays or is recorded.
    void keepPins(TargetPins &pins);

private:
    void findSceneObjects();
    // Replaces the data receiver by one bound to localAddress.
    void startUdpReceiver(const QString &localAddress);
    void startProcessing();
    void startLinkHealth();
    void connectProcessing();
    void connectCommandLayer();
    void connectEvdExport();
    // The chart window exists while the hub's isDemodulatingChart is on.
    void followDemodulatingChart();
    QRect chartPlacement() const;
    // Frames stopping, the first frame, and the values shown before it.
    void startFrameWatch();
    void openProjection();
    void closeProjection();

    QObject *m_rootObject;
    std::unique_ptr<PacketRing> m_packetRing;
    std::unique_ptr<LinkHealth> m_linkHealth;
    std::unique_ptr<LinkHealthMonitor> m_linkHealthMonitor;
    std::unique_ptr<FrameDrawTracker> m_drawTracker; // frames formed, drawn and skipped
    std::unique_ptr<StatusFrameThrottle> m_statusFrameThrottle;
    QPointer<ShowImage> m_trackedImage; // told of m_drawTracker; the scene may outlive us
    ShowImage *m_showImage = nullptr;
    // Owned by the scene.
    InformationCenter *m_informationCenter = nullptr;
    IniInfo *m_iniInfo = nullptr;
    std::unique_ptr<Processing> m_processing;
    CmdDialog *m_cmdDialog = nullptr;
    std::unique_ptr<SearchDev> m_searchDev;
    std::unique_ptr<DataPortWatch> m_dataPortWatch;
    std::unique_ptr<Reconnection> m_reconnection;
    std::unique_ptr<FrameWatch> m_frameWatch;
    std::unique_ptr<DemodulationCurve> m_demodulationCurve;
    // Deleted with deleteLater: a stop can come from inside its own handlers.
    ProjectionScreen *m_projection = nullptr;
    // Started by their own handlers when a recording or a playback begins.
    std::unique_ptr<FileSave> m_fileSave;
    std::unique_ptr<FileRead> m_fileRead;
    // Marks and bookmarks of the playback bar (given to it as m_marks).
    std::unique_ptr<PlaybackMarks> m_playbackMarks;
    // Runs the window's exports on its worker; goes first, before the
    // exporters whose work it may still be running.
    std::unique_ptr<ExportQueue> m_exportQueue;
    std::unique_ptr<RecordingGapMark> m_recordingGapMark;
    std::unique_ptr<TargetPinsKeeper> m_pinsKeeper;
    std::unique_ptr<FileWriteEchoView> m_fileWriteEchoView;
    std::unique_ptr<RecordVideoExport> m_recordVideoExport;
    std::unique_ptr<DataReceiverHost> m_dataReceiver;
};
