/*
 * Runs the worker loop that turns sonar packets into finished pictures and feeds them to the GUI
 * thread. Hub signals refresh a settings snapshot or raise atomic flags; the worker copies the
 * snapshot, assembles packets into frames, forms an image, adds the analysis for DOA, channel or
 * PNG/JPEG frames, and stores image and record as the current picture. Live frames and redraws
 * both end in fUpdate, which composes the main and projection pictures and hands them over through
 * a single pending slot. The snapshot, current picture and pending slot share one mutex. The last
 * shown picture also serves redraws and screenshots, so display settings can change without new
 * data.
 */
#include "Processing.h"

#include "AvoidCollision.h"
#include "ColorPalettes.h"
#include "DemodulationChartCurves.h"
#include "DoaScaleOverlay.h"
#include "FrameLossCounter.h"
#include "ImageOverlay.h"
#include "PacketRing.h"
#include "SonarPictureComposer.h"
#include "SonarScreenshot.h"
#include "StrongestChannel.h"
#include "core/InformationCenter.h"
#include "core/PostToHub.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

using namespace KtForwardSDK;

// Members are built in declaration order, so m_assembler exists before m_frameData asks for its
// validity and size. The buffer comes from calloc and is released by FreeDeleter with free. If
// either allocation fails, the object is still constructed; run checks for this and ends at once.
Processing::Processing(PacketRing &packetRing, InformationCenter &informationCenter,
    QObject *parent, std::size_t frameBufferSize)
    : QObject(parent)
    , WhileThread("vv-processing")
    , m_packetRing(packetRing)
    , m_hub(informationCenter)
    , m_assembler(frameBufferSize)
    , m_frameData(m_assembler.isValid()
              ? static_cast<uint8_t *>(std::calloc(m_assembler.frameBufferSize(), 1))
              : nullptr)
{
    // The margin is read only here: readHub does not refresh it, so it keeps this value for the
    // object's life.
    m_settings.margin = m_hub.showImageMargin();
    // The snapshot is filled before the handlers are connected, so the worker has hub values from
    // its first frame on.
    readHub();
    connectHub();
}

Processing::~Processing()
{
    // The worker uses this class's members, so it is stopped here, while they still exist; by the
    // time a base destructor runs they are gone.
    stop();
}

// Splits the hub's signals by effect. Those bound straight to readHub alter the snapshot for
// frames still to come; those bound to redrawWith also have the last picture drawn again.
void Processing::connectHub()
{
    InformationCenter *hub = &m_hub;
    connect(this, &Processing::sigShowInitImg, this, &Processing::showInitImage);

    // Settings the next frame uses.
    connect(hub, &InformationCenter::userStatusChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::isAvoidCollisionChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::sumDemodulationChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::demodulationChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::isDemodulatingCharChanged, this, &Processing::chartSwitched);
    connect(hub, &InformationCenter::sigSelectDemodulatingChannel, this,
        &Processing::selectChartChannel);
    connect(hub, &InformationCenter::sigDoaFre, this, &Processing::FreMultiple);
    connect(hub, &InformationCenter::sigDoaAngle, this, &Processing::AngleMultiple);
    connect(hub, &InformationCenter::isScreenProjectionChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::screenProjectionWidthChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::screenProjectionHeightChanged, this, &Processing::readHub);
    connect(hub, &InformationCenter::screenProjectionPixelRatioChanged, this,
            &Processing::readHub);

    // Settings that change the picture on screen at once.
    const auto redrawWith = [this] {
        // The snapshot must be updated before the flag is raised. The worker clears the flag and
        // then copies the snapshot, so in the reverse order it could redraw with the old value and
        // not be asked again.
        readHub();
        requestRedraw();
    };
    connect(hub, &InformationCenter::colorTableChanged, this, redrawWith);
    connect(hub, &InformationCenter::mirrorHorChanged, this, redrawWith);
    connect(hub, &InformationCenter::isMirrorVecChanged, this, redrawWith);
    // The scene sets its bindings after the hub is made: read them once it has.
    QMetaObject::invokeMethod(this, redrawWith, Qt::QueuedConnection);
    connect(hub, &InformationCenter::showImageWidthChanged, this, redrawWith);
    connect(hub, &InformationCenter::showImageHeightChanged, this, redrawWith);
    connect(hub, &InformationCenter::showImagePixelRatioChanged, this, redrawWith);
    connect(hub, &InformationCenter::isShowSonarScaleChanged, this, redrawWith);

    connect(hub, &InformationCenter::sigBrightnessOffset, this, &Processing::setBrightnessOffset);
    connect(hub, &InformationCenter::sigGammaOffset, this, &Processing::setGammaOffset);
    connect(hub, &InformationCenter::isReadingFileChanged, this, &Processing::readingFileChanged);
    connect(hub, &InformationCenter::sigMixImgPixCount, this, &Processing::f_setMixMaxImgCount,
            Qt::QueuedConnection);
    // Emitted on the worker thread. Qt's automatic connection compares the emitting thread with
    // the hub's, so the slot is queued to the hub's thread rather than run on the worker.
    connect(this, &Processing::sigIsDoaType, hub, &InformationCenter::slotsIsDoaData);
    connect(
        hub, &InformationCenter::sigScreenShotOnlySonar, this, [this] { saveScreenshot(false); },
        Qt::QueuedConnection);
    connect(
        hub, &InformationCenter::sigScreenShotGrid, this, [this] { saveScreenshot(true); },
        Qt::QueuedConnection);
}

// Any one change re-reads the whole group, so a handler need not know which value moved. The
// margin and the playback correction are left alone: the constructor sets the first, and the
// brightness, gamma and file handlers set the second.
void Processing::readHub()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DisplaySettings &s = m_settings;
    s.colorTable = m_hub.colorTable();
    s.mirrorHorizontal = m_hub.isMirrorHor();
    s.mirrorVertical = m_hub.isMirrorVec();
    s.scaleOn = m_hub.isShowSonarScale();
    s.plusUser = m_hub.f_userStatusIsPlus(m_hub.userStatus());
    s.targetWidth = m_hub.showImageWidth();
    s.targetHeight = m_hub.showImageHeight();
    s.pixelRatio = m_hub.showImagePixelRatio();
    s.screenProjection = m_hub.isScreenProjection();
    s.projectionWidth = m_hub.screenProjectionWidth();
    s.projectionHeight = m_hub.screenProjectionHeight();
    s.projectionPixelRatio = m_hub.screenProjectionPixelRatio();
    s.avoidCollision = m_hub.isAvoidCollision();
    s.demodulation = m_hub.demodulation();
    s.sumDemodulation = m_hub.sumDemodulation();
    s.chartOn = m_hub.isDemodulatingChart();
}

void Processing::chartSwitched()
{
    // The selection returns to channel 0, row 0 before the snapshot can report the chart as on. No
    // rebuild is requested here, so the curves come with the next channel frame.
    m_chartChannel.store(0);
    m_chartRow.store(0);
    readHub();
}

void Processing::selectChartChannel(int channel, int row)
{
    // Channel and row are stored before the rebuild flag. A worker that sees the flag set
    // therefore also sees this selection.
    m_chartChannel.store(channel);
    m_chartRow.store(row);
    // Built by the worker, which alone writes the buffers the curves come from.
    m_chartRebuildRequested.store(true);
}

DisplaySettings Processing::settingsSnapshot() const
{
    // Returns a full copy, so one frame is processed with one consistent set of settings even if
    // the GUI thread changes some meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settings;
}

void Processing::f_setMixMaxImgCount(int inMixMaxImgCount)
{
    if (inMixMaxImgCount <= 0) {
        // Ending the process over a bad panel value would lose a running
        // recording; the current count stays.
        qDebug() << "混合图片至少需要混合一张，即显示原图";
        return;
    }
    // Only stores the wish: 300 becomes 255, 5 stays 5. The builder belongs to the worker, so
    // fProcessFrame passes the count on before it builds the next frame.
    m_mixCount.store(std::min(inMixMaxImgCount, 255));
}

// The factor is worked out before the lock is taken. An offset of 2 gives about 2.0, and -2 about
// 0.5. No redraw is requested, because the correction goes in while the builder forms an image,
// and a redraw reuses the image already formed.
void Processing::setBrightnessOffset(int offset)
{
    const double factor = PlaybackCorrection::brightnessFactorFor(offset);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.playback.brightnessFactor = factor;
    }
    qDebug() << "亮度偏移：" << factor;
}

void Processing::setGammaOffset(const QString &text)
{
    bool ok = false;
    double offset = text.toDouble(&ok);
    if (!ok)
        offset = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.playback.gammaOffset = offset;
}

void Processing::readingFileChanged()
{
    const bool reading = m_hub.isReadingFile();
    {
        // Flag, factor and offset change under one lock, so the worker cannot pair the new
        // playback state with corrections left from the previous recording.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_settings.playback.readingFile = reading;
        // A playback starts with the recording's own brightness and gamma.
        if (reading) {
            m_settings.playback.brightnessFactor = 1.0;
            m_settings.playback.gammaOffset = 0;
        }
    }
    if (reading)
        qDebug() << "亮度偏移：" << 1.0;
    // The played picture must not stay under the live status box.
    else
        showInitImage();
}

// Replaces the current image and record with an empty picture, then lets the worker draw it like
// any redraw. The made-up record matters as much as the image, since mask, scale and screen
// geometry are computed from it.
void Processing::showInitImage()
{
    packageInfo record{};
    record.maxDist = 90.0f;
    record.horAngleReso = 60.0f;
    record.packType = kBeamData;
    QImage image(640, 512, QImage::Format_ARGB32);
    image.fill(SonarPictureComposer::background());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_currentImage = image;
        m_currentRecord = record;
    }
    requestRedraw();
}

// Each pass serves the redraw and chart flags first and then takes at most one packet, so a
// changed setting is drawn even when no packets arrive.
void Processing::run()
{
    if (!m_assembler.isValid() || !m_frameData || !m_builder.isValid()) {
        // Without its buffers the worker could only write through null pointers.
        qWarning().noquote() << QStringLiteral("帧缓冲区（%1 字节）分配失败，数据处理线程退出")
                                    .arg(m_assembler.frameBufferSize());
        // Clears the flag so that it does not go on claiming a running worker after this early
        // return.
        m_runFlag.store(false);
        return;
    }
    // One buffer of a slot's size is reused for all packets; its contents are valid only until the
    // next takePacket.
    std::vector<uint8_t> packet(m_packetRing.slotSize());
    FrameLossCounter frameLoss(*m_health);
    int idlePasses = 0;
    while (m_runFlag.load()) {
        // The plain load keeps the usual pass free of an atomic write. The flag is cleared before
        // drawing, so a request that arrives during the redraw is served on the next pass instead
        // of being lost.
        if (m_redrawRequested.load() && m_redrawRequested.exchange(false))
            redraw();
        if (m_chartRebuildRequested.load() && m_chartRebuildRequested.exchange(false))
            rebuildChart();
        bool runStart = false;
        if (!m_packetRing.takePacket(packet.data(), &m_packetPushedNs, &runStart)) {
            // Counted over all empty passes, not reset by packets.
            if (++idlePasses == 10) {
                // Nine empty passes go straight back to the ring and the tenth sleeps for a
                // millisecond. This keeps the delay short while packets flow and stops an idle
                // worker from using a whole core.
                idlePasses = 0;
                // A frame whose packets stopped coming is counted as it stands.
                frameLoss.closeStale(FrameLossCounter::Clock::now(), std::chrono::seconds(1));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            continue;
        }
        // Playback jumped: a frame begun before the jump is no frame of what follows.
        if (runStart) {
            // Loss counter, assembler and packet count describe the same unfinished frame, so they
            // are reset together. The packet just taken is not discarded: it is pushed below as
            // the first of the new run.
            frameLoss.restart();
            m_assembler.reset();
            m_framePackets = 0;
        }
        const int pushed = m_assembler.pushPacket(packet.data(), packet.size());
        if (pushed == FrameAssembler::Rejected) {
            m_health->add(LinkHealth::RefusedBadHeader);
            m_rejectedLog.log(QStringLiteral("数据位宽错误，什么也不做，正常情况不会进入这个判断"));
            // A rejected packet reaches neither the loss counter nor m_framePackets, so it cannot
            // make a damaged frame look complete.
            continue;
        }
        frameLoss.observe(packet.data());
        // Counted before frameCompleted runs, because that method expects the completing packet to
        // be included.
        ++m_framePackets;
        if (pushed == FrameAssembler::FrameCompleted) {
            frameCompleted(packet.data());
            // One packet can complete two frames: the one it cuts short and its own. The second
            // call then finds a matching header and a count of 1, left by the first call, and sets
            // the count to 0.
            if (m_assembler.completePendingFrame())
                frameCompleted(packet.data());
        }
    }
}

// Takes the finished frame out of the assembler, settles its packet count and decides whether it
// is worth drawing. The frame is taken before any early return, so a dropped frame does not stay
// behind in the assembler.
void Processing::frameCompleted(const uint8_t *completingPacket)
{
    packageInfo record{};
    const std::size_t size = m_assembler.takeFrame(record, m_frameData.get());
    // takeFrame has just overwritten m_frameData, so curves can no longer be rebuilt from the
    // earlier channel frame. Cleared before the early returns for that reason.
    m_channelFrameInData = false;

    // A packet of the next frame completes a frame that lost its last packet;
    // it then counts for the next frame, not for this one.
    const bool startsNextFrame = std::memcmp(&record, completingPacket, sizeof record) != 0;
    // Example: a frame of 10 packets loses its last one, and the next frame's first packet
    // completes it. Ten were counted, 9 belong to this frame, and the count restarts at 1 for the
    // next.
    const uint32_t received = m_framePackets - (startsNextFrame ? 1 : 0);
    m_framePackets = startsNextFrame ? 1 : 0;

    // More than three frames behind the ring: drop frames until caught up.
    if (m_packetRing.unreadCount() > 3 * int(record.packNumPerFrame)) {
        // With 20 packets per frame, 60 unread packets still let the frame through and 61 drop it.
        m_health->add(LinkHealth::FramesSkipped);
        return;
    }
    const DisplaySettings settings = settingsSnapshot();
    // An incomplete JPEG is dropped here, but a user with plus status still gets it passed on.
    // Other kinds of frame go on with packets missing.
    if (record.packType == kJpegImage && received != record.packNumPerFrame
        && !settings.plusUser) {
        m_damagedJpegLog.log(
            QStringLiteral("jpg 数据损坏，丢弃。数据总包数： %1  当前写入的包数： %2")
                .arg(record.packNumPerFrame)
                .arg(received));
        return;
    }
    // The frame became whole with the packet just taken.
    m_frameLastDatagramNs = m_packetPushedNs;
    fProcessFrame(record, m_frameData.get(), size, settings);
    // fUpdate takes a non-zero time as the sign of a real frame. Reset here so that a later redraw
    // is not reported as one.
    m_frameLastDatagramNs = 0;
}

// Turns one frame into the current picture: the builder forms the image, the analysis for the
// record's kind may replace it, then it is coloured, exported, stored and published. Runs on the
// worker; the settings are the caller's copy, so they do not change midway.
void Processing::fProcessFrame(packageInfo record, const uint8_t *data, std::size_t size,
                               const DisplaySettings &settings)
{
    const int mixCount = m_mixCount.load();
    // Both counts start at kDefaultMixCount, so the builder is told only when the number really
    // changes.
    if (mixCount != m_appliedMixCount) {
        m_builder.setMixCount(mixCount);
        m_appliedMixCount = mixCount;
    }
    emit sigIsDoaType(record.packType == kDoaData);

    m_builder.setPalette(settings.colorTable);
    QImage image;
    // The targets follow the image at its length as received; the builder
    // then makes dataHeight the image's height.
    const uint32_t receivedDataHeight = record.dataHeight;
    // Also for DOA frames, which it does not draw: a change of kind restarts the averaging.
    FrameImageBuilder::Outcome outcome
        = m_builder.build(record, data, size, settings.playback, image);
    // A dropped frame leaves the current image and record untouched, so the last picture stays and
    // remains available for redraws.
    if (outcome == FrameImageBuilder::Outcome::Dropped)
        return;
    if (record.packType == kDoaData) {
        image = doaImage(record, data, size, settings);
        // The waterfall supplies this picture, so it counts as new whatever the builder reported.
        outcome = FrameImageBuilder::Outcome::NewImage;
    } else if (record.packType == kChannelData) {
        analyseChannels(record, data, size, settings, image);
    } else if (settings.avoidCollision
        && (record.packType == kPngImage || record.packType == kJpegImage)) {
        readTargets(data, size, receivedDataHeight);
    }
    const bool newImage = outcome == FrameImageBuilder::Outcome::NewImage;
    if (newImage)
        SonarPictureComposer::colour(image, settings.colorTable);
    // Exported after colouring but before mirroring, mask and scale, which are added only in
    // fUpdate.
    if (newImage && m_imageSaver.isOn())
        m_imageSaver.save(image, record.frameSerialNum);

    QImage current;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a new image the previous one stays and is paired with the newer record. The
        // local copy taken below lets the drawing run outside the lock; QImage shares its pixels,
        // so the copy is cheap.
        if (newImage)
            m_currentImage = image;
        m_currentRecord = record;
        current = m_currentImage;
    }
    if (current.isNull()) {
        qDebug() << "声呐图片为空，不显示";
        return;
    }
    fUpdate(current, record, settings);
}

QImage Processing::doaImage(const packageInfo &record, const uint8_t *data, std::size_t size,
    const DisplaySettings &settings)
{
    // The multipliers are read once per frame, so a change made in the GUI takes effect with the
    // next row of data.
    const std::optional<DoaWaterfall::Limits> limits = m_doa.addFrame(
        data, size, record.numPerRow, m_doaFrequencyMultiplier.load(), m_doaAngleMultiplier.load());
    if (limits) {
        // Copied into a plain value for the lambda to capture, so the posted call does not depend
        // on this frame's locals.
        const DoaWaterfall::Limits l = *limits;
        postToHub(m_hub, [l](InformationCenter &hub) {
            hub.slotsDoaFre(float(l.minFrequency), float(l.maxFrequency));
            hub.slotsDoaAngle(float(l.minAngle), float(l.maxAngle));
        });
    }
    QImage image = m_doa.image();
    if (!image.isNull())
        image.setColorTable(ColorTable::palette(settings.colorTable));
    return image;
}

void Processing::analyseChannels(const packageInfo &record, const uint8_t *data, std::size_t size,
    const DisplaySettings &settings, QImage &image)
{
    // Channel frames share nothing with the waterfall, but it starts again after them.
    m_doa.clear();
    // These bytes were prepared by the build call for this same frame, so this method must run
    // after it and before the next build.
    const uint8_t *bytes = m_builder.channelBytes();
    const int rows = m_builder.channelRows();
    const int channels = record.numPerRow;
    if (settings.sumDemodulation) {
        const int channel = StrongestChannel::fFindStrongestChannel(bytes, rows, channels);
        postToHub(m_hub, [channel](InformationCenter &hub) {
            // Announced on every frame, also when the channel stays the same.
            if (hub.sumPointValue() == channel)
                emit hub.sumPointValueChanged();
            else
                hub.setSumPointValue(channel);
        });
    }
    // The fan replaces the builder's image. Returning here leaves m_channelFrameInData false, so
    // no curves are emitted and a later channel selection finds nothing to rebuild.
    if (settings.demodulation) {
        image = m_fan.resample(
            bytes, rows, channels, record.horAngleReso, ColorTable::palette(settings.colorTable));
        return;
    }
    // Remembered even while the chart is off, so that choosing a channel after it is switched on
    // can draw curves from this frame without waiting for another.
    m_channelRecord = record;
    m_channelFrameSize = size;
    m_channelFrameInData = true;
    if (settings.chartOn)
        emitChart(record, data, size);
}

void Processing::emitChart(const packageInfo &record, const uint8_t *data, std::size_t size)
{
    const DemodulationChartCurves curves = DemodulationChartCurves::fUpdateDemodulatingChart(
        m_builder.channelBytes(), m_builder.channelRows(), record.numPerRow, record.dataWidth, data,
        size, m_chartChannel.load(), m_chartRow.load());
    emit sigUpdateDemodulatingChart(curves.strength, curves.phase, curves.contrast);
}

void Processing::rebuildChart()
{
    // Only while the frame data still holds the channel frame the bytes came
    // from; otherwise the next channel frame brings the new selection.
    if (!m_channelFrameInData || !settingsSnapshot().chartOn)
        return;
    // Uses the saved record and size with the buffers still in place, and reads the newly stored
    // channel and row inside emitChart.
    emitChart(m_channelRecord, m_frameData.get(), m_channelFrameSize);
}

// Expects the height as received, which fProcessFrame saves before the builder changes it in the
// record. The text is captured by value for the posted call.
void Processing::readTargets(const uint8_t *data, std::size_t size, uint32_t dataHeight)
{
    const QString text = AvoidCollision::fTargetsToText(data, size, dataHeight);
    postToHub(
        m_hub, [text](InformationCenter &hub) { emit hub.sigUpdateAvoidCollisionMsgs(text); });
}

// Tells the fan from a plain channel picture by pixel format alone: an Indexed8 channel image
// returns false and goes to the ordinary composers. On false the output picture is not touched.
bool Processing::composeAnalysis(const QImage &image, const packageInfo &record,
    const DisplaySettings &settings, bool projection, QImage &picture) const
{
    const bool doa = record.packType == kDoaData;
    // A resampled channel fan is the only channel picture in colour.
    const bool channelFan
        = record.packType == kChannelData && image.format() != QImage::Format_Indexed8;
    if (!doa && !channelFan)
        return false;
    // The same drawing serves both displays; only the size and pixel ratio differ.
    const double width = projection ? settings.projectionWidth : settings.targetWidth;
    const double height = projection ? settings.projectionHeight : settings.targetHeight;
    const double ratio = projection ? settings.projectionPixelRatio : settings.pixelRatio;
    if (doa) {
        picture = SonarPictureComposer::mirroredForDisplay(image, settings);
        SonarPictureComposer::colour(picture, settings.colorTable);
        DoaScaleOverlay::Options options;
        options.width = width;
        options.height = height;
        options.pixelRatio = ratio;
        options.background = SonarPictureComposer::background();
        // The flips the display made, made again: the newest row is back at the top.
        options.mirrorHorizontal = settings.mirrorHorizontal;
        options.mirrorVertical = !settings.mirrorVertical;
        options.limits = m_doa.limits();
        DoaScaleOverlay::fDrawDoaScale(picture, record, options);
        return true;
    }
    const float aperture = horizontalAperture(record);
    // Written as a negated comparison so that NaN is caught too, since any comparison with NaN is
    // false.
    if (!(aperture > 0) || !std::isfinite(aperture)) {
        // No fan to mask or scale: the background alone, at the display's size.
        const QSize size(int(std::clamp(width * ratio, 1.0, 32767.0)),
            int(std::clamp(height * ratio, 1.0, 32767.0)));
        picture = QImage(size, QImage::Format_RGB32);
        picture.fill(SonarPictureComposer::background());
        return true;
    }
    // The resampled fan has its apex at the bottom already: mirrored twice by
    // the display's flags, it stays as it is, and is then masked and scaled as a fan.
    picture = image.convertToFormat(QImage::Format_RGB32);
    ImageOverlay::View view;
    view.margin = settings.margin;
    view.mirrorVertical = settings.mirrorVertical;
    view.mirrorHorizontal = settings.mirrorHorizontal;
    view.scaleOn = settings.scaleOn;
    // The mask is cut before the scale is drawn, so it cannot wipe out the scale's lines and
    // figures.
    ImageOverlay::fCutSectorFromMask(picture, record.maxDist, aperture,
        SonarPictureComposer::background(), settings.mirrorVertical);
    ImageOverlay::fDrawSectorScale(
        picture, record, width, height, ratio, SonarPictureComposer::background(), view);
    return true;
}

// Shared end of frames and redraws. It tries the analysis pictures first, then the cached overlay
// layer, and falls back to the plain composer only when both decline.
void Processing::fUpdate(const QImage &image, const packageInfo &record,
                         const DisplaySettings &settings)
{
    Publication publication;
    if (!composeAnalysis(image, record, settings, false, publication.picture)
        && !m_mainLayer.compose(image, record, settings, false, publication.picture))
        publication.picture = SonarPictureComposer::compose(image, record, settings,
                                                            SonarPictureComposer::Display::Main);
    publication.geometry = fUpdateSonarScreenGeometry(image, record, settings);
    publication.isFrame = m_frameLastDatagramNs != 0;
    publication.lastDatagramNs = m_frameLastDatagramNs;
    // Left empty when projection is off, which spares the second drawing and keeps publishPending
    // from emitting its signal.
    if (settings.screenProjection)
        publication.projection = fUpdateScreenProjectionPixmap(image, record, settings);
    publish(std::move(publication));
    emit sig_packageInfo(record);
}

QImage Processing::fUpdateScreenProjectionPixmap(const QImage &image, const packageInfo &record,
                                                 const DisplaySettings &settings)
{
    QImage picture;
    if (composeAnalysis(image, record, settings, true, picture)
        || m_projectionLayer.compose(image, record, settings, true, picture))
        return picture;
    return SonarPictureComposer::compose(image, record, settings,
                                         SonarPictureComposer::Display::Projection);
}

std::optional<SonarScreenGeometry>
Processing::fUpdateSonarScreenGeometry(const QImage &image, const packageInfo &record,
                                       const DisplaySettings &settings) const
{
    // Uses the main display's size even when projection is on. An empty result is passed on as it
    // is, and publishPending then leaves the hub's old coordinates in place.
    const auto geometry = SonarScreenGeometry::compute(
        image.size(), settings.targetWidth, settings.targetHeight, settings.margin,
        horizontalAperture(record), record.maxDist, settings.mirrorVertical);
    if (!geometry)
        qDebug() << "图片为空，计算声纳坐标失败";
    return geometry;
}

Processing::Shown Processing::shown() const
{
    // The three are copied under one lock, so image and record belong together.
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_settings, m_currentImage, m_currentRecord};
}

void Processing::redraw()
{
    const Shown last = shown();
    // Nothing shown yet: nothing to redraw.
    if (last.image.isNull())
        return;
    // Draws the stored image with the settings of this moment. It is stored without mirroring or
    // overlays, so repeated redraws do not add up.
    fUpdate(last.image, last.record, last.settings);
}

// Keeps at most one publication and one queued call waiting. If three frames arrive before the GUI
// thread runs, the third is shown and m_framesReplaced is 2. A replaced redraw is not counted.
void Processing::publish(Publication publication)
{
    bool post = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A picture the GUI thread has not taken yet is replaced, not queued behind.
        if (m_publishQueued && m_pending.isFrame)
            ++m_framesReplaced;
        m_pending = std::move(publication);
        post = !m_publishQueued;
        m_publishQueued = true;
    }
    // Queued by name: the call event is made inside Qt, so nothing the worker
    // allocates here is handed to the GUI thread outside our own lock.
    if (post)
        QMetaObject::invokeMethod(this, "publishPending", Qt::QueuedConnection);
}

void Processing::publishPending()
{
    Publication publication;
    uint64_t replaced = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        publication = std::move(m_pending);
        m_pending = Publication();
        // Cleared under the same lock that takes the picture. If it were cleared later, a
        // publication arriving in between would see a call still queued, post none, and stay
        // unseen until the next one.
        m_publishQueued = false;
        replaced = std::exchange(m_framesReplaced, 0);
    }
    // The tracker hears about the frame before the pixmap signal goes out, so it can match the
    // picture that follows. Replaced frames are reported even when the picture itself is a redraw.
    if (m_drawTracker) {
        m_drawTracker->framesReplacedBeforeScene(replaced);
        if (publication.isFrame)
            m_drawTracker->nextPictureIsFrame(publication.lastDatagramNs);
    }
    if (publication.geometry) {
        m_hub.setSonarInScreenOriginX(publication.geometry->originX);
        m_hub.setSonarInScreenOriginY(publication.geometry->originY);
        m_hub.setScreenActualRatio(publication.geometry->actualRatio);
    }
    // The conversion happens here because QPixmap belongs to the GUI thread, while QImage may be
    // filled on the worker.
    emit sigUpdatePixmap(QPixmap::fromImage(publication.picture));
    if (publication.projection)
        emit sigUpdatescreenProjectionPixmap(QPixmap::fromImage(*publication.projection));
}

// Composes the shot from the stored image with the current settings rather than grabbing the
// screen. Does nothing, and gives no tip, before a first picture exists.
void Processing::saveScreenshot(bool withGrid)
{
    const Shown last = shown();
    if (last.image.isNull())
        return;
    const QImage shot = withGrid ? SonarScreenshot::withGrid(last.image, last.record, last.settings)
                                 : SonarScreenshot::onlySonar(last.image, last.record, last.settings);
    const QString saved = SonarScreenshot::save(shot, QDateTime::currentDateTime());
    // Where the picture went, or that it went nowhere, as a tip for the user.
    emit m_hub.sigTipsCMD(saved.isEmpty()
            ? QCoreApplication::translate("Processing", "截图保存失败")
            : QCoreApplication::translate("Processing", "截图已保存：%1")
                  .arg(QFileInfo(saved).absoluteFilePath()));
}
