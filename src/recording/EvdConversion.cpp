/*
 * Runs a recording through a frame reader and a ping writer into one EVD file. convert() opens the
 * inputs, creates a temporary output, writes the file header from the first record, and lets the
 * reader hand completed frames to m_writer. Counts of written, skipped and refused items gather in
 * a Result. The output is published only after at least one ping was written and the data reached
 * the disk; failures during writing close and discard it.
 */
#include "EvdConversion.h"

#include "ExportFile.h"
#include "RecordFrameReader.h"
#include "RecordNaming.h"

#include <QDebug>
#include <QFile>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace KtForwardSDK;

EvdConversion::EvdConversion() = default;

QString EvdConversion::outputPathFor(const QString &recordPath)
{
    return RecordNaming::withSuffix(recordPath, QStringLiteral(".evd"));
}

qint64 EvdConversion::totalBytes(const QStringList &inputs)
{
    return RecordFrameReader::totalBytes(inputs);
}

QString EvdConversion::failureText(const Result &r)
{
    return conversionFailureText(
        r.failure, r.failedPath, QStringLiteral("converts to a ping"), r.reason);
}

EvdConversion::Result EvdConversion::convert(const QStringList &inputs, const QString &outputPath,
    const Progress &progress, const std::atomic_bool *running)
{
    Result result;
    // Returns a copy of result, so reason has to be set before fail() runs.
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

    ExportFile target(outputPath);
    if (!target.create()) {
        result.reason = target.errorText();
        return fail(Failure::CreateOutput, outputPath);
    }
    QFile out(target.temporaryPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly)) {
        result.reason = out.errorString();
        return fail(Failure::CreateOutput, outputPath);
    }
    // Used once out is open; the refused count is taken here too, so a failed conversion still
    // reports it.
    const auto abandon = [&](Failure f, const QString &path) {
        out.close();
        target.discard();
        result.packetsRefused = reader.rejectedPackets();
        return fail(f, path);
    };
    const QByteArray header = EvdPingWriter::fileHeader(reader.firstHeader());
    if (out.write(header) != header.size())
        return abandon(Failure::Write, outputPath);

    bool writeFailed = false;
    const auto status = reader.read(
        [&](const packageInfo &h, const uint8_t *data, std::size_t size) {
            switch (m_writer.writeFrame(h, data, size, out)) {
            case EvdPingWriter::Outcome::Written:
                ++result.pingsWritten;
                return true;
            case EvdPingWriter::Outcome::Skipped:
                ++result.framesSkipped;
                // Read at once, because the next writeFrame() resets the reason; a skipped frame
                // does not stop the reading.
                ++result.skipped[m_writer.lastSkipReason()];
                return true;
            case EvdPingWriter::Outcome::WriteFailed:
                break;
            }
            writeFailed = true;
            return false;
        },
        progress, running);
    // Checked ahead of status, so a stop asked for by the callback after a failed write is not
    // reported as a cancellation or a read error.
    if (writeFailed)
        return abandon(Failure::Write, outputPath);
    if (status == RecordFrameReader::Status::Stopped)
        return abandon(Failure::Cancelled, outputPath);
    if (status != RecordFrameReader::Status::Done)
        return abandon(Failure::ReadInput, reader.failedPath());
    // A file with a header and no ping is not kept; value(0) gives an empty path for an empty list
    // instead of asserting.
    if (result.pingsWritten == 0)
        return abandon(Failure::NoFrame, inputs.value(0));
    if (!out.flush())
        return abandon(Failure::Write, outputPath);
    // Written through to the disk before it takes its final name: a crash
    // right after must not leave an empty file there.
    if (::fsync(out.handle()) != 0)
        return abandon(Failure::Write, outputPath);
    out.close();
    // close() reports nothing itself, so error() is the place where a failed last write shows.
    if (out.error() != QFileDevice::NoError)
        return abandon(Failure::Write, outputPath);
    result.packetsRefused = reader.rejectedPackets();
    result.output = target.publish();
    if (result.output.isEmpty()) {
        result.reason = target.errorText();
        return fail(Failure::CreateOutput, outputPath);
    }
    return result;
}
