#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// The window's exports, one at a time on a worker thread of their own, with
// at most one waiting behind the one that runs: the picture, the recording
// and every control stay with the operator meanwhile. The running export's
// progress (frames done, share of the bytes, time left) is read from the
// worker every kRefreshMs; cancel() stops it between two frames, and the
// export removes what it had begun.
class ExportQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qint64 framesDone READ framesDone NOTIFY progressChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
public:
    static constexpr int kRefreshMs = 250;

    // Bytes done and in all, and frames done; called by the work, on its
    // thread, as often as it likes.
    using Progress = std::function<void(qint64 done, qint64 total, qint64 frames)>;
    // An export: it runs on the worker thread, reports through `progress`,
    // and stops early when `running` turns false.
    using Work = std::function<void(const Progress &progress, const std::atomic_bool &running)>;

    enum class Placed { Started, Waiting, Refused };

    explicit ExportQueue(QObject *parent = nullptr);
    ~ExportQueue() override;

    // Starts `work` now, or after the running export (with a tip); Refused,
    // and nothing kept, when one already waits.
    Placed enqueue(const QString &name, Work work);
    // Stops the running export; the waiting one starts after it.
    Q_INVOKABLE void cancel();
    // Stops the running export, drops the waiting one and waits for the worker.
    void cancelAll();

    bool running() const { return m_current.has_value(); }
    bool waiting() const { return m_waiting.has_value(); }
    QString name() const { return m_current ? m_current->name : QString(); }
    double progress() const { return m_progress; }
    qint64 framesDone() const { return m_frames; }
    // -1 until enough is done to tell.
    int secondsLeft() const { return m_secondsLeft; }
    // "1234 帧，剩余 0:42", in the interface's language.
    QString progressText() const;

signals:
    void stateChanged();
    void progressChanged();
    void sigTipsCMD(QString inMsg);

private:
    struct Job {
        QString name;
        Work work;
    };
    void startNext();
    void jobEnded();
    void refresh();

    std::optional<Job> m_current;
    std::optional<Job> m_waiting;
    std::thread m_thread;
    std::atomic_bool m_run { false };

    // Written by the worker, read by refresh().
    std::atomic<qint64> m_doneBytes { 0 };
    std::atomic<qint64> m_totalBytes { 0 };
    std::atomic<qint64> m_doneFrames { 0 };

    QTimer m_refresh;
    QElapsedTimer m_clock;
    double m_progress = 0;
    qint64 m_frames = 0;
    int m_secondsLeft = -1;
};
