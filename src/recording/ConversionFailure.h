#pragma once

#include "RecordFrameReader.h"

#include <QString>

// How a conversion of record files ended; shared by the EVD, video and image
// exports, which fail in the same ways and differ only in what they make.
enum class ConversionFailure {
    None,
    OpenInput,
    Truncated,
    ReadInput,
    CreateOutput,
    Write,
    NoFrame, // no frame of the input gave what the export makes
    EncoderRefused, // the video encoder would not start with the frame rate and size
    Cancelled
};

// The failure as one line for logs and the command line; noFrame completes
// "<path> holds no frame that …" for the export at hand, and `reason`, when
// known, is the system's word for why an output could not be created
// ("cannot create /ro/run.evd (Permission denied)").
QString conversionFailureText(ConversionFailure failure, const QString &path,
    const QString &noFrame, const QString &reason = QString());

// What a failed open of the record files means for the conversion (None when
// the reader opened them).
ConversionFailure conversionFailureOf(RecordFrameReader::Status openStatus);
