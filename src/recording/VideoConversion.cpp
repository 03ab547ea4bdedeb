/*
 * Turns the frames of a list of record files into one MP4. The reader hands frames to a callback,
 * the picture former draws them, and the encoder, opened at the first drawn picture, writes them
 * fitted to its frame size. The callback can only stop the reading, so it leaves its reason in
 * flags that convert() looks at before the reader's own status. Everything is written to the
 * temporary path of an ExportFile, which is published after the encoder is released, the frames
 * are counted again and the data is synced, in that order.
 */
#include "VideoConversion.h"

#include "ExportFile.h"
#include "RecordNaming.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <opencv2/videoio.hpp>

#include <algorithm>
#include <cmath>
#include <unistd.h>

using namespace KtForwardSDK;

VideoConversion::VideoConversion(
    const DisplaySettings &settings, VideoCodec codec, VideoEncoder::Opener opener)
    : m_settings(settings)
    , m_encoder(codec, std::move(opener))
{
}

VideoConversion::~VideoConversion() = default;

QString VideoConversion::outputPathFor(const QString &recordPath)
{
    return RecordNaming::withSuffix(recordPath, QStringLiteral(".mp4"));
}

double VideoConversion::framesPerSecond(float workCycle)
{
    // Playback's rule: a period it cannot use plays at one frame per second.
    if (!std::isfinite(workCycle) || workCycle <= 0.0f)
        return 1.0;
    const double fps = 1.0 / double(workCycle);
    if (!std::isfinite(fps))
        return 1.0;
    // The encoder takes a rate as a fraction whose terms must stay below
    // 2^16: hundredths of a frame per second, within the range it accepts.
    const double hundredths = std::round(fps * 100.0);
    // The clamp follows the rounding because rounding can reach 0: a cycle of 1000 s gives 0.001,
    // rounded to 0 and lifted to 0.01. A cycle of 0.03 s gives 33.33, and one of 0.001 s gives
    // 1000, cut to 600.
    return std::clamp(hundredths / 100.0, kMinFramesPerSecond, kMaxFramesPerSecond);
}

QImage VideoConversion::fitted(const QImage &picture, int width, int height)
{
    if (picture.width() == width && picture.height() == height)
        return picture.convertToFormat(QImage::Format_BGR888);
    // The side that meets the frame first sets the scale. An 800x400 picture for 1024x768 is the
    // wider shape (2 against 1.33), so it is scaled by width to 1024x512.
    const QImage scaled = double(width) / height > double(picture.width()) / picture.height()
        ? picture.scaledToHeight(height, Qt::SmoothTransformation)
        : picture.scaledToWidth(width, Qt::SmoothTransformation);
    // The offsets are zero or negative where bars are needed: 1024x512 in 1024x768 starts at row
    // -128, which leaves 128 rows above and below. copy() fills those with zero, and that is black
    // in RGB32, whereas in an indexed format it would be whatever colour has index 0.
    return scaled.convertToFormat(QImage::Format_RGB32)
        .copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height)
        .convertToFormat(QImage::Format_BGR888);
}

QString VideoConversion::failureText(const Result &r)
{
    // The rate is known here although no frame was written: convert() stores it in the result
    // before it tries to open the encoder.
    if (r.failure == Failure::EncoderRefused)
        return QStringLiteral(
            "cannot create %1: the video encoder would not start at %2 frames/s, %3x%4")
            .arg(r.failedPath)
            .arg(r.framesPerSecond, 0, 'g', 6)
            .arg(RecordPictureFormer::kVideoWidth)
            .arg(RecordPictureFormer::kVideoHeight);
    return conversionFailureText(
        r.failure, r.failedPath, QStringLiteral("has a picture"), r.reason);
}

qint64 VideoConversion::frameCount(const QString &path)
{
    cv::VideoCapture video;
    if (!video.open(QFile::encodeName(path).toStdString(), cv::CAP_FFMPEG))
        return -1;
    return qint64(std::llround(video.get(cv::CAP_PROP_FRAME_COUNT)));
}

bool VideoConversion::holdsFrames(const QString &path, qint64 frames)
{
    const qint64 found = frameCount(path);
    // A video that does not open counts as -1, which never matches, as convert() asks only after
    // at least one frame was written.
    if (found != frames)
        qWarning() << "mp4 校验失败，帧数：" << found << "写入帧数：" << frames << path;
    return found == frames;
}

bool VideoConversion::syncToDisk(const ExportFile &target)
{
    // fsync acts on the file, not on the handle that wrote it, so a new read-only handle is enough
    // to flush what the encoder left in the system's cache.
    QFile file(target.temporaryPath());
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

bool VideoConversion::openWriter(const QString &path, double fps, QSize size)
{
    if (!m_encoder.open(path, fps, size)) {
        qWarning() << "打开mp4 容器失败" << path;
        return false;
    }
    qInfo() << "创建编码器 编码器宽：" << m_encoder.frameSize().width() << " 编码器高："
            << m_encoder.frameSize().height() << m_encoder.codec().label();
    return true;
}

VideoConversion::Result VideoConversion::convert(const QStringList &inputs,
    const QString &outputPath, const Progress &progress, const std::atomic_bool *running)
{
    Result result;
    const auto fail = [&result](Failure f, const QString &path) {
        result.failure = f;
        result.failedPath = path;
        return result;
    };
    for (const QString &input : inputs) {
        if (RecordNaming::isSameFile(input, outputPath)) {
            result.reason = QStringLiteral("it is a record file being read");
            return fail(Failure::CreateOutput, outputPath);
        }
    }
    RecordFrameReader reader;
    if (const Failure opened = conversionFailureOf(reader.open(inputs)); opened != Failure::None)
        return fail(opened, reader.failedPath());
    // Created only after the inputs opened, so a recording that cannot be read leaves no temporary
    // file to remove.
    ExportFile target(outputPath);
    if (!target.create()) {
        result.reason = target.errorText();
        return fail(Failure::CreateOutput, outputPath);
    }

    RecordPictureFormer former(m_settings);
    bool writerFailed = false;
    bool frameRefused = false;
    // The exit for failures between creating the target and publishing it. The encoder lets go of
    // the file before the file is discarded; release() does nothing when no writer was opened, so
    // this also serves a conversion that never drew a picture.
    const auto abandon = [&](Failure f, const QString &path) {
        m_encoder.release();
        target.discard();
        result.packetsRefused = reader.rejectedPackets();
        return fail(f, path);
    };
    QImage image;
    const auto status = reader.read(
        [&](const packageInfo &header, const uint8_t *data, std::size_t size) {
            packageInfo record = header;
            // Returning true goes on to the next frame, so a frame without a picture is counted
            // and left out instead of ending the conversion; the false returns below stop the
            // reading.
            if (!former.colouredImage(record, data, size, image)) {
                ++result.framesSkipped;
                return true;
            }
            const QImage picture = former.videoPicture(image, record);
            if (picture.isNull()) {
                qWarning() << "图片为空，跳过编码这张图片";
                ++result.framesSkipped;
                return true;
            }
            // Waits for a drawn picture because the rate comes from that frame's work cycle and
            // the size from that picture. Frames skipped before it have no say, and later work
            // cycles do not change the rate.
            if (!m_encoder.isOpen()) {
                result.framesPerSecond = framesPerSecond(record.workCycle);
                if (!openWriter(target.temporaryPath(), result.framesPerSecond, picture.size())) {
                    writerFailed = true;
                    return false;
                }
                result.codec = m_encoder.codec();
                result.fellBack = m_encoder.fellBack();
            }
            // The encoder may have settled on a wider frame than the first picture, and write()
            // refuses any other size, so each picture is fitted to what was really opened.
            const QSize frameSize = m_encoder.frameSize();
            if (!m_encoder.write(fitted(picture, frameSize.width(), frameSize.height()))) {
                frameRefused = true;
                return false;
            }
            ++result.framesWritten;
            return true;
        },
        progress, running);
    // The flags come before the status so that a stop caused by the encoder is reported as such
    // and not as a cancelled or failed read.
    if (writerFailed)
        return abandon(Failure::EncoderRefused, outputPath);
    if (frameRefused)
        return abandon(Failure::Write, outputPath);
    if (status == RecordFrameReader::Status::Stopped)
        return abandon(Failure::Cancelled, outputPath);
    if (status != RecordFrameReader::Status::Done)
        return abandon(Failure::ReadInput, reader.failedPath());
    // The read finished but no frame gave a picture, so the encoder was never opened. value(0)
    // yields an empty path for an empty list, where at(0) would not be allowed.
    if (result.framesWritten == 0)
        return abandon(Failure::NoFrame, inputs.value(0));
    // An MP4 gets its index when it is closed, so the video can be opened for the count below only
    // after this.
    m_encoder.release();
    // The writer reports no write errors (a full disk included): only a video
    // that opens again with every frame written counts as written.
    if (!holdsFrames(target.temporaryPath(), result.framesWritten) || !syncToDisk(target))
        return abandon(Failure::Write, outputPath);
    result.packetsRefused = reader.rejectedPackets();
    result.output = target.publish();
    if (result.output.isEmpty()) {
        result.reason = target.errorText();
        return fail(Failure::CreateOutput, outputPath);
    }
    return result;
}
