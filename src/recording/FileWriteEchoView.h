#pragma once

#include "EvdConversion.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <thread>

// Converts the record files the user picks into EVD files, one beside each,
// in a thread of its own. One export at a time; a request while one runs is
// logged and ignored. Progress is a fraction of all bytes of the request and
// ends at exactly 1.0 when every file converted; an export that ends any
// other way ends with sigEvdTransformFailed instead.
class FileWriteEchoView : public QObject {
    Q_OBJECT
public:
    explicit FileWriteEchoView(QObject *parent = nullptr);
    ~FileWriteEchoView() override;

    bool isBusy() const { return m_busy.load(); }

public slots:
    // Entries are file URLs as the file dialog gives them, or local paths.
    void fDBToEvd(QStringList inFileList);

signals:
    void sigEvdTransformProcess(double inProcess);
    // The export ended without converting every file; inMsg names what failed.
    void sigEvdTransformFailed(QString inMsg);
    // Every file of the request was handled (after the last progress or failure).
    void sigEvdTransformFinished();

private:
    void run(QStringList files);
    void finish();

    std::atomic_bool m_busy { false };
    std::thread m_thread;
};
