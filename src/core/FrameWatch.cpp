/*
 * Turns shown records and elapsed time into the hub's hasFrame and noData. Records feed m_silence
 * through recordShown, while a timer polls it through check. The follow method arms or disarms
 * both whenever the head, the connection or file playback changes.
 */
#include "FrameWatch.h"

#include "InformationCenter.h"

#include <QDebug>

FrameWatch::FrameWatch(InformationCenter &hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
{
    m_clock.start();
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FrameWatch::check);
    connect(&m_hub, &InformationCenter::connectStatusChanged, this, &FrameWatch::follow);
    connect(&m_hub, &InformationCenter::isReadingFileChanged, this, &FrameWatch::follow);
}

bool FrameWatch::isFrameRecord(const KtForwardSDK::packageInfo &record)
{
    return record.packNumPerFrame != 0;
}

void FrameWatch::recordShown(const KtForwardSDK::packageInfo &record)
{
    if (!isFrameRecord(record))
        return;
    const uint32_t serial = record.frameSerialNum;
    const uint64_t utc = record.utcTime;
    // Both values must match: a serial number that repeats with another time still counts as a new
    // frame.
    if (m_haveLast && serial == m_lastSerial && utc == m_lastUtc)
        return; // the same frame drawn again
    m_haveLast = true;
    m_lastSerial = serial;
    m_lastUtc = utc;
    m_hub.setHasFrame(true);
    m_silence.frame(m_clock.elapsed(), double(record.workCycle));
    if (m_hub.noData()) {
        qDebug() << "声纳数据恢复";
        m_hub.setNoData(false);
    }
}

void FrameWatch::setHeadStarted(bool started)
{
    m_headStarted = started;
    follow();
}

void FrameWatch::follow()
{
    const bool watch = m_headStarted && m_hub.f_connnectStatusIsConnected(m_hub.connectStatus())
        && !m_hub.isReadingFile();
    // Repeated notifications end here, so they don't restart the silence period.
    if (watch == m_silence.isArmed())
        return;
    if (watch) {
        m_silence.arm(m_clock.elapsed());
        m_timer.start();
        return;
    }
    m_silence.disarm();
    m_timer.stop();
    // With the timer stopped, check can no longer withdraw the flag, so it is cleared here.
    m_hub.setNoData(false);
}

void FrameWatch::check()
{
    const bool silent = m_silence.isSilent(m_clock.elapsed());
    if (silent && !m_hub.noData())
        qDebug() << "声纳无数据";
    m_hub.setNoData(silent);
}
