#pragma once

#include "ConversionFailure.h"
#include "RecordFrameReader.h"
#include "RecordPictureFormer.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace cv {
class VideoWriter;
}

// Converts one recording into one MP4 video ("mp4v") of 1024 x 768 pictures
// drawn as the display draws them, at 1 / workCycle frames per second of the
// first frame (1 frame per second when that is 0, negative or not finite).
// Pictures of another size are fitted into the first one's. A failed
// conversion removes the video it started.
class VideoConversion {
public:
    using Failure = ConversionFailure;
    struct Result {
        Failure failure = Failure::None;
        QString failedPath;
        QString output;
        qint64 framesWritten = 0;
        qint64 framesSkipped = 0; // frames without a picture of their own
        double framesPerSecond = 0;
        bool ok() const { return failure == Failure::None; }
    };
    using Progress = RecordFrameReader::Progress;

    explicit VideoConversion(const DisplaySettings &settings = {});
    ~VideoConversion();

    // The video name for a record file: ".DB" (any case) replaced by ".mp4",
    // or ".mp4" appended, with "_1", "_2", ... when that name is taken.
    static QString outputPathFor(const QString &recordPath);
    static double framesPerSecond(float workCycle);
    // The picture fitted into width x height keeping its proportions,
    // centred, with black bars where its shape differs; as 24-bit BGR.
    static QImage fitted(const QImage &picture, int width, int height);

    Result convert(const QStringList &inputs, const QString &outputPath,
        const Progress &progress = {}, const std::atomic_bool *running = nullptr);

    static QString failureText(const Result &result);

private:
    bool openWriter(const QString &path, double fps, int width, int height);

    DisplaySettings m_settings;
    std::unique_ptr<cv::VideoWriter> m_writer;
    int m_width = 0;
    int m_height = 0;
};
