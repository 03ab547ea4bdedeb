#pragma once

#include "VideoEncoder.h"
#include "datapath/DisplaySettings.h"

#include <QObject>
#include <QStringList>

class ExportQueue;

// The window's video export: the record files the user picks, each with the
// continuation files of its recording, become one MP4 video per recording,
// beside its first file, drawn by a frame assembler and picture former of
// the export's own: the live display goes on meanwhile, and no frame of the
// export reaches it (nor a live frame the video). The work waits its turn on
// the export queue and runs on its worker. Progress is a fraction of all
// bytes of the request and ends at exactly 1.0 when every recording
// converted; any other end sends sigDBToMP4Failed. A video written in the
// fallback codec because the chosen one's encoder would not open is a
// success with a tip saying so.
class RecordVideoExport : public QObject {
    Q_OBJECT
public:
    explicit RecordVideoExport(ExportQueue &queue, QObject *parent = nullptr);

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

private:
    ExportQueue &m_queue;
    VideoCodec m_codec;
    VideoEncoder::Opener m_opener;
};
