#pragma once

#include "VideoEncoder.h"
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
// sends sigDBToMP4Failed. A video written in the fallback codec because the
// chosen one's encoder would not open is a success with a tip saying so.
class RecordVideoExport : public QObject {
    Q_OBJECT
public:
    explicit RecordVideoExport(QObject *parent = nullptr);
    ~RecordVideoExport() override;

    bool isBusy() const { return m_busy.load(); }

    // The codec of the exports started from now on (the display setting).
    void setCodec(VideoCodec codec) { m_codec = codec; }
    VideoCodec codec() const { return m_codec; }
    // How the videos' encoders are opened; tests refuse a codec with it.
    void setEncoderOpener(VideoEncoder::Opener opener) { m_opener = std::move(opener); }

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
    void run(
        QStringList files, DisplaySettings settings, VideoCodec codec, VideoEncoder::Opener opener);
    void finish();

    VideoCodec m_codec;
    VideoEncoder::Opener m_opener;
    std::atomic_bool m_busy { false };
    std::thread m_thread;
};
