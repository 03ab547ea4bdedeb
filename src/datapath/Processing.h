#pragma once

#include "ChannelFanResampler.h"
#include "DisplaySettings.h"
#include "DoaWaterfall.h"
#include "FrameAssembler.h"
#include "FrameImageBuilder.h"
#include "FrameImageSaver.h"
#include "LinkHealth.h"
#include "SectorOverlayLayer.h"
#include "SonarScreenGeometry.h"
#include "WhileThread.h"
#include "core/FrameDrawTracker.h"
#include "core/RepeatedLogLine.h"
#include "sdk/packageInfo.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

class InformationCenter;
class PacketRing;

// The processing worker: takes packets from the ring, assembles frames,
// forms each frame's image, averages, colours and mirrors it, draws the mask
// and scales, and hands the finished picture and the frame's record to the
// GUI thread. It redraws the last frame whenever a display setting changes.
//
// Threads. The object lives in the GUI thread, where its hub handlers keep a
// DisplaySettings snapshot; the worker copies the snapshot once per frame
// and never reads the hub. The snapshot, the current image and record and the
// picture waiting for the GUI thread share one mutex, held only for copies.
// Redraws are flagged by the GUI thread and drawn by the worker. Pictures
// leave the worker as QImage; the GUI thread makes the pixmaps and writes
// the sonar geometry into the hub.
class Processing : public QObject, public WhileThread
{
    Q_OBJECT
public:
    // frameBufferSize: the assembler's and the frame data's buffers (a whole
    // ring's worth); when they cannot be allocated the worker logs and ends.
    Processing(PacketRing &packetRing, InformationCenter &informationCenter,
        QObject *parent = nullptr, std::size_t frameBufferSize = KtForwardSDK::kFrameBufferSize);
    ~Processing() override;

    // Counters for refused packets, frames and missing packets; set before start().
    void setLinkHealth(LinkHealth *health) { m_health = health ? health : &m_ownHealth; }
    // GUI thread, before start: told of every frame picture handed to the scene.
    void setDrawTracker(FrameDrawTracker *tracker) { m_drawTracker = tracker; }

public slots:
    // Frames averaged into one picture, from the next frame on; 0 or less is
    // refused (logged) and above 255 is limited to 255.
    void f_setMixMaxImgCount(int inMixMaxImgCount);
    // Scales of the DOA frequency and angle strengths, from the next DOA frame on.
    void FreMultiple(float doaFreData) { m_doaFrequencyMultiplier.store(doaFreData); }
    void AngleMultiple(float doaAngleData) { m_doaAngleMultiplier.store(doaAngleData); }
    // Image export of every frame shown: format 0 PNG, else JPEG.
    void DBToImage(int inFormat, bool inOn) { m_imageSaver.setExport(inFormat, inOn); }

signals:
    void sigUpdatePixmap(QPixmap sectorImage);
    void sigUpdatescreenProjectionPixmap(QPixmap sectorImage);
    void sig_packageInfo(KtForwardSDK::packageInfo a_curFrameInfo);
    void sigIsDoaType(bool isDoa);
    void sigUpdateDemodulatingChart(
        QList<QPointF> a_strengthData, QList<QPointF> a_phaseData, QList<QPointF> a_contrastData);
    // Emitted by the composition root; answered with the start-up picture.
    void sigShowInitImg();

protected:
    void run() override;

private slots:
    // GUI thread: shows the latest publication of the worker.
    void publishPending();

private:
    // What the GUI thread shows of one processed frame or redraw.
    struct Publication
    {
        QImage picture;
        std::optional<QImage> projection;
        std::optional<SonarScreenGeometry> geometry;
        int64_t lastDatagramNs = 0; // of the frame it shows; 0 for a redraw
        bool isFrame = false;
    };

    // Worker thread.
    void frameCompleted(const uint8_t *completingPacket);
    void fProcessFrame(KtForwardSDK::packageInfo record, const uint8_t *data, std::size_t size,
                       const DisplaySettings &settings);
    void fUpdate(const QImage &image, const KtForwardSDK::packageInfo &record,
                 const DisplaySettings &settings);
    QImage fUpdateScreenProjectionPixmap(const QImage &image,
                                         const KtForwardSDK::packageInfo &record,
                                         const DisplaySettings &settings);
    std::optional<SonarScreenGeometry>
    fUpdateSonarScreenGeometry(const QImage &image, const KtForwardSDK::packageInfo &record,
                               const DisplaySettings &settings) const;
    void redraw();
    // Analyses of a frame's data, before and after its image is formed.
    QImage doaImage(const KtForwardSDK::packageInfo &record, const uint8_t *data, std::size_t size,
        const DisplaySettings &settings);
    void analyseChannels(const KtForwardSDK::packageInfo &record, const uint8_t *data,
        std::size_t size, const DisplaySettings &settings, QImage &image);
    void readTargets(const uint8_t *data, std::size_t size, uint32_t dataHeight);
    void rebuildChart();
    void emitChart(const KtForwardSDK::packageInfo &record, const uint8_t *data, std::size_t size);
    // The picture of a DOA frame or of a channel fan; false for other pictures.
    bool composeAnalysis(const QImage &image, const KtForwardSDK::packageInfo &record,
        const DisplaySettings &settings, bool projection, QImage &picture) const;
    void publish(Publication publication);
    DisplaySettings settingsSnapshot() const;

    // GUI thread.
    void connectHub();
    void readHub();
    void requestRedraw() { m_redrawRequested.store(true); }
    void showInitImage();
    void setBrightnessOffset(int offset);
    void setGammaOffset(const QString &text);
    void readingFileChanged();
    void saveScreenshot(bool withGrid);
    void selectChartChannel(int channel, int row);
    void chartSwitched();
    // The settings, image and record last shown, copied under the lock.
    struct Shown
    {
        DisplaySettings settings;
        QImage image;
        KtForwardSDK::packageInfo record{};
    };
    Shown shown() const;

    struct FreeDeleter
    {
        void operator()(uint8_t *p) const { std::free(p); }
    };

    PacketRing &m_packetRing;
    InformationCenter &m_hub;

    // Worker thread only.
    LinkHealth m_ownHealth; // counts nobody reads unless another is set
    LinkHealth *m_health = &m_ownHealth;
    int64_t m_packetPushedNs = 0; // when the packet last taken from the ring was pushed
    int64_t m_frameLastDatagramNs = 0; // of the frame being processed; 0 outside one
    // Per-packet and per-frame faults are logged at most once a second each.
    RepeatedLogLine m_rejectedLog;
    RepeatedLogLine m_damagedJpegLog;
    FrameAssembler m_assembler;
    FrameImageBuilder m_builder;
    FrameImageSaver m_imageSaver;
    SectorOverlayLayer m_mainLayer;       // mask and scale of the image item, cached
    SectorOverlayLayer m_projectionLayer; // and of the projection window
    std::unique_ptr<uint8_t[], FreeDeleter> m_frameData;
    static constexpr int kDefaultMixCount = 2;
    uint32_t m_framePackets = 0; // accepted packets of the frame being collected
    DoaWaterfall m_doa;
    ChannelFanResampler m_fan;
    // The frame data holds the last channel frame whose curves were built
    // (another frame taken since overwrites it).
    bool m_channelFrameInData = false;
    KtForwardSDK::packageInfo m_channelRecord {};
    std::size_t m_channelFrameSize = 0;
    int m_appliedMixCount = kDefaultMixCount;

    std::atomic<bool> m_redrawRequested{false};
    std::atomic<int> m_mixCount{kDefaultMixCount};
    std::atomic<float> m_doaFrequencyMultiplier { 0.001f };
    std::atomic<float> m_doaAngleMultiplier { 0.001f };
    // The chart's channel and row; the worker rebuilds the curves when asked.
    std::atomic<int> m_chartChannel { 0 };
    std::atomic<int> m_chartRow { 0 };
    std::atomic<bool> m_chartRebuildRequested { false };

    mutable std::mutex m_mutex; // guards the members below
    DisplaySettings m_settings;
    QImage m_currentImage; // coloured, unmirrored, without overlays
    KtForwardSDK::packageInfo m_currentRecord{};
    Publication m_pending;
    bool m_publishQueued = false;
    uint64_t m_framesReplaced = 0; // frames in m_pending replaced before the GUI took them

    FrameDrawTracker *m_drawTracker = nullptr; // GUI thread
};
