/*
 * Maps a reader's open status to a failure code, and a failure code with its path to one line of
 * text, so that exports share the same wording.
 */
#include "ConversionFailure.h"

QString conversionFailureText(
    ConversionFailure failure, const QString &path, const QString &noFrame, const QString &reason)
{
    const QString because = reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason);
    switch (failure) {
    case ConversionFailure::None:
        return QString();
    case ConversionFailure::OpenInput:
        return QStringLiteral("cannot open %1").arg(path);
    case ConversionFailure::Truncated:
        return QStringLiteral(
            "%1 is truncated: its size is not a whole number of 5800-byte records")
            .arg(path);
    case ConversionFailure::ReadInput:
        return QStringLiteral("cannot read %1").arg(path);
    case ConversionFailure::CreateOutput:
        // The reason is joined on after arg() has run, so a percent sign in it is not taken as a
        // placeholder.
        return QStringLiteral("cannot create %1").arg(path) + because;
    case ConversionFailure::Write:
        return QStringLiteral("cannot write %1").arg(path) + because;
    case ConversionFailure::NoFrame:
        // Both strings go in with one arg() call, so a "%2" inside the path stays as it is.
        return QStringLiteral("%1 holds no frame that %2").arg(path, noFrame);
    case ConversionFailure::EncoderRefused:
        return QStringLiteral("cannot create %1: the video encoder would not start").arg(path);
    case ConversionFailure::Cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // an enumerator that has no text.
    return QString();
}

ConversionFailure conversionFailureOf(RecordFrameReader::Status openStatus)
{
    switch (openStatus) {
    case RecordFrameReader::Status::Done:
        return ConversionFailure::None;
    case RecordFrameReader::Status::Truncated:
        return ConversionFailure::Truncated;
    case RecordFrameReader::Status::Empty:
        return ConversionFailure::NoFrame;
    case RecordFrameReader::Status::ReadInput:
        return ConversionFailure::ReadInput;
    default:
        return ConversionFailure::OpenInput;
    }
}
