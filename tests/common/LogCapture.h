#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <mutex>

// Collects the debug log while it lives (from any thread) and passes every
// message on to the previous handler, so test output keeps the log. A worker
// may still log while the capture is destroyed: one lock orders the handler's
// use of the capture against its installation and removal.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard<std::recursive_mutex> lock(s_installLock);
        s_instance = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        std::lock_guard<std::recursive_mutex> lock(s_installLock);
        qInstallMessageHandler(m_previous);
        s_instance = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString &line) const { return int(lines().count(line)); }
    int countContaining(const QString &part) const
    {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(),
                                 [&part](const QString &l) { return l.contains(part); }));
    }
    int countStartingWith(const QString &prefix) const
    {
        const QStringList all = lines();
        return int(std::count_if(all.begin(), all.end(),
                                 [&prefix](const QString &l) { return l.startsWith(prefix); }));
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        std::lock_guard<std::recursive_mutex> installed(s_installLock);
        if (LogCapture *self = s_instance) {
            {
                QMutexLocker lock(&self->m_mutex);
                self->m_lines << message;
            }
            if (self->m_previous)
                self->m_previous(type, context, message);
        }
    }

    inline static std::recursive_mutex s_installLock; // a handler may log again
    inline static LogCapture *s_instance = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
