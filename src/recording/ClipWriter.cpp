/*
 * Copies the raw records of a range of indexed frames into one new record file. write() rejects a
 * bad range, or an output that is also an input, before it creates anything. It then streams the
 * frames through m_buffer into a temporary file and publishes that file once its bytes are on
 * disk. Failures travel in a Result, which failureText() turns into a line of text. Because
 * m_buffer belongs to the object, one ClipWriter serves one write() at a time.
 */
#include "ClipWriter.h"

#include "ExportFile.h"
#include "RecordNaming.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

ClipWriter::ClipWriter()
    : m_buffer(std::size_t(kBufferRecords) * RecordSeries::kRecordSize)
{
}

QString ClipWriter::outputPathFor(const QString &recordPath, int64_t first, int64_t last)
{
    const QFileInfo info(recordPath);
    QString base = info.fileName();
    if (base.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        base.chop(3);
    const QString name = QStringLiteral("%1-clip-%2-%3.DB").arg(base).arg(first).arg(last);
    // Keeps the directory part exactly as given: "data/run.DB" has 11 characters and its name 6,
    // so the first 5, "data/", stay in front.
    return recordPath.left(recordPath.size() - info.fileName().size()) + name;
}

ClipWriter::Result ClipWriter::write(RecordSeries &series, const std::vector<RecordFrame> &frames,
    int64_t first, int64_t last, const QString &wantedPath, const Progress &progress,
    const std::atomic_bool *running)
{
    Result result;
    const auto fail = [&result](ConversionFailure f, const QString &path) {
        result.failure = f;
        result.failedPath = path;
        return result;
    };
    // An empty frame list fails here for every range, because last >= 0 holds once first is not
    // negative.
    if (first < 0 || last < first || last >= int64_t(frames.size()))
        return fail(
            ConversionFailure::NoFrame, series.fileCount() ? series.fileName(0) : QString());
    for (int f = 0; f < series.fileCount(); ++f)
        if (RecordNaming::isSameFile(series.fileName(f), wantedPath)) {
            result.reason = QStringLiteral("it is a record file being read");
            return fail(ConversionFailure::CreateOutput, wantedPath);
        }

    // Separator records count in neither total nor done, so the two measure the same thing: frames
    // of 3 and 2 records give a total of 5 * kRecordSize.
    qint64 total = 0;
    for (int64_t k = first; k <= last; ++k)
        total += frames[std::size_t(k)].records * RecordSeries::kRecordSize;

    ExportFile target(wantedPath);
    if (!target.create()) {
        result.reason = target.errorText();
        return fail(ConversionFailure::CreateOutput, wantedPath);
    }
    QFile out(target.temporaryPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
        result.reason = out.errorString();
        return fail(ConversionFailure::CreateOutput, wantedPath);
    }
    const auto abandon = [&](ConversionFailure f, const QString &path) {
        out.close();
        target.discard();
        return fail(f, path);
    };
    const QByteArray separator(RecordSeries::kRecordSize, '\0');
    qint64 done = 0;
    bool writeFailed = false;
    for (int64_t k = first; k <= last; ++k) {
        if (running && !running->load())
            return abandon(ConversionFailure::Cancelled, wantedPath);
        const RecordFrame &frame = frames[std::size_t(k)];
        // k > first keeps the comparison inside the clip; serials 7, 7, 8 get one separator,
        // between the first two.
        if (k > first && frames[std::size_t(k - 1)].serial == frame.serial) {
            if (out.write(separator) != separator.size())
                return abandon(ConversionFailure::Write, wantedPath);
            ++result.records;
        }
        const auto read = RecordIndex::readFrame(series, frame, m_buffer.data(), kBufferRecords,
            [&](const uint8_t *records, qint64 count) {
                const qint64 bytes = count * RecordSeries::kRecordSize;
                if (out.write(reinterpret_cast<const char *>(records), bytes) != bytes) {
                    writeFailed = true;
                    return false;
                }
                done += bytes;
                result.records += count;
                return true;
            });
        // Tested before read: a refused write makes the callback stop readFrame(), and must not be
        // blamed on the source file.
        if (writeFailed)
            return abandon(ConversionFailure::Write, wantedPath);
        if (read != RecordIndex::Result::Done)
            return abandon(ConversionFailure::ReadInput, series.fileName(frame.file));
        ++result.frames;
        if (progress)
            progress(done, total);
    }
    // flush() must come first, since fsync() sees only what has left QFile's own buffer.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        return abandon(ConversionFailure::Write, wantedPath);
    out.close();
    // close() returns nothing, so a late write error shows only in error().
    if (out.error() != QFileDevice::NoError)
        return abandon(ConversionFailure::Write, wantedPath);
    result.output = target.publish();
    if (result.output.isEmpty()) {
        result.reason = target.errorText();
        return fail(ConversionFailure::CreateOutput, wantedPath);
    }
    return result;
}

QString ClipWriter::failureText(const Result &result)
{
    return conversionFailureText(result.failure, result.failedPath,
        QStringLiteral("lies in the chosen range"), result.reason);
}
