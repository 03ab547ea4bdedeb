#include "FrameImageExport.h"

#include "RecordNaming.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace KtForwardSDK;

FrameImageExport::FrameImageExport(const DisplaySettings &settings)
    : m_settings(settings)
{
}

QString FrameImageExport::failureText(const Result &r)
{
    return conversionFailureText(r.failure, r.failedPath, QStringLiteral("has a picture"));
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
    const auto abandon = [&](Failure f, const QString &path) {
        for (const QString &file : std::as_const(result.written))
            QFile::remove(file);
        result.written.clear();
        if (!dirExisted)
            QDir().rmdir(directory);
        return fail(f, path);
    };
    RecordPictureFormer former(m_settings);
    QImage image;
    QString failedFile;
    const QByteArray format = suffix.toLower() == QLatin1String("png") ? "PNG" : "JPG";
    const auto status = reader.read(
        [&](const packageInfo &header, const uint8_t *data, std::size_t size) {
            packageInfo record = header;
            if (!former.colouredImage(record, data, size, image)) {
                ++result.framesSkipped;
                return true;
            }
            if (!QDir().mkpath(directory)) {
                failedFile = directory;
                return false;
            }
            const QString path = RecordNaming::firstFreePath(QDir(directory).filePath(
                QString::number(record.frameSerialNum) + QLatin1Char('.') + suffix.toLower()));
            if (!image.save(path, format.constData())) {
                qWarning() << "保存失败:" << path;
                QFile::remove(path);
                failedFile = path;
                return false;
            }
            result.written << path;
            return true;
        },
        progress, running);
    if (!failedFile.isEmpty())
        return abandon(Failure::Write, failedFile);
    if (status == RecordFrameReader::Status::Stopped)
        return abandon(Failure::Cancelled, directory);
    if (status != RecordFrameReader::Status::Done)
        return abandon(Failure::ReadInput, reader.failedPath());
    if (result.written.isEmpty())
        return abandon(Failure::NoFrame, inputs.value(0));
    return result;
}
