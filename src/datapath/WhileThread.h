#pragma once

#include <atomic>
#include <memory>
#include <thread>

// Base of every looping worker: one thread running run() while the run flag
// is set. A derived class must call stop() in its own destructor, before its
// members are destroyed; the base destructor only catches the case where
// the thread was never started or has already been joined.
class WhileThread
{
public:
    WhileThread() = default;
    WhileThread(const WhileThread &) = delete;
    WhileThread &operator=(const WhileThread &) = delete;
    virtual ~WhileThread();

    // Callers stop a running worker before starting it again.
    virtual void start();
    // Clears the run flag and joins the thread; never call it from run().
    virtual void stop();

    bool isRunning() const { return m_runFlag.load(); }

protected:
    virtual void run() = 0;
    std::atomic<bool> m_runFlag{false};

private:
    std::unique_ptr<std::thread> m_thread;
};
