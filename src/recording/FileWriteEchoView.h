#pragma once

#include <QObject>
#include <QStringList>

class ExportQueue;

// The window's EVD export: the record files the user picks, each with the
// continuation files of its recording, become one EVD file per recording,
// beside its first file. The work waits its turn on the export queue and
// runs on its worker. Progress is a fraction of all bytes of the request and
// ends at exactly 1.0 when every recording converted; an export that ends
// any other way ends with sigEvdTransformFailed instead.
class FileWriteEchoView : public QObject {
    Q_OBJECT
public:
    explicit FileWriteEchoView(ExportQueue &queue, QObject *parent = nullptr);

public slots:
    // Entries are file URLs as the file dialog gives them, or local paths.
    void fDBToEvd(QStringList inFileList);

signals:
    void sigEvdTransformProcess(double inProcess);
    // The export ended without converting every file; inMsg names what failed.
    void sigEvdTransformFailed(QString inMsg);
    // A line for the footer: where a recording starts or stops, and the end.
    void sigTipsCMD(QString inMsg);
    // Every recording of the request was handled (after the last progress or failure).
    void sigEvdTransformFinished();

private:
    ExportQueue &m_queue;
};
