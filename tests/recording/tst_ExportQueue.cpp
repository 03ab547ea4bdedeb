/*
 * Checks that an export queue runs one work on its worker, keeps one waiting and refuses a third,
 * and that it reports progress and stops when destroyed. Works made by gatedWork() write to a
 * shared Trace when they start and end and block in a Gate in between, so the test decides when an
 * export ends. They keep references to both, so gates and trace are declared before the queue and
 * outlive it.
 */
#include "recording/ExportQueue.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Holds a work on the worker until the test opens it (or the export is cancelled).
class Gate {
public:
    // A gate stays open once opened: a work that reaches pass() later goes straight through, which
    // lets a test open the gate before it queues the work.
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // True when opened, false when `running` turned false first.
    bool pass(const std::atomic_bool &running)
    {
        std::unique_lock lock(m_mutex);
        while (!m_open) {
            if (!running.load())
                return false;
            // Cancelling only clears `running` and wakes nobody here, so the wait times out after
            // 5 ms to look at the flag again.
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Written by the worker and read by the test thread; all() hands out a copy, so the caller
// compares it without holding the lock.
struct Trace {
    std::mutex mutex;
    QStringList events;
    void add(const QString &event)
    {
        std::lock_guard lock(mutex);
        events << event;
    }
    QStringList all()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

ExportQueue::Work gatedWork(const QString &name, Gate &gate, Trace &trace)
{
    return [name, &gate, &trace](const ExportQueue::Progress &, const std::atomic_bool &running) {
        // A start on the GUI thread changes the event text, so the plain "a started" the tests
        // expect also proves that the work ran elsewhere.
        trace.add(name + QStringLiteral(" started")
            + (QThread::currentThread() == qApp->thread() ? QStringLiteral(" on the GUI thread")
                                                          : QString()));
        // pass() returns before add() takes the trace's lock, so all() is not blocked while a work
        // waits.
        trace.add(
            name + (gate.pass(running) ? QStringLiteral(" done") : QStringLiteral(" cancelled")));
    };
}

} // namespace

class tst_ExportQueue : public QObject {
    Q_OBJECT
private slots:
    void oneRunsOneWaitsMoreAreRefused_data();
    void oneRunsOneWaitsMoreAreRefused();
    void progressFramesAndTimeLeft();
    void destroyedQueueStopsAndDropsTheWaiting();
};

void tst_ExportQueue::oneRunsOneWaitsMoreAreRefused_data()
{
    QTest::addColumn<bool>("cancelFirst");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("first ends") << false
                                << QStringList { "a started", "a done", "b started", "b done" };
    QTest::newRow("first cancelled")
        << true << QStringList { "a started", "a cancelled", "b started", "b done" };
}

// The picture and every control stay usable: works run on the queue's
// worker, one at a time, one waiting behind; a third is refused.
void tst_ExportQueue::oneRunsOneWaitsMoreAreRefused()
{
    QFETCH(bool, cancelFirst);
    QFETCH(QStringList, events);
    Gate gateA, gateB, gateC;
    Trace trace;
    ExportQueue queue;
    QSignalSpy tips(&queue, &ExportQueue::sigTipsCMD);
    QCOMPARE(queue.enqueue("a", gatedWork("a", gateA, trace)), ExportQueue::Placed::Started);
    QVERIFY(queue.running());
    QCOMPARE(queue.name(), QStringLiteral("a"));
    QCOMPARE(queue.enqueue("b", gatedWork("b", gateB, trace)), ExportQueue::Placed::Waiting);
    QVERIFY(queue.waiting());
    QCOMPARE(tips.count(), 1);
    QCOMPARE(tips.at(0).at(0).toString(), QStringLiteral("导出已排队：b，在 a 结束后开始"));
    QCOMPARE(queue.enqueue("c", gatedWork("c", gateC, trace)), ExportQueue::Placed::Refused);
    // Ending a only after its work has begun makes both rows log its start.
    QTRY_COMPARE(trace.all(), QStringList { "a started" });
    if (cancelFirst)
        queue.cancel();
    else
        gateA.open();
    QTRY_COMPARE(queue.name(), QStringLiteral("b"));
    QVERIFY(!queue.waiting());
    gateB.open();
    QTRY_VERIFY(!queue.running());
    // No event from c may appear here: the refused work was dropped, not kept for later.
    QCOMPARE(trace.all(), events);
    QCOMPARE(queue.name(), QString());
    // Free again: the next export starts at once.
    gateC.open();
    QCOMPARE(queue.enqueue("c", gatedWork("c", gateC, trace)), ExportQueue::Placed::Started);
    QTRY_VERIFY(!queue.running());
    QCOMPARE(trace.all().mid(events.size()), (QStringList { "c started", "c done" }));
}

void tst_ExportQueue::progressFramesAndTimeLeft()
{
    Gate gate;
    ExportQueue queue;
    QSignalSpy changed(&queue, &ExportQueue::progressChanged);
    QElapsedTimer clock;
    clock.start();
    queue.enqueue(
        "half", [&gate](const ExportQueue::Progress &progress, const std::atomic_bool &running) {
            // 50 of 100 done gives progress 0.5; the 7 is the frame count.
            progress(50, 100, 7);
            gate.pass(running);
        });
    QTRY_COMPARE(queue.framesDone(), qint64(7));
    QCOMPARE(queue.progress(), 0.5);
    // Half done: as long again as it has run so far, told once a second has passed.
    QTRY_VERIFY_WITH_TIMEOUT(queue.secondsLeft() >= 0, 5000);
    // The clock started before the export, so it bounds the estimate from above: at 1200 ms, 1 or
    // 2 seconds pass.
    QVERIFY2(queue.secondsLeft() >= 1 && queue.secondsLeft() <= int(clock.elapsed() / 1000) + 1,
        qPrintable(QString::number(queue.secondsLeft())));
    QCOMPARE(queue.progressText(),
        QStringLiteral("7 帧，剩余 0:%1").arg(queue.secondsLeft(), 2, 10, QLatin1Char('0')));
    gate.open();
    QTRY_VERIFY(!queue.running());
    QCOMPARE(queue.progressText(), QString());
}

// Quitting the window: the running export is told to stop and waited for,
// the waiting one never starts.
void tst_ExportQueue::destroyedQueueStopsAndDropsTheWaiting()
{
    Gate gateA, gateB;
    Trace trace;
    auto queue = std::make_unique<ExportQueue>();
    queue->enqueue("a", gatedWork("a", gateA, trace));
    queue->enqueue("b", gatedWork("b", gateB, trace));
    QTRY_COMPARE(trace.all(), QStringList { "a started" });
    // Gate a is never opened, so its work can end only by seeing `running` turn false. The trace
    // is compared right after, without a retry, so the destructor must not return before the work
    // does.
    queue.reset();
    QCOMPARE(trace.all(), (QStringList { "a started", "a cancelled" }));
}

QTEST_MAIN(tst_ExportQueue)
#include "tst_ExportQueue.moc"
