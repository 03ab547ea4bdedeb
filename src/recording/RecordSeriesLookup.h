#pragma once

#include "sdk/packageInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Something a reader of a recording must be told: a file that ends inside a
// record, or where and why the files of a recording stop being followed.
struct RecordSeriesNote {
    enum Kind {
        // `path` ends in `bytes` bytes of a record that was never finished.
        CutRecord,
        // `path` (a continuation) is missing, yet the later `other` exists.
        MissingContinuation,
        // `path` does not continue `other`, the file read before it; `detail` says why.
        NotContinued,
    };
    Kind kind = CutRecord;
    QString path;
    QString other;
    qint64 bytes = 0;
    QString detail;
};

// Which files make up a recording: the first file and then each continuation
// ("run_1.DB", "run_2.DB", ...) for as long as it exists and continues the
// file before it. A continuation continues when the first packet it holds
// follows the last packet of the file before within a small margin: frame
// numbers differ by at most kMaxFrameStep (either way: a late packet may open
// the next file), and, where both packets carry a time, the times by at most
// kMaxTimeStepMs (100 frames and 10 s: a link that drops out for longer at
// the moment of a roll-over is as rare as a leftover file that fits).
// Zero-filled records are passed over to find these packets. Playback, the
// inspector and the converter all read recordings through this.
class RecordSeriesLookup {
public:
    static constexpr int64_t kMaxFrameStep = 100;
    static constexpr int64_t kMaxTimeStepMs = 10000;

    struct Result {
        QStringList paths;
        std::vector<RecordSeriesNote> notes;
    };

    static Result follow(const QString &firstPath);

    // Whether a file whose first packet is `first` continues one whose last
    // packet is `last`; when not, `why` (if given) says what differs.
    static bool continues(const KtForwardSDK::packageInfo &last,
        const KtForwardSDK::packageInfo &first, QString *why = nullptr);

    // The note as one English line, for the command-line tools.
    static QString text(const RecordSeriesNote &note);
};
