#include "FileSave.h"

#include "RecordNaming.h"
#include "core/FileUrl.h"
#include "core/RecordingBadgeText.h"
#include "core/InformationCenter.h"
#include "datapath/PacketRing.h"
#include "sdk/packageInfo.h"

#include <QDebug>
#include <QMetaObject>

#ifdef __linux__
#include <fcntl.h>
#endif

#include <chrono>
#include <cstring>
#include <thread>

namespace {

uint32_t frameSerialOf(const uint8_t *record)
{
    uint32_t serial = 0;
    std::memcpy(
        &serial, record + offsetof(KtForwardSDK::packageInfo, frameSerialNum), sizeof serial);
    return serial;
}

} // namespace

FileSave::FileSave(PacketRing &packetRing, InformationCenter &informationCenter, QObject *parent,
    qint64 rollOverBytes)
    : QObject(parent)
    , m_ring(packetRing)
    , m_hub(informationCenter)
    , m_rollOverBytes(rollOverBytes > 0 ? rollOverBytes : kRollOverBytes)
    , m_recordSize(int(KtForwardSDK::kPacketSlotSize))
    , m_frameBuffer(new uint8_t[std::size_t(kFrameBufferRecords) * KtForwardSDK::kPacketSlotSize])
    , m_packet(new uint8_t[KtForwardSDK::kPacketSlotSize])
{
    connect(&m_hub, &InformationCenter::sigSaveFile, this, &FileSave::startSaving);
    connect(&m_hub, &InformationCenter::sigStopSaveFile, this, &FileSave::stopSaving);
    m_badgeTimer.setInterval(kBadgeIntervalMs);
    connect(&m_badgeTimer, &QTimer::timeout, this, &FileSave::showBadge);
}

FileSave::~FileSave()
{
    // The frame being collected is written before the buffers go.
    if (m_recording)
        finish(false);
    stop();
}

bool FileSave::openFile(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    // Unbuffered: each frame goes to the file in the one write that carries it.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qDebug() << "保存文件失败" << path << m_file.errorString();
        return false;
    }
    return true;
}

void FileSave::startSaving(const QString &inFileName)
{
    if (m_recording) {
        // The button toggles between start and stop; a second start would race the worker.
        qDebug() << "保存文件：已在保存中，忽略" << inFileName;
        return;
    }
    const QString path = localPathFromFileUrl(inFileName);
    // A worker that ended by itself is joined before its file is reused.
    stop();
    if (!openFile(path)) {
        qDebug() << "保存文件失败";
        return;
    }
    m_firstPath = path;
    m_continuation = 0;
    m_bytesInFile = 0;
    m_writebackFrom = 0;
    m_bufferedRecords = 0;
    m_currentFrame = 0;
    m_failedPath.clear();
    m_outcome = Outcome::Saved;
    m_recording = true;
    ++m_generation;
    m_progressBytes = 0;
    m_progressContinuation = 0;
    m_recordingClock.start();
    m_hub.setIsSavingFile(true);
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
    if (!m_recording)
        return;
    finish(true);
}

void FileSave::finish(bool withTips)
{
    stop();
    m_recording = false;
    m_file.close();
    m_badgeTimer.stop();
    m_hub.setRecordingBadge(QString());
    const Outcome outcome = m_outcome.load();
    const uint64_t lost = m_ring.recorderLost();
    if (lost > 0)
        qDebug() << "保存文件：记录跟不上，丢失的包数" << lost;
    m_hub.setIsSavingFile(false);
    if (outcome != Outcome::Saved) {
        qDebug() << "保存文件失败" << m_failedPath;
        if (withTips)
            emit m_hub.sigTipsCMD(tr("保存数据失败：") + m_failedPath);
    } else if (withTips) {
        emit m_hub.sigTipsCMD(tr("保存数据完成"));
    }
    emit sigRecordingEnded(outcome == Outcome::Saved);
}

void FileSave::workerEnded(quint64 generation)
{
    // A call from a recording that has been stopped since is stale.
    if (m_recording && generation == m_generation)
        finish(true);
}

bool FileSave::writeBuffered()
{
    if (m_bufferedRecords == 0)
        return true;
    const qint64 bytes = qint64(m_bufferedRecords) * m_recordSize;
    const qint64 written = m_file.write(reinterpret_cast<const char *>(m_frameBuffer.get()), bytes);
    m_bufferedRecords = 0;
    if (written != bytes) {
        m_failedPath = m_file.fileName();
        qDebug() << "保存文件失败" << m_failedPath << m_file.errorString();
        m_outcome = Outcome::WriteFailed;
        return false;
    }
    m_bytesInFile += bytes;
    m_progressBytes.store(m_bytesInFile, std::memory_order_relaxed);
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
    m_bytesInFile = 0;
    m_writebackFrom = 0;
    const QString next = RecordNaming::continuationPath(m_firstPath, m_continuation);
    if (!openFile(next)) {
        m_failedPath = next;
        m_outcome = Outcome::ContinuationFailed;
        return false;
    }
    m_progressBytes.store(0, std::memory_order_relaxed);
    m_progressContinuation.store(m_continuation, std::memory_order_relaxed);
    return true;
}

void FileSave::showBadge()
{
    if (!m_recording)
        return;
    const int continuation = m_progressContinuation.load(std::memory_order_relaxed);
    const QString path = continuation == 0
        ? m_firstPath
        : RecordNaming::continuationPath(m_firstPath, continuation);
    m_hub.setRecordingBadge(RecordingBadgeText::text(m_recordingClock.elapsed(),
        m_progressBytes.load(std::memory_order_relaxed), path));
}

bool FileSave::record()
{
    const uint32_t serial = frameSerialOf(m_packet.get());
    bool ok = true;
    if (serial != m_currentFrame) {
        ok = writeBuffered();
        // Roll over only between frames, so a frame never spans two files.
        if (ok && m_bytesInFile >= m_rollOverBytes)
            ok = rollOver();
        m_currentFrame = serial;
    } else if (m_bufferedRecords == kFrameBufferRecords) {
        // A frame longer than the buffer goes out in pieces, in the same file.
        ok = writeBuffered();
    }
    if (!ok)
        return false;
    std::memcpy(m_frameBuffer.get() + std::size_t(m_bufferedRecords) * m_recordSize, m_packet.get(),
        std::size_t(m_recordSize));
    ++m_bufferedRecords;
    return true;
}

void FileSave::run()
{
    const quint64 generation = m_generation;
    bool ok = true;
    while (ok && m_runFlag.load(std::memory_order_relaxed)) {
        if (!m_ring.takeRecorderPacket(m_packet.get())) {
            // Sleep only when the ring is drained: a fixed pace would cap the rate.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ok = record();
    }
    if (ok) {
        // What reached the ring before the stop, and the frame being collected,
        // belong to the recording too. Bounded: live data may keep arriving.
        for (int n = 0; ok && n < m_ring.slotCount() && m_ring.takeRecorderPacket(m_packet.get());
             ++n)
            ok = record();
        if (ok)
            ok = writeBuffered();
    }
    if (ok || !m_runFlag.load())
        return;
    // Ended by a failure while the recording was meant to go on.
    m_runFlag = false;
    QMetaObject::invokeMethod(
        this, [this, generation] { workerEnded(generation); }, Qt::QueuedConnection);
}
