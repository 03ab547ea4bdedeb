#pragma once

#include "ConversionFailure.h"
#include "RecordFrameReader.h"
#include "RecordPictureFormer.h"
#include "VideoEncoder.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class ExportFile;

// Converts one recording into one MP4 video (H.264 unless another codec is
// chosen, see VideoEncoder for the fallback) of 1024 x 768 pictures
// drawn as the display draws them, at 1 / workCycle frames per second of the
// first frame, as framesPerSecond() maps it to a rate the encoder takes.
// Pictures of another size are fitted into the first one's. The video is
// written under a temporary name and published (see ExportFile) only once it
// opens again with every frame written; a failed or cancelled conversion
// leaves nothing.
class VideoConversion {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath;
        QString reason; // the system's reason for the failure, when known
        QString output;
        qint64 framesWritten = 0;
        qint64 framesSkipped = 0; // frames without a picture of their own
        qint64 packetsRefused = 0; // records the frame assembler could not take
        double framesPerSecond = 0;
        VideoCodec codec; // what the video was written with
        bool fellBack = false; // the chosen codec's encoder did not open
        bool ok() const { return failure == Failure::None; }
    };
    using Progress = RecordFrameReader::Progress;

    explicit VideoConversion(const DisplaySettings &settings = {},
        VideoCodec codec = VideoCodec::H264, VideoEncoder::Opener opener = {});
    ~VideoConversion();

    static constexpr double kMinFramesPerSecond = 0.01;
    static constexpr double kMaxFramesPerSecond = 600.0;

    // The video name wanted for a record file: ".DB" (any case) replaced by
    // ".mp4", or ".mp4" appended.
    static QString outputPathFor(const QString &recordPath);
    // The video's rate for a work cycle: 1 / workCycle rounded to hundredths
    // of a frame per second and kept within [0.01, 600] (the encoder takes
    // rates as fractions with terms below 65536); 1 for a cycle that is 0,
    // negative or not finite.
    static double framesPerSecond(float workCycle);
    // The frames a video holds as the decoder reads it; -1 when it does not open.
    static qint64 frameCount(const QString &path);
    // The picture fitted into width x height keeping its proportions,
    // centred, with black bars where its shape differs; as 24-bit BGR.
    static QImage fitted(const QImage &picture, int width, int height);

    // Converts `inputs` into a new video named `outputPath`, or the first free
    // alternative when that name is taken at the end (Result::output).
    Result convert(const QStringList &inputs, const QString &outputPath,
        const Progress &progress = {}, const std::atomic_bool *running = nullptr);

    static QString failureText(const Result &result);

private:
    bool openWriter(const QString &path, double fps, QSize size);
    static bool holdsFrames(const QString &path, qint64 frames);
    static bool syncToDisk(const ExportFile &target);

    DisplaySettings m_settings;
    VideoEncoder m_encoder;
};
