#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace KtForwardSDK {
class KtForwardCMD;
}

// Opens a command connection on a thread of its own, so that a head that
// does not answer (a connect waits up to a second for it) never holds the
// GUI thread. The outcome is handed to a callback in the owner's thread.
class BackgroundConnect : public QObject {
    Q_OBJECT
public:
    // The connected command object, or null when the connect failed.
    using Connection = std::unique_ptr<KtForwardSDK::KtForwardCMD>;
    using Done = std::function<void(Connection)>;

    explicit BackgroundConnect(QObject *parent = nullptr);
    // Waits for a running attempt (at most the connect time-out); its
    // outcome is dropped.
    ~BackgroundConnect() override;

    // Connects to (sonarIp, port) from the local address hostIp. False, and
    // nothing happens, while an attempt is running.
    bool start(const QString &sonarIp, quint16 port, const QString &hostIp, Done done);
    bool isRunning() const { return m_thread.joinable(); }

private:
    void finish();

    std::thread m_thread;
    Done m_done;
    std::mutex m_mutex;
    Connection m_result; // handed over from the worker under m_mutex
};
