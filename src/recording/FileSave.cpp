#include "FileSave.h"

#include "RecordNaming.h"
#include "core/FileUrl.h"
#include "core/InformationCenter.h"
#include "core/PostToHub.h"
#include "core/RecordingBadgeText.h"
#include "datapath/PacketRing.h"
#include "sdk/packageInfo.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>

#ifdef __linux__
#include <fcntl.h>
#include <sys/statvfs.h>
#endif

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

template<typename T> T fieldAt(const uint8_t *record, std::size_t offset)
{
    T value {};
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

uint32_t frameSerialOf(const uint8_t *record)
{
    return fieldAt<uint32_t>(record, offsetof(KtForwardSDK::packageInfo, frameSerialNum));
}

uint16_t packetNumberOf(const uint8_t *record)
{
    return fieldAt<uint16_t>(record, offsetof(KtForwardSDK::packageInfo, packSerialNum));
}

uint16_t packetsInFrameOf(const uint8_t *record)
{
    return fieldAt<uint16_t>(record, offsetof(KtForwardSDK::packageInfo, packNumPerFrame));
}

// How long the stop waits for the rest of a frame: its work cycle, at most the cap.
std::chrono::milliseconds frameEndWait(const uint8_t *record, int capMs)
{
    const float cycle = fieldAt<float>(record, offsetof(KtForwardSDK::packageInfo, workCycle));
    if (!std::isfinite(cycle) || cycle <= 0.0f || cycle * 1000.0f >= float(capMs))
        return std::chrono::milliseconds(capMs);
    return std::chrono::milliseconds(qint64(std::ceil(cycle * 1000.0f)));
}

constexpr std::size_t kPacketNumbers = 65536;

} // namespace

FileSave::FileSave(PacketRing &packetRing, InformationCenter &informationCenter, QObject *parent,
    qint64 rollOverBytes)
    : QObject(parent)
    , WhileThread("vv-recorder")
    , m_ring(packetRing)
    , m_hub(informationCenter)
    , m_rollOverBytes(rollOverBytes > 0 ? rollOverBytes : kRollOverBytes)
    , m_recordSize(int(KtForwardSDK::kPacketSlotSize))
    , m_frameBuffer(new uint8_t[std::size_t(kFrameBufferRecords) * KtForwardSDK::kPacketSlotSize])
    , m_packet(new uint8_t[KtForwardSDK::kPacketSlotSize])
{
    m_seen.reset(new uint8_t[kPacketNumbers]());
    m_seenList.reserve(kPacketNumbers);
    connect(&m_hub, &InformationCenter::sigSaveFile, this, &FileSave::startSaving);
    connect(&m_hub, &InformationCenter::sigStopSaveFile, this, &FileSave::stopSaving);
    m_badgeTimer.setInterval(kBadgeIntervalMs);
    connect(&m_badgeTimer, &QTimer::timeout, this, &FileSave::showBadge);
}

FileSave::~FileSave()
{
    // The frame being collected is written before the buffers go; the
    // worker's queued report dies with this object.
    if (m_recording)
        finish(false);
    stop();
}

bool FileSave::openFile(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each frame goes to the file in the one write that carries it.
    // NewOnly never replaces a file and never follows a link.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::NewOnly)) {
        qDebug() << "保存文件失败" << path << m_file.errorString();
        return false;
    }
    return true;
}

QString FileSave::tipForMovedRecording(const QString &path)
{
    const QFileInfo chosen(path);
    if (chosen.exists() || chosen.isSymLink())
        return tr("%1 已存在，未改动该文件；本次录制改存为 %2")
            .arg(path, RecordNaming::freeSeriesPath(path));
    const QStringList leftovers = RecordNaming::leftoverContinuations(path);
    if (leftovers.isEmpty())
        return {};
    QStringList names;
    for (const QString &leftover : leftovers.mid(0, 3))
        names << QFileInfo(leftover).fileName();
    if (leftovers.size() > 3)
        names << QStringLiteral("…");
    return tr("%1 已有旧的续存文件（%2），本次录制改存为 %3")
        .arg(path, names.join(QStringLiteral(", ")), RecordNaming::freeSeriesPath(path));
}

void FileSave::startSaving(const QString &inFileName)
{
    if (m_recording) {
        // The button toggles between start and stop; a second start would race the worker.
        qDebug() << "保存文件：已在保存中，忽略" << inFileName;
        return;
    }
    QString path = localPathFromFileUrl(inFileName);
    // A worker that ended by itself is joined before its file is reused.
    stop();
    // A file of that name is left untouched (the save dialog's "replace" is
    // not taken as leave to destroy it), and readers would take older files
    // named like this recording's continuations for its own: either way the
    // recording goes to a free series name.
    const QString movedTip = tipForMovedRecording(path);
    if (!movedTip.isEmpty()) {
        qDebug().noquote() << "保存文件：" << movedTip;
        path = RecordNaming::freeSeriesPath(path);
    }
    if (!openFile(path)) {
        qDebug() << "保存文件失败";
        warn(tr("无法开始录制：%1（%2）").arg(path, m_file.errorString()));
        return;
    }
    m_firstPath = path;
    {
        const QMutexLocker lock(&m_navMutex);
        m_navQueue.clear();
        m_navPending.store(false);
    }
    m_navSidecar.startRecording(path);
    m_navWritten.store(0);
    m_navFailed.store(0);
    m_navDropped.store(0);
    emit sigRecordingSeries(path);
    m_continuation = 0;
    m_bytesInFile = 0;
    m_writebackFrom = 0;
    m_bufferedRecords = 0;
    m_currentFrame = 0;
    m_bytesInEarlierFiles = 0;
    m_stopping = false;
    m_rate.clear();
    m_failedPath.clear();
    m_failReason.clear();
    m_outcome = Outcome::Saved;
    m_recording = true;
    ++m_generation;
    publishProgressFile(path);
    m_recordingClock.start();
    m_hub.setIsSavingFile(true);
    if (!movedTip.isEmpty())
        emit m_hub.sigTipsCMD(movedTip);
    showBadge();
    m_badgeTimer.start();
    emit m_hub.sigTipsCMD(tr("保存数据：") + path);
    qDebug() << "保存文件";
    // Only packets that arrive from now on belong to the recording.
    m_ring.resetRecorderCursor();
    start();
}

void FileSave::stopSaving()
{
    if (!m_recording || m_stopping)
        return;
    m_stopping = true;
    // The worker writes what is left and closes the file, then reports.
    m_runFlag.store(false);
}

void FileSave::takeNavInputs(NavSourceChoice::Origin origin, const QVector<NavInput> &inputs)
{
    // After the stop only what came before it belongs to the recording.
    if (!m_recording || m_stopping || origin == NavSourceChoice::Origin::Head || inputs.isEmpty())
        return;
    const QMutexLocker lock(&m_navMutex);
    for (const NavInput &input : inputs) {
        if (m_navQueue.size() >= kNavQueueLines) {
            ++m_navDropped;
            continue;
        }
        m_navQueue.push_back(input.line);
    }
    m_navPending.store(true, std::memory_order_release);
}

void FileSave::writeNavInputs()
{
    QVector<NavSidecarLine> lines;
    {
        const QMutexLocker lock(&m_navMutex);
        lines.swap(m_navQueue);
        m_navPending.store(false, std::memory_order_relaxed);
    }
    if (lines.isEmpty())
        return;
    for (const QString &problem : m_navSidecar.write(lines))
        postWarning(problem);
    m_navWritten.store(m_navSidecar.linesWritten());
    m_navFailed.store(m_navSidecar.failedWrites());
}

void FileSave::warn(const QString &tip)
{
    qDebug().noquote() << tip;
    emit m_hub.sigTipsWarning(tip);
}

void FileSave::finish(bool withTips)
{
    // Only a worker that has finished, or the destructor, comes here: the
    // join is immediate, or happens at the end of the program.
    stop();
    m_recording = false;
    m_stopping = false;
    m_navSidecar.close();
    m_file.close();
    m_badgeTimer.stop();
    m_hub.setRecordingBadge(QString());
    m_hub.setRecordingSpaceLow(false);
    const Outcome outcome = m_outcome.load();
    const uint64_t lost = m_ring.recorderLost();
    if (lost > 0)
        qDebug() << "保存文件：记录跟不上，丢失的包数" << lost;
    if (m_navDropped.load() > 0)
        qDebug() << "保存文件：导航数据来不及写，丢弃" << m_navDropped.load();
    m_hub.setIsSavingFile(false);
    if (outcome == Outcome::WriteFailed) {
        qDebug() << "保存文件失败" << m_failedPath << m_failReason;
        if (withTips)
            warn(tr("保存数据失败：%1（%2），文件保留到最后一条完整记录")
                     .arg(m_failedPath, m_failReason));
    } else if (outcome != Outcome::Saved) {
        qDebug() << "保存文件失败" << m_failedPath;
        if (withTips)
            warn(tr("保存数据失败：") + m_failedPath);
    } else if (lost > 0) {
        if (withTips)
            emit m_hub.sigTipsCMD(tr("保存数据未完成：录制跟不上数据，丢失 %1 个数据包").arg(lost));
    } else if (withTips) {
        emit m_hub.sigTipsCMD(tr("保存数据完成"));
    }
    emit sigRecordingEnded(outcome == Outcome::Saved && lost == 0, quint64(lost));
}

void FileSave::workerEnded(quint64 generation)
{
    // A call from a recording that has been stopped since is stale.
    if (m_recording && generation == m_generation)
        finish(true);
}

qint64 FileSave::writeToFile(const char *data, qint64 bytes)
{
    return m_file.write(data, bytes);
}

bool FileSave::writeBuffered()
{
    if (m_bufferedRecords == 0)
        return true;
    const qint64 bytes = qint64(m_bufferedRecords) * m_recordSize;
    errno = 0;
    const qint64 written = writeToFile(reinterpret_cast<const char *>(m_frameBuffer.get()), bytes);
    const int writeError = errno;
    m_bufferedRecords = 0;
    if (written != bytes) {
        m_failedPath = m_file.fileName();
        // A write cut short leaves the file's error unset; the system's tells why.
        m_failReason = m_file.error() == QFileDevice::NoError && writeError != 0
            ? QString::fromLocal8Bit(std::strerror(writeError))
            : m_file.errorString();
        qDebug() << "保存文件失败" << m_failedPath << m_failReason;
        // A write cut short leaves part of a record: readers would take the
        // file for damaged. Back to the last whole record.
        if (!m_file.resize(m_bytesInFile))
            qDebug() << "保存文件：无法截回到最后一条完整记录" << m_file.errorString();
        m_outcome = Outcome::WriteFailed;
        return false;
    }
    m_bytesInFile += bytes;
    m_progressBytes.store(m_bytesInEarlierFiles + m_bytesInFile, std::memory_order_relaxed);
    startWriteback();
    return true;
}

void FileSave::startWriteback()
{
#ifdef __linux__
    // Hand each few megabytes to the disk as soon as they are written: the
    // recording's pages never pile up until the kernel stalls the writer for
    // them, which would stall the recorder longer than the ring can wait.
    if (m_bytesInFile - m_writebackFrom < kWritebackChunk)
        return;
    ::sync_file_range(
        m_file.handle(), m_writebackFrom, m_bytesInFile - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_bytesInFile;
#endif
}

bool FileSave::rollOver()
{
    ++m_continuation;
    m_bytesInEarlierFiles += m_bytesInFile;
    m_bytesInFile = 0;
    m_writebackFrom = 0;
    const QString next = RecordNaming::continuationPath(m_firstPath, m_continuation);
    if (openFile(next)) {
        m_navSidecar.startPiece(next);
        publishProgressFile(next);
        return true;
    }
    // A file of that name appeared since the start: it is left as it is and
    // the recording goes on under a series name of its own.
    const QFileInfo taken(next);
    if ((taken.isFile() || taken.isSymLink()) && !taken.isDir()) {
        const QString free = RecordNaming::freeSeriesPath(m_firstPath);
        if (openFile(free)) {
            m_navSidecar.startPiece(free);
            m_firstPath = free;
            emit sigRecordingSeries(free);
            m_continuation = 0;
            publishProgressFile(free);
            postTip(tr("续存文件名 %1 已被占用，未改动该文件；录制改存为 %2").arg(next, free));
            return true;
        }
        m_failedPath = free;
    } else {
        m_failedPath = next;
    }
    m_outcome = Outcome::ContinuationFailed;
    return false;
}

void FileSave::postTip(const QString &tip)
{
    qDebug().noquote() << "保存文件：" << tip;
    postToHub(m_hub, [tip](InformationCenter &hub) { emit hub.sigTipsCMD(tip); });
}

void FileSave::postWarning(const QString &tip)
{
    qDebug().noquote() << "保存文件：" << tip;
    postToHub(m_hub, [tip](InformationCenter &hub) { emit hub.sigTipsWarning(tip); });
}

// The worker names the file it writes now; the badge on the GUI thread reads it.
void FileSave::publishProgressFile(const QString &path)
{
    m_progressBytes.store(m_bytesInEarlierFiles, std::memory_order_relaxed);
    {
        const QMutexLocker lock(&m_progressMutex);
        m_progressFile = path;
    }
    m_freeSampledAt = {};
    sampleFreeSpace();
}

void FileSave::sampleFreeSpace()
{
#ifdef __linux__
    const auto now = std::chrono::steady_clock::now();
    if (now - m_freeSampledAt < std::chrono::seconds(1))
        return;
    m_freeSampledAt = now;
    struct statvfs disk { };
    if (m_file.isOpen() && ::fstatvfs(m_file.handle(), &disk) == 0)
        m_freeBytes.store(qint64(disk.f_bavail) * qint64(disk.f_frsize), std::memory_order_relaxed);
#endif
}

void FileSave::showBadge()
{
    if (!m_recording)
        return;
    QString path;
    {
        const QMutexLocker lock(&m_progressMutex);
        path = m_progressFile;
    }
    const qint64 elapsed = m_recordingClock.elapsed();
    const qint64 total = m_progressBytes.load(std::memory_order_relaxed);
    const qint64 free = m_freeBytes.load(std::memory_order_relaxed);
    m_rate.add(elapsed, total);
    const double rate = m_rate.bytesPerSecond();
    QString badge = RecordingBadgeText::text(elapsed, total, path, free, rate);
    // The clock runs on while the head is silent or gone, the file does not:
    // the badge says why.
    if (m_hub.noData() || m_hub.headLost())
        badge += QStringLiteral("  ") + tr("无数据");
    m_hub.setRecordingBadge(badge);
    m_hub.setRecordingSpaceLow(
        RecordingBadgeText::isLow(RecordingBadgeText::secondsLeft(free, rate)));
}

bool FileSave::record()
{
    const uint32_t serial = frameSerialOf(m_packet.get());
    const uint16_t number = packetNumberOf(m_packet.get());
    if (m_firstPacket) {
        // Recording starts at the ring's write position, most often inside a
        // frame: that frame's packets before the start are not to be had.
        m_firstPacket = false;
        m_skipping = number != 0 && packetsInFrameOf(m_packet.get()) > 1;
        m_skipSerial = serial;
    }
    if (m_skipping) {
        if (serial == m_skipSerial)
            return true;
        m_skipping = false;
    }
    bool ok = true;
    if (serial != m_currentFrame || !m_frameOpen) {
        if (serial != m_currentFrame) {
            ok = writeBuffered();
            // Roll over only between frames, so a frame never spans two files.
            if (ok && m_bytesInFile >= m_rollOverBytes)
                ok = rollOver();
            m_currentFrame = serial;
        }
        m_frameOpen = true;
        for (const uint16_t seen : m_seenList)
            m_seen[seen] = 0;
        m_seenList.clear();
        m_frameSeen = 0;
        m_frameExpected = packetsInFrameOf(m_packet.get());
    } else if (m_bufferedRecords == kFrameBufferRecords) {
        // A frame longer than the buffer goes out in pieces, in the same file.
        ok = writeBuffered();
    }
    if (!ok)
        return false;
    if (!m_seen[number]) {
        m_seen[number] = 1;
        m_seenList.push_back(number);
        if (number < m_frameExpected)
            ++m_frameSeen;
    }
    std::memcpy(m_frameBuffer.get() + std::size_t(m_bufferedRecords) * m_recordSize, m_packet.get(),
        std::size_t(m_recordSize));
    ++m_bufferedRecords;
    return true;
}

bool FileSave::frameComplete() const
{
    // A head that does not number its packets (count 0) sends whole frames.
    return m_bufferedRecords == 0 || m_frameSeen >= m_frameExpected;
}

void FileSave::dropBufferedFrame()
{
    qDebug() << "保存文件：停止时最后一帧不完整，不写入" << m_currentFrame << m_frameSeen << "/"
             << m_frameExpected;
    m_bufferedRecords = 0;
}

bool FileSave::recordTheRest()
{
    // What reached the ring before the stop belongs to the recording.
    const int backlog = m_ring.recorderPending();
    for (int n = 0; n < backlog && m_ring.takeRecorderPacket(m_packet.get()); ++n)
        if (!record())
            return false;
    if (m_bufferedRecords == 0 || frameComplete())
        return writeBuffered();
    // The frame in progress: its last packets are on their way.
    m_waitingForFrameEnd.store(true);
    const auto deadline = std::chrono::steady_clock::now()
        + frameEndWait(m_frameBuffer.get() + std::size_t(m_bufferedRecords - 1) * m_recordSize,
            kFrameEndWaitMs);
    while (!frameComplete()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            dropBufferedFrame();
            break;
        }
        if (!m_ring.takeRecorderPacket(m_packet.get())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Another frame begins: the one in progress has lost its last packets
        // on the way, and is kept as it came, like any such frame.
        if (frameSerialOf(m_packet.get()) != m_currentFrame)
            break;
        if (!record()) {
            m_waitingForFrameEnd.store(false);
            return false;
        }
    }
    m_waitingForFrameEnd.store(false);
    return writeBuffered();
}

void FileSave::run()
{
    const quint64 generation = m_generation;
    m_firstPacket = true;
    m_skipping = false;
    m_frameOpen = false;
    m_frameExpected = 0;
    m_frameSeen = 0;
    m_freeBytes.store(-1);
    m_freeSampledAt = {};
    sampleFreeSpace();
    bool ok = true;
    while (ok && m_runFlag.load(std::memory_order_relaxed)) {
        sampleFreeSpace();
        if (m_navPending.load(std::memory_order_acquire))
            writeNavInputs();
        if (!m_ring.takeRecorderPacket(m_packet.get())) {
            // Sleep only when the ring is drained: a fixed pace would cap the rate.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ok = record();
    }
    if (ok)
        ok = recordTheRest();
    m_runFlag = false;
    // What came before the stop goes beside the piece written last.
    writeNavInputs();
    m_navSidecar.close();
    // Closed here: a close that waits for the disk holds this thread only.
    m_file.close();
    QMetaObject::invokeMethod(
        this, [this, generation] { workerEnded(generation); }, Qt::QueuedConnection);
}
