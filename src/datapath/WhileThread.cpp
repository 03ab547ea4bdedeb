#include "WhileThread.h"

#include <pthread.h>

WhileThread::~WhileThread()
{
    WhileThread::stop();
}

void WhileThread::start()
{
    std::lock_guard<std::mutex> lock(m_controlLock);
    // Replacing a joinable thread object would end the process.
    if (m_thread && !m_finished.load())
        return;
    joinLocked();
    m_finished.store(false);
    m_runFlag.exchange(true);
    m_thread = std::make_unique<std::thread>([this] {
        // Named, so that a profile or top -H tells the workers apart.
        pthread_setname_np(pthread_self(), m_name);
        run();
        m_finished.store(true);
    });
}

void WhileThread::stop()
{
    std::lock_guard<std::mutex> lock(m_controlLock);
    m_runFlag.exchange(false);
    joinLocked();
}

void WhileThread::joinLocked()
{
    if (m_thread) {
        if (m_thread->joinable())
            m_thread->join();
        m_thread.reset();
    }
}
