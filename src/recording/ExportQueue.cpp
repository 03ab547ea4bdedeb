/*
 * Runs export jobs one after another on a worker thread and turns their raw counters into progress
 * for the interface. enqueue() fills the waiting slot and startNext() moves it to m_current and
 * starts the thread; when the work returns, a queued call brings jobEnded() to the object's own
 * thread, which joins the worker and starts the next job. The worker shares only atomics with the
 * rest: the three counters and the m_run flag.
 */
#include "ExportQueue.h"

#include <QDebug>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {
// Time left is not told before this much of the export has run: the first
// frames (opening files, starting an encoder) say little about the rest.
constexpr qint64 kEstimateAfterMs = 1000;
} // namespace

ExportQueue::ExportQueue(QObject *parent)
    : QObject(parent)
{
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &ExportQueue::refresh);
}

ExportQueue::~ExportQueue()
{
    cancelAll();
}

ExportQueue::Placed ExportQueue::enqueue(const QString &name, Work work)
{
    if (m_current && m_waiting)
        return Placed::Refused;
    if (m_current) {
        m_waiting = Job { name, std::move(work) };
        emit sigTipsCMD(tr("导出已排队：%1，在 %2 结束后开始").arg(name, m_current->name));
        emit stateChanged();
        return Placed::Waiting;
    }
    m_waiting = Job { name, std::move(work) };
    startNext();
    return Placed::Started;
}

void ExportQueue::cancel()
{
    // Only asks: the job stays current until its work returns and jobEnded() runs.
    if (m_current)
        m_run = false;
}

void ExportQueue::cancelAll()
{
    m_waiting.reset();
    m_run = false;
    // Blocks until the work returns; the worker uses `this`, so the destructor relies on this
    // join.
    if (m_thread.joinable())
        m_thread.join();
    m_refresh.stop();
    if (m_current) {
        m_current.reset();
        emit stateChanged();
    }
}

void ExportQueue::startNext()
{
    if (!m_waiting)
        return;
    m_current = std::move(m_waiting);
    // A moved-from optional still holds a value, so without the reset waiting() would stay true.
    m_waiting.reset();
    // Reset before the thread starts, so that nothing the new worker reports is overwritten.
    m_doneBytes = 0;
    m_totalBytes = 0;
    m_doneFrames = 0;
    m_progress = 0;
    m_frames = 0;
    m_secondsLeft = -1;
    m_run = true;
    m_clock.start();
    m_refresh.start();
    // The thread gets its own copy, independent of m_current.
    Work work = m_current->work;
    m_thread = std::thread([this, work] {
        const Progress progress = [this](qint64 done, qint64 total, qint64 frames) {
            m_doneBytes = done;
            m_totalBytes = total;
            m_doneFrames = frames;
        };
        work(progress, m_run);
        // Joined by the GUI thread; a destructor that comes first joins it itself.
        QMetaObject::invokeMethod(this, &ExportQueue::jobEnded, Qt::QueuedConnection);
    });
    emit stateChanged();
    emit progressChanged();
}

void ExportQueue::jobEnded()
{
    // startNext() assigns m_thread, and assigning over a joinable std::thread terminates the
    // process.
    if (m_thread.joinable())
        m_thread.join();
    m_refresh.stop();
    // Picks up the counters written since the last timer tick, while the job is still current.
    refresh();
    m_current.reset();
    emit stateChanged();
    startNext();
}

void ExportQueue::refresh()
{
    const qint64 done = m_doneBytes.load();
    const qint64 total = m_totalBytes.load();
    const qint64 frames = m_doneFrames.load();
    const double share = total > 0 ? std::clamp(double(done) / double(total), 0.0, 1.0) : 0.0;
    int left = -1;
    const qint64 elapsed = m_clock.elapsed();
    // The remaining bytes are taken to go at the average pace so far: 40 of 100 bytes in 2500 ms
    // leave 3.75 s, shown as 4.
    if (done > 0 && total > 0 && elapsed >= kEstimateAfterMs)
        left = int(std::ceil(double(elapsed) * double(total - done) / double(done) / 1000.0));
    if (share == m_progress && frames == m_frames && left == m_secondsLeft)
        return;
    m_progress = share;
    m_frames = frames;
    m_secondsLeft = left;
    emit progressChanged();
}

QString ExportQueue::progressText() const
{
    if (!m_current)
        return QString();
    const QString frames = tr("%1 帧").arg(m_frames);
    if (m_secondsLeft < 0)
        return frames;
    // Minutes are not split into hours: 125 s gives "2:05" and 3725 s gives "62:05".
    const QString left = QStringLiteral("%1:%2")
                             .arg(m_secondsLeft / 60)
                             .arg(m_secondsLeft % 60, 2, 10, QLatin1Char('0'));
    return tr("%1，剩余 %2").arg(frames, left);
}
