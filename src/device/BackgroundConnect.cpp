/*
 * Runs one connection attempt at a time on a worker thread. The worker parks the connected object,
 * or null, under the mutex and queues finish, which joins the worker and calls the callback in
 * this object's thread.
 */
#include "BackgroundConnect.h"

#include "sdk/KtForwardCMD.h"

using KtForwardSDK::KtForwardCMD;

BackgroundConnect::BackgroundConnect(QObject *parent)
    : QObject(parent)
{
}

BackgroundConnect::~BackgroundConnect()
{
    // Destroying a joinable std::thread would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundConnect::start(
    const QString &sonarIp, quint16 port, const QString &hostIp, Done done)
{
    if (isRunning())
        return false;
    m_done = std::move(done);
    m_thread
        = std::thread([this, sonar = sonarIp.toStdString(), host = hostIp.toStdString(), port] {
              auto cmd = std::make_unique<KtForwardCMD>(sonar, port);
              if (cmd->connectDevice(host) != KtForwardSDK::Ok)
                  cmd.reset(); // closes what a failed connect left open
              {
                  std::lock_guard<std::mutex> lock(m_mutex);
                  m_result = std::move(cmd);
              }
              QMetaObject::invokeMethod(this, &BackgroundConnect::finish, Qt::QueuedConnection);
          });
    return true;
}

void BackgroundConnect::finish()
{
    if (m_thread.joinable())
        m_thread.join();
    Connection result;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result = std::move(m_result);
    }
    // The join above and emptying m_done before the call let the callback start another attempt.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(std::move(result));
}
