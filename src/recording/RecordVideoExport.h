#pragma once

#include "datapath/DisplaySettings.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <thread>

// Converts the record files the user picks into MP4 videos, one beside each,
// in a thread of its own with its own frame assembler and picture former:
// the live display goes on meanwhile, and no frame of the export reaches it
// (nor a live frame the video). One export at a time; a request while one
// runs is logged and ignored. Progress is a fraction of all bytes of the
// request and ends at exactly 1.0 when every file converted; any other end
// sends sigDBToMP4Failed.
class RecordVideoExport : public QObject {
    Q_OBJECT
public:
    explicit RecordVideoExport(QObject *parent = nullptr);
    ~RecordVideoExport() override;

    bool isBusy() const { return m_busy.load(); }

public slots:
    // Entries are file URLs as the file dialog gives them, or local paths;
    // settings: the palette and mirroring the display uses now.
    void fStartMp4Export(QStringList inFileName, const DisplaySettings &settings = {});

signals:
    void sigDBToMP4ChangedRatio(double inRatio);
    void sigDBToMP4Failed(QString inMsg);
    void sigTipsCMD(QString inMsg);
    // True from the start of an export to its end (the window's pause).
    void sigExportRunning(bool inRunning);

private:
    void run(QStringList files, DisplaySettings settings);
    void finish();

    std::atomic_bool m_busy { false };
    std::thread m_thread;
};
