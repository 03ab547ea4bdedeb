#include "FileRead.h"

#include "RecordSeriesLookup.h"
#include "core/FileUrl.h"
#include "core/InformationCenter.h"
#include "core/PostToHub.h"
#include "datapath/PacketRing.h"
#include "sdk/packageInfo.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// The longest the worker sleeps at once: stops, seeks and pauses are seen within it.
constexpr auto kNap = std::chrono::milliseconds(5);
// How far behind its schedule playback may fall and still catch up.
constexpr auto kCatchUp = std::chrono::milliseconds(250);

} // namespace

FileRead::FileRead(PacketRing &packetRing, InformationCenter &informationCenter, QObject *parent)
    : QObject(parent)
    , WhileThread("vv-playback")
    , m_ring(packetRing)
    , m_hub(informationCenter)
    , m_frameBuffer(new uint8_t[std::size_t(kFrameBufferRecords) * RecordSeries::kRecordSize])
{
    connect(&m_hub, &InformationCenter::sigReadFile, this, &FileRead::openAndStart);
    connect(&m_hub, &InformationCenter::sigStopReadFile, this, &FileRead::stopReading);
    connect(&m_hub, &InformationCenter::sigReadFileRate, this, &FileRead::setRate);
    connect(&m_hub, &InformationCenter::sigPause, this, &FileRead::setPaused);
    connect(&m_hub, &InformationCenter::sigGotoFrame, this, &FileRead::gotoFrame);
}

FileRead::~FileRead()
{
    stop();
    if (m_playing) {
        m_playing = false;
        m_hub.setIsReadingFile(false);
    }
}

double FileRead::frameRateFor(float workCycle)
{
    if (!std::isfinite(workCycle) || workCycle <= 0.0f)
        return 1.0;
    return std::clamp(1.0 / double(workCycle), kMinFrameRate, kMaxFrameRate);
}

void FileRead::openAndStart(const QString &inFileName)
{
    const QString path = localPathFromFileUrl(inFileName);
    qDebug() << "读取的文件名：" << path;
    RecordSeries series;
    QString failed;
    const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(path);
    if (!series.open(lookup.paths, &failed)) {
        qDebug() << "打开文件失败" << failed;
        return;
    }
    // One playback at a time: the one playing ends before the next begins.
    if (m_playing)
        finish(false);
    stop();
    m_series = std::move(series);
    m_frames.clear();
    m_readFailed = false;
    m_seekPending = false;
    m_playing = true;
    ++m_generation;
    m_hub.setIsReadingFile(true);
    // Also when a file replaces another: the bar shows indexing until the count is known.
    emit m_hub.sigReadFileProgress(0.0);
    emit m_hub.sigTipsCMD(tr("回放数据：") + path);
    for (const RecordSeriesNote &note : lookup.notes) {
        qDebug().noquote() << "回放文件：" << RecordSeriesLookup::text(note);
        emit m_hub.sigTipsCMD(noteTip(note));
    }
    emit seriesOpened(lookup.paths);
    start();
}

QString FileRead::noteTip(const RecordSeriesNote &note)
{
    switch (note.kind) {
    case RecordSeriesNote::CutRecord:
        return tr("%1 的最后一条记录不完整（%2 字节），只回放完整的记录")
            .arg(note.path)
            .arg(note.bytes);
    case RecordSeriesNote::MissingContinuation:
        return tr("缺少续存文件 %1，回放到此为止，%2 及以后的文件不回放")
            .arg(note.path, note.other);
    case RecordSeriesNote::NotContinued:
        return tr("%1 不是 %2 的续存文件，回放到此为止").arg(note.path, note.other);
    }
    return QString();
}

void FileRead::stopReading()
{
    qDebug() << "关闭回放的文件指针";
    if (!m_playing) {
        stop();
        return;
    }
    finish(true);
}

void FileRead::finish(bool withTip)
{
    stop();
    m_series.close();
    m_playing = false;
    m_hub.setIsReadingFile(false);
    if (m_readFailed) {
        qDebug() << "回放文件读取失败";
        if (withTip)
            emit m_hub.sigTipsCMD(tr("回放文件读取失败，结束回放"));
    } else if (withTip) {
        emit m_hub.sigTipsCMD(tr("结束回放"));
    }
}

void FileRead::workerEnded(quint64 generation)
{
    if (m_playing && generation == m_generation)
        finish(true);
}

void FileRead::setRate(double inRate)
{
    // A rate the bar never sends (zero, negative, not a number) is refused.
    if (!std::isfinite(inRate) || inRate <= 0.0) {
        qDebug() << "回放倍速无效" << inRate;
        return;
    }
    m_speedFactor = float(1.0 / std::clamp(inRate, 0.0625, 16.0));
}

void FileRead::setPaused(bool inPauseOrNot)
{
    m_paused = inPauseOrNot;
}

void FileRead::gotoFrame(int inFrame)
{
    m_seekRequest = inFrame;
    m_seekPending = true;
}

int FileRead::resolveSeek(int request) const
{
    const int n = int(m_frames.size());
    int target = request;
    if (request < 0) {
        qDebug() << "回放小于0" << request;
        target = n - 1;
    } else if (request >= n) {
        qDebug() << "回放大于总帧数" << request;
        target = 0;
    }
    qDebug() << "总帧数：" << n << " 回放特定帧：" << request;
    return target;
}

bool FileRead::indexSeries()
{
    auto lastReport = Clock::now();
    const auto progress = [this, &lastReport](qint64 done, qint64 total) {
        const auto now = Clock::now();
        if (now - lastReport >= std::chrono::milliseconds(200) || done == total) {
            lastReport = now;
            const double share = total > 0 ? double(done) / double(total) : 1.0;
            postToHub(
                m_hub, [share](InformationCenter &hub) { emit hub.sigReadFileProgress(share); });
        }
        return m_runFlag.load();
    };
    const RecordIndex::Result result = RecordIndex::build(m_series, m_frames, progress);
    if (result == RecordIndex::Result::ReadError)
        m_readFailed = true;
    return result == RecordIndex::Result::Done;
}

FileRead::Fed FileRead::feed(int k, bool runStart)
{
    // Frames longer than the buffer are read and fed in pieces; a stop is obeyed between them.
    const auto push = [this, &runStart](const uint8_t *records, qint64 count) {
        for (qint64 i = 0; i < count; ++i) {
            m_ring.push(records + std::size_t(i) * RecordSeries::kRecordSize,
                RecordSeries::kRecordSize, runStart);
            runStart = false;
        }
        return m_runFlag.load();
    };
    switch (RecordIndex::readFrame(
        m_series, m_frames[std::size_t(k)], m_frameBuffer.get(), kFrameBufferRecords, push)) {
    case RecordIndex::Result::ReadError:
        m_readFailed = true;
        return Fed::ReadError;
    case RecordIndex::Result::Cancelled:
        return Fed::Stopped;
    case RecordIndex::Result::Done:
        break;
    }
    const QString text = QString::number(k);
    postToHub(m_hub, [text](InformationCenter &hub) { emit hub.sigCurFrame(text); });
    return Fed::Ok;
}

void FileRead::fail()
{
    // Ended by the worker itself: the GUI thread joins it and tells the user.
    const quint64 generation = m_generation;
    m_runFlag = false;
    QMetaObject::invokeMethod(
        this, [this, generation] { workerEnded(generation); }, Qt::QueuedConnection);
}

void FileRead::run()
{
    if (!indexSeries()) {
        if (m_readFailed)
            fail();
        return;
    }
    const int n = int(m_frames.size());
    const QString last = QString::number(n - 1);
    postToHub(m_hub, [last](InformationCenter &hub) { emit hub.sigTotalFrame(last); });

    float workCycle = 0.0f;
    if (n > 0) {
        const RecordFrame &first = m_frames.front();
        if (!m_series.readRecords(first.file, first.firstRecord, 1, m_frameBuffer.get())) {
            m_readFailed = true;
            fail();
            return;
        }
        std::memcpy(&workCycle,
            m_frameBuffer.get() + offsetof(KtForwardSDK::packageInfo, workCycle), sizeof workCycle);
    }
    const double stepMs = 1000.0 / frameRateFor(workCycle);

    int current = 0;
    // The frame fed last (none yet: -2); the next one continues it only when
    // it comes right after it.
    int previous = -2;
    auto due = Clock::now();
    while (m_runFlag.load()) {
        if (m_seekPending.exchange(false)) {
            // A file without frames has nothing to seek to.
            if (n == 0)
                continue;
            current = resolveSeek(m_seekRequest.load());
            if (feed(current, current != previous + 1) == Fed::ReadError)
                break;
            previous = current;
            // Playing on shows the same frame once more, one step later.
            due = Clock::now()
                + std::chrono::microseconds(qint64(stepMs * 1000.0 * m_speedFactor.load()));
            continue;
        }
        const auto now = Clock::now();
        if (n > 0 && !m_paused.load() && now >= due) {
            if (current >= n)
                current = 0;
            if (feed(current, current != previous + 1) == Fed::ReadError)
                break;
            previous = current;
            ++current;
            const auto step
                = std::chrono::microseconds(qint64(stepMs * 1000.0 * m_speedFactor.load()));
            // Steps are counted from the schedule, not from the end of the feed,
            // so the feed's own time does not slow the pace, and a frame that
            // comes late on a busy machine is followed by one that catches up.
            // After a long stall the schedule starts again from now.
            due += step;
            if (now - due > kCatchUp)
                due = now + step;
            continue;
        }
        if (n == 0 || m_paused.load()) {
            // Resuming plays on at once and at the pace from then, without a burst.
            due = now;
            std::this_thread::sleep_for(kNap);
            continue;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(due - now, kNap));
    }
    if (m_readFailed)
        fail();
}
