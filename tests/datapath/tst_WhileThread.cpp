#include "datapath/WhileThread.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Loops until stopped, or returns by itself after `passes` passes (0: never).
class Worker : public WhileThread
{
public:
    explicit Worker(int passes) : m_passes(passes) {}
    ~Worker() override { stop(); }
    std::atomic<int> runs{0};

protected:
    void run() override
    {
        ++runs;
        for (int pass = 0; m_runFlag.load(); ++pass) {
            if (m_passes && pass == m_passes)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    const int m_passes;
};

} // namespace

class tst_WhileThread : public QObject
{
    Q_OBJECT
private slots:
    void startWhileRunning_data();
    void startWhileRunning();
};

void tst_WhileThread::startWhileRunning_data()
{
    QTest::addColumn<int>("passes");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("runningAfter");
    // A second start on a running worker must neither end the process
    // (a joinable thread replaced) nor start a second loop.
    QTest::newRow("looping worker started twice") << 0 << 2 << 1 << true;
    QTest::newRow("looping worker started five times") << 0 << 5 << 1 << true;
    // A worker whose loop has ended is not running, and starts afresh.
    QTest::newRow("finished worker reports not running") << 3 << 1 << 1 << false;
    QTest::newRow("finished worker starts again") << 3 << 3 << 3 << false;
}

void tst_WhileThread::startWhileRunning()
{
    QFETCH(int, passes);
    QFETCH(int, starts);
    QFETCH(int, runs);
    QFETCH(bool, runningAfter);
    Worker worker(passes);
    QVERIFY(!worker.isRunning());
    for (int i = 0; i < starts; ++i) {
        worker.start();
        if (passes) {
            // Let the loop end by itself before the next start.
            QTRY_VERIFY_WITH_TIMEOUT(!worker.isRunning(), 2000);
            QCOMPARE(worker.runs.load(), i + 1);
        } else {
            QVERIFY(worker.isRunning());
        }
    }
    QTRY_COMPARE(worker.runs.load(), runs);
    QTest::qWait(20);
    QCOMPARE(worker.runs.load(), runs);
    QCOMPARE(worker.isRunning(), runningAfter);
    worker.stop();
    QVERIFY(!worker.isRunning());
}

QTEST_GUILESS_MAIN(tst_WhileThread)
#include "tst_WhileThread.moc"
