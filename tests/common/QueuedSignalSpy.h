#pragma once

#include <QList>
#include <QObject>
#include <QTest>
#include <QVariant>

// Records a signal emitted from a worker thread, in the test's own thread:
// unlike QSignalSpy, the calls arrive through a queued connection, so the
// test reads them without racing the worker.
class QueuedSignalSpy : public QObject
{
public:
    template<typename Sender, typename... Args>
    QueuedSignalSpy(Sender *sender, void (Sender::*signal)(Args...))
    {
        connect(sender, signal, this,
                [this](Args... args) { calls.append(QVariantList{QVariant::fromValue(args)...}); },
                Qt::QueuedConnection);
    }

    qsizetype count() const { return calls.size(); }
    // Processes events until a call arrives; false after timeoutMs without one.
    bool wait(int timeoutMs)
    {
        const qsizetype before = calls.size();
        return QTest::qWaitFor([&] { return calls.size() > before; }, timeoutMs);
    }
    const QVariantList &at(qsizetype i) const { return calls.at(i); }

    QList<QVariantList> calls;
};
