/*
 * Colours the frames of a record series and saves each picture to disk as it is read, so only the
 * list of waiting files grows with the recording, not the pictures held in memory. The read
 * callback gathers those files and the counts. After the read, a row of checks decides whether the
 * export is given up, which drops the files and a directory made for them, or whether the files
 * are published. Past that point a failure costs single images and no longer the export.
 */
#include "FrameImageExport.h"

#include "ExportFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <memory>
#include <vector>

using namespace KtForwardSDK;

FrameImageExport::FrameImageExport(const DisplaySettings &settings)
    : m_settings(settings)
{
}

QString FrameImageExport::failureText(const Result &r)
{
    return conversionFailureText(
        r.failure, r.failedPath, QStringLiteral("has a picture"), r.reason);
}

FrameImageExport::Result FrameImageExport::convert(const QStringList &inputs,
    const QString &directory, const QString &suffix, const RecordFrameReader::Progress &progress,
    const std::atomic_bool *running)
{
    Result result;
    const auto fail = [&result](Failure f, const QString &path) {
        result.failure = f;
        result.failedPath = path;
        return result;
    };
    RecordFrameReader reader;
    if (const Failure opened = conversionFailureOf(reader.open(inputs)); opened != Failure::None)
        return fail(opened, reader.failedPath());

    const bool dirExisted = QFileInfo(directory).isDir();
    // Images wait under temporary names until the whole export is through.
    std::vector<std::unique_ptr<ExportFile>> images;
    // The images go first because rmdir removes only an empty directory. A directory that stood
    // before the export is kept, even when it is empty.
    const auto abandon = [&](Failure f, const QString &path) {
        images.clear();
        if (!dirExisted)
            QDir().rmdir(directory);
        result.packetsRefused = reader.rejectedPackets();
        return fail(f, path);
    };
    RecordPictureFormer former(m_settings);
    QImage image;
    QString failedDirectory;
    QString failedReason;
    // Naming the format keeps QImage::save from guessing it from the ending of the temporary name.
    // "PNG" gives the PNG encoder and a file such as "12.png"; a suffix other than png gets the
    // JPG encoder.
    const QByteArray format = suffix.toLower() == QLatin1String("png") ? "PNG" : "JPG";
    const auto status = reader.read(
        [&](const packageInfo &header, const uint8_t *data, std::size_t size) {
            packageInfo record = header;
            if (!former.colouredImage(record, data, size, image)) {
                ++result.framesSkipped;
                return true;
            }
            if (!QDir().mkpath(directory)) {
                failedDirectory = directory;
                failedReason = ExportFile::reasonText(errno);
                return false;
            }
            auto file = std::make_unique<ExportFile>(QDir(directory).filePath(
                QString::number(record.frameSerialNum) + QLatin1Char('.') + suffix.toLower()));
            // One image that cannot be saved (a full disk, a picture the
            // encoder refuses) costs that frame, not the images already saved.
            if (!file->create() || !image.save(file->temporaryPath(), format.constData())) {
                qWarning() << "保存失败:" << file->wantedPath();
                ++result.framesNotSaved;
                if (result.firstNotSaved.isEmpty())
                    result.firstNotSaved = file->wantedPath();
                return true;
            }
            images.push_back(std::move(file));
            return true;
        },
        progress, running);
    // Checked before the status: here the callback ended the read itself, and the status checks
    // below know only a cancelled or an unreadable input.
    if (!failedDirectory.isEmpty()) {
        result.reason = failedReason;
        return abandon(Failure::CreateOutput, failedDirectory);
    }
    if (status == RecordFrameReader::Status::Stopped)
        return abandon(Failure::Cancelled, directory);
    if (status != RecordFrameReader::Status::Done)
        return abandon(Failure::ReadInput, reader.failedPath());
    // Two cases end without an image: pictures that all failed to save, reported as Write with the
    // first wanted name, and a recording without pictures, reported as NoFrame with the first
    // input.
    if (images.empty())
        return abandon(result.framesNotSaved > 0 ? Failure::Write : Failure::NoFrame,
            result.framesNotSaved > 0 ? result.firstNotSaved : inputs.value(0));
    // With five images waiting and one that gets no name, written holds four, framesNotSaved is 1,
    // ok() holds and complete() does not.
    for (const auto &file : images) {
        const QString written = file->publish();
        if (written.isEmpty()) {
            ++result.framesNotSaved;
            if (result.firstNotSaved.isEmpty())
                result.firstNotSaved = file->wantedPath();
        } else {
            result.written << written;
        }
    }
    result.packetsRefused = reader.rejectedPackets();
    return result;
}
