/*
 * Follows the hub's playback and recording signals and keeps the marks that belong to the
 * recording at hand. Opening a recording shows its bookmarks at their stored indices at once,
 * while a thread builds the frame list; when the list arrives in the GUI thread the bookmarks are
 * loaded again and placed by it. A generation number, raised on open and on close, tells a current
 * frame list from a late one. A new bookmark goes through a held mark into the file, and the list
 * shown is then taken from what the file holds. Clip export needs the finished frame list.
 */
#include "PlaybackMarks.h"

#include "BookmarkFile.h"
#include "BookmarkPlacement.h"
#include "ClipExport.h"
#include "RecordFileCheck.h"
#include "RecordSeries.h"
#include "RecordSeriesLookup.h"
#include "core/FileUrl.h"
#include "core/InformationCenter.h"

#include <QFileInfo>

#include <algorithm>

PlaybackMarks::PlaybackMarks(InformationCenter &hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_export(std::make_unique<ClipExport>())
{
    connect(&hub, &InformationCenter::sigReadFile, this,
        [this](const QString &url) { openRecording(localPathFromFileUrl(url)); });
    // The signal carries no value, so the hub is asked. Only the end of reading matters here; the
    // start comes with its path through sigReadFile. Saving is handled the same way below.
    connect(&hub, &InformationCenter::isReadingFileChanged, this, [this] {
        if (!m_hub.isReadingFile())
            closeRecording();
    });
    connect(&hub, &InformationCenter::sigCurFrame, this,
        [this](const QString &frame) { setCurrentFrame(frame.toInt()); });
    connect(&hub, &InformationCenter::sigSaveFile, this,
        [this](const QString &url) { startRecording(localPathFromFileUrl(url)); });
    connect(&hub, &InformationCenter::isSavingFileChanged, this, [this] {
        if (!m_hub.isSavingFile())
            stopRecording();
    });
    connect(this, &PlaybackMarks::sigTipsCMD, &hub, &InformationCenter::sigTipsCMD);
    connect(m_export.get(), &ClipExport::sigProgress, this, [this](double ratio) {
        m_exportProgress = ratio;
        emit exportProgressChanged();
    });
    connect(m_export.get(), &ClipExport::sigFinished, this, &PlaybackMarks::exportFinished);
}

PlaybackMarks::~PlaybackMarks()
{
    // The reader uses members of this object, and destroying a std::thread that is still joinable
    // ends the program, so it is joined before anything is torn down.
    closeRecording();
    m_export.reset();
}

void PlaybackMarks::setExportQueue(ExportQueue *queue)
{
    m_export->setQueue(queue);
}

QVariantList PlaybackMarks::bookmarkFrames() const
{
    QVariantList frames;
    for (const Bookmark &m : m_marks)
        frames << QVariant::fromValue(int(m.frameIndex));
    return frames;
}

void PlaybackMarks::openRecording(const QString &path)
{
    // Must come before the new path is set, because closing clears m_playPath. It also joins the
    // previous reader, so m_reader is free to take a new thread.
    closeRecording();
    m_playPath = path;
    loadMarks();
    emit marksFilePathChanged();
    // A FIFO or directory would block or fail the reading; playback refuses it too.
    if (!RecordFileCheck::problem(path).isEmpty())
        return;
    // The frames' numbers and times place the bookmarks; read apart from
    // playback, which keeps its own index.
    const quint64 generation = ++m_generation;
    // Each reader gets a flag of its own, shared with the thread, so stopping one reader cannot
    // stop the next.
    m_readRunning = std::make_shared<std::atomic_bool>(true);
    m_reader = std::thread([this, path, generation, running = m_readRunning] {
        auto frames = std::make_shared<std::vector<TimelineFrame>>();
        RecordSeries series;
        std::vector<RecordFrame> index;
        // When the files cannot be opened or the build does not finish, m_framesKnown stays false:
        // bookmarks keep their stored indices and exportClip refuses.
        if (!series.open(RecordSeriesLookup::follow(path).paths))
            return;
        // The progress callback doubles as the stop request. closeRecording clears the flag before
        // it joins, so that its wait need not last for the whole recording.
        const auto result = RecordTimeline::build(
            series, index, *frames, [&running](qint64, qint64) { return running->load(); });
        if (result != RecordIndex::Result::Done)
            return;
        {
            std::lock_guard<std::mutex> lock(m_readMutex);
            m_readDoneGeneration = generation;
            m_readFrames = std::move(frames);
        }
        // Queued, so that m_frames and the bookmarks are touched in the GUI thread only. A
        // blocking call could deadlock here, as closeRecording waits in the GUI thread for this
        // thread to end.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                std::shared_ptr<std::vector<TimelineFrame>> read;
                {
                    std::lock_guard<std::mutex> lock(m_readMutex);
                    // A later reader's result is not this call's.
                    if (m_readDoneGeneration != generation)
                        return;
                    read = std::move(m_readFrames);
                }
                if (read)
                    framesRead(generation, std::move(read));
            },
            Qt::QueuedConnection);
    });
}

void PlaybackMarks::closeRecording()
{
    // Raised before anything else, so a result that is already queued finds another number in
    // framesRead and is dropped.
    ++m_generation;
    if (m_readRunning)
        m_readRunning->store(false);
    if (m_reader.joinable())
        m_reader.join();
    // A mark held from playback ends with that playback. A live one belongs to the file being
    // recorded and stays, so its text can still be typed after playback opens or closes.
    if (m_held && !m_held->live)
        m_held.reset();
    m_playPath.clear();
    m_frames.clear();
    m_framesKnown = false;
    m_currentFrame = -1;
    m_marks.clear();
    m_unplaced.clear();
    m_marksDamaged = false;
    m_markIn = m_markOut = -1;
    emit marksChanged();
    emit bookmarksChanged();
    emit marksFilePathChanged();
}

void PlaybackMarks::framesRead(
    quint64 generation, std::shared_ptr<std::vector<TimelineFrame>> frames)
{
    // The check in the queued call shows only whose result it is; this one shows whether its
    // recording is still open. A list stored as generation 6 and followed by a close meets
    // m_generation 7 and is left out.
    if (generation != m_generation)
        return;
    m_frames = std::move(*frames);
    m_framesKnown = true;
    // Loads the file again, so that bookmarks added to it since the first load are placed too.
    // With a damaged file this would only show the same tip twice.
    if (!m_marksDamaged)
        loadMarks();
}

void PlaybackMarks::loadMarks()
{
    const QString path = BookmarkFile::pathFor(m_playPath);
    const BookmarkFile::Loaded loaded = BookmarkFile::load(path);
    m_marksDamaged = !loaded.ok();
    if (m_marksDamaged) {
        emit sigTipsCMD(tr("书签文件已损坏，回放不受影响；修复或删除该文件后才能使用书签：") + path
            + " (" + loaded.error + ")");
    }
    showMarks(loaded.marks);
}

void PlaybackMarks::showMarks(const std::vector<Bookmark> &marks)
{
    if (m_framesKnown) {
        const auto placed = BookmarkPlacement::place(marks, m_frames);
        m_marks = placed.placed;
        m_unplaced = placed.unplaced;
    } else {
        // Until the frames are read, a mark stands where its index says.
        m_marks.clear();
        m_unplaced.clear();
        // Stored indices 40, -1 and 12 give 12 and 40 in m_marks and leave the -1 in m_unplaced.
        // The ascending order is what previousBookmark and nextBookmark rely on; the stable sort
        // keeps bookmarks at one frame in file order.
        for (const Bookmark &m : marks)
            (m.frameIndex >= 0 ? m_marks : m_unplaced).push_back(m);
        std::stable_sort(m_marks.begin(), m_marks.end(),
            [](const Bookmark &a, const Bookmark &b) { return a.frameIndex < b.frameIndex; });
    }
    emit bookmarksChanged();
}

void PlaybackMarks::setCurrentFrame(int frame)
{
    m_currentFrame = frame;
}

void PlaybackMarks::startRecording(const QString &path)
{
    m_savePath = path;
    emit marksFilePathChanged();
}

void PlaybackMarks::stopRecording()
{
    m_savePath.clear();
    emit marksFilePathChanged();
}

QString PlaybackMarks::marksFilePath() const
{
    // Playback and recording can go on at the same time; the played recording then has precedence.
    if (!m_playPath.isEmpty())
        return BookmarkFile::pathFor(m_playPath);
    return m_savePath.isEmpty() ? QString() : BookmarkFile::pathFor(m_savePath);
}

void PlaybackMarks::setMarkIn()
{
    if (m_playPath.isEmpty() || m_currentFrame < 0)
        return;
    m_markIn = m_currentFrame;
    // Keeps mark in at or before mark out whenever both are set. With marks 10 and 50, a new mark
    // in at 60 clears the mark out, and the clip then runs from 60 to the last frame. Equal marks
    // are allowed.
    if (m_markOut >= 0 && m_markOut < m_markIn)
        m_markOut = -1;
    emit marksChanged();
    emit sigTipsCMD(tr("入点：") + QStringLiteral("#%1").arg(m_markIn));
}

void PlaybackMarks::setMarkOut()
{
    if (m_playPath.isEmpty() || m_currentFrame < 0)
        return;
    m_markOut = m_currentFrame;
    // The mirror case: with mark in at 60, a mark out at 20 clears the mark in, and the clip
    // starts at frame 0. An unset mark in is -1 and does not pass this test.
    if (m_markIn > m_markOut)
        m_markIn = -1;
    emit marksChanged();
    emit sigTipsCMD(tr("出点：") + QStringLiteral("#%1").arg(m_markOut));
}

void PlaybackMarks::clearMarks()
{
    m_markIn = m_markOut = -1;
    emit marksChanged();
}

bool PlaybackMarks::holdBookmarkFrame()
{
    // An earlier hold is dropped even when there is nothing to mark now, so addBookmark cannot
    // pick up an old frame.
    m_held.reset();
    if (!m_playPath.isEmpty() && m_currentFrame >= 0) {
        Bookmark mark { m_currentFrame, m_hub.frameSerialNum(), m_hub.utcTime(), QString() };
        // Once the frame list is known, its number and time replace the hub's, so the mark carries
        // the values of the same list it is later placed by. The bound is needed because the
        // current frame comes from playback, not from this list.
        if (m_framesKnown && std::size_t(m_currentFrame) < m_frames.size()) {
            mark.frameNumber = m_frames[std::size_t(m_currentFrame)].number;
            mark.timeMs = m_frames[std::size_t(m_currentFrame)].timeMs;
        }
        m_held = Held { m_playPath, mark, false };
    } else if (!m_savePath.isEmpty()) {
        // Live: the frame's index in the file is not known until it is read.
        m_held = Held { m_savePath,
            Bookmark { -1, m_hub.frameSerialNum(), m_hub.utcTime(), QString() }, true };
    }
    return m_held.has_value();
}

bool PlaybackMarks::addBookmark(const QString &text)
{
    if (!m_held && !holdBookmarkFrame())
        return false;
    // The hold is used up before the file is written. After a failed save the next call therefore
    // marks the frame shown at that time.
    Held held = *m_held;
    m_held.reset();
    held.mark.text = BookmarkFile::cleanText(text);
    const QString path = BookmarkFile::pathFor(held.recordPath);
    // False for a live mark even if playback has begun since: the mark still goes into the file of
    // its own recording, and the bookmarks on display are left alone.
    const bool playing = !held.live && held.recordPath == m_playPath;
    // The file as it is now, not as it was loaded: another viewer or an
    // editor may have added marks since, and a file damaged meanwhile is
    // left for the user to mend.
    // Marks set while recording are stored with the frame index they are
    // found at, once the frames of the file being played are known.
    const auto settle = [this, playing](std::vector<Bookmark> &marks) {
        if (!playing || !m_framesKnown)
            return;
        // Marks without a place are appended again after the placed ones; without this they would
        // drop out of the list handed back.
        BookmarkPlacement::Result placed = BookmarkPlacement::place(marks, m_frames);
        marks = std::move(placed.placed);
        marks.insert(marks.end(), placed.unplaced.begin(), placed.unplaced.end());
    };
    const BookmarkFile::Added added = BookmarkFile::add(path, held.mark, settle);
    if (!added.ok) {
        if (added.damaged) {
            emit sigTipsCMD(tr("书签文件已损坏，书签未保存；修复或删除该文件后才能添加书签：")
                + path + " (" + added.error + ")");
            // The first time the damage is seen, the bookmarks on display are taken away. The flag
            // also keeps framesRead from loading the file again.
            if (playing && !m_marksDamaged) {
                m_marksDamaged = true;
                showMarks({});
            }
        } else {
            emit sigTipsCMD(tr("书签保存失败：") + path + " (" + added.error + ")");
        }
        return false;
    }
    if (playing) {
        // A successful add proves the file readable again, so bookmarks return without reopening
        // the recording once the user has mended it.
        m_marksDamaged = false;
        showMarks(added.marks);
        emit sigTipsCMD(tr("已添加书签：") + QStringLiteral("#%1").arg(held.mark.frameIndex));
    } else {
        emit sigTipsCMD(tr("已添加书签：") + QString::number(held.mark.frameNumber));
    }
    return true;
}

bool PlaybackMarks::addLiveBookmark(const QString &text)
{
    if (m_savePath.isEmpty())
        return false;
    // Index -1 leaves the mark unplaced until the recording is read with its frames. m_held is not
    // touched, and success gives no tip, only the return value.
    const Bookmark mark { -1, m_hub.frameSerialNum(), m_hub.utcTime(),
        BookmarkFile::cleanText(text) };
    const QString path = BookmarkFile::pathFor(m_savePath);
    // Added to the file as it is now, as the operator's own bookmarks are.
    const BookmarkFile::Added added = BookmarkFile::add(path, mark);
    if (!added.ok) {
        if (added.damaged)
            emit sigTipsCMD(tr("书签文件已损坏，书签未保存；修复或删除该文件后才能添加书签：")
                + path + " (" + added.error + ")");
        else
            emit sigTipsCMD(tr("书签保存失败：") + path + " (" + added.error + ")");
        return false;
    }
    return true;
}

int PlaybackMarks::previousBookmark() const
{
    // The list is ascending, so the last match is the nearest. With bookmarks at 12, 40 and 90 and
    // the current frame at 40, this gives 12 and nextBookmark gives 90; the strict comparison lets
    // repeated steps move on.
    int found = -1;
    for (const Bookmark &m : m_marks)
        if (m.frameIndex < m_currentFrame)
            found = int(m.frameIndex);
    return found;
}

int PlaybackMarks::nextBookmark() const
{
    for (const Bookmark &m : m_marks)
        if (m.frameIndex > m_currentFrame)
            return int(m.frameIndex);
    return -1;
}

QUrl PlaybackMarks::recordingFolder() const
{
    return m_playPath.isEmpty() ? QUrl()
                                : QUrl::fromLocalFile(QFileInfo(m_playPath).absolutePath());
}

bool PlaybackMarks::exportClip(const QString &fileUrl)
{
    if (m_playPath.isEmpty())
        return false;
    if (m_exporting) {
        emit sigTipsCMD(tr("正在导出片段"));
        return false;
    }
    if (!m_framesKnown || m_frames.empty()) {
        emit sigTipsCMD(tr("导出片段失败：") + tr("帧索引尚未完成"));
        return false;
    }
    // An unset mark stands for its end of the recording: 100 frames without marks give 0 to 99.
    // The check for an empty list above keeps the last index from becoming -1.
    const int64_t first = m_markIn >= 0 ? m_markIn : 0;
    const int64_t last = m_markOut >= 0 ? m_markOut : int64_t(m_frames.size()) - 1;
    DisplaySettings settings;
    settings.colorTable = m_hub.colorTable();
    settings.mirrorHorizontal = m_hub.isMirrorHor();
    settings.mirrorVertical = m_hub.isMirrorVec();
    settings.scaleOn = m_hub.isShowSonarScale();
    // The hub holds only codecs it accepted.
    const VideoCodec codec = VideoCodec::parse(m_hub.videoCodec()).value_or(VideoCodec::H264);
    if (!m_export->start(m_playPath, first, last, localPathFromFileUrl(fileUrl), settings, codec)) {
        // Not busy with a clip: the window's queue has an export waiting already.
        emit sigTipsCMD(
            m_export->isBusy() ? tr("正在导出片段") : tr("导出片段未开始：已有一项导出在等待"));
        return false;
    }
    m_exporting = true;
    m_exportProgress = 0;
    emit exportingChanged();
    emit exportProgressChanged();
    emit sigTipsCMD(tr("导出片段开始"));
    return true;
}

void PlaybackMarks::exportFinished(bool ok, const QString &text, bool fellBack)
{
    // Cleared before the signals go out, so a listener already sees the export as over. After a
    // failure the progress stays where it stopped until exportClip sets it to 0.
    m_exporting = false;
    emit exportingChanged();
    if (ok) {
        m_exportProgress = 1;
        emit exportProgressChanged();
        emit sigTipsCMD(tr("导出片段完成：") + text);
        if (fellBack)
            emit sigTipsCMD(
                tr("H.264 编码器无法打开，视频改用 mp4v 编码写入：网页浏览器无法播放它"));
    } else {
        emit sigTipsCMD(tr("导出片段失败：") + text);
    }
}
