#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

// Base of every looping worker: one thread running run() while the run flag
// is set. A derived class must call stop() in its own destructor, before its
// members are destroyed; the base destructor only catches the case where
// the thread was never started or has already been joined.
class WhileThread
{
public:
    // name: the thread's name as tools show it (15 characters at most).
    explicit WhileThread(const char *name = "vv-worker") : m_name(name) { }
    WhileThread(const WhileThread &) = delete;
    WhileThread &operator=(const WhileThread &) = delete;
    virtual ~WhileThread();

    // Starts the worker unless it is already running (then it does nothing);
    // a worker whose run() has returned on its own is joined first.
    virtual void start();
    // Clears the run flag and joins the thread; never call it from run().
    virtual void stop();

    // True from start() until run() returns or stop() is called.
    bool isRunning() const { return m_runFlag.load() && !m_finished.load(); }

protected:
    virtual void run() = 0;
    std::atomic<bool> m_runFlag{false};

private:
    void joinLocked();

    std::mutex m_controlLock; // serialises start() and stop()
    std::unique_ptr<std::thread> m_thread;
    std::atomic<bool> m_finished{true};
    const char *m_name;
};
