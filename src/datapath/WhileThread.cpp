#include "WhileThread.h"

WhileThread::~WhileThread()
{
    WhileThread::stop();
}

void WhileThread::start()
{
    m_runFlag.exchange(true);
    m_thread = std::make_unique<std::thread>([this] { run(); });
}

void WhileThread::stop()
{
    m_runFlag.exchange(false);
    if (m_thread) {
        if (m_thread->joinable())
            m_thread->join();
        m_thread.reset();
    }
}
