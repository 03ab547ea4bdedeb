// vantorviewer-convert: converts recordings into EVD files, MP4 videos, frame
// images or the track of the sonar's positions (GPX, KML, CSV) without a
// display, through the exporters the viewer uses. Each FILE is converted
// with its continuation files (FILE_1.DB, FILE_2.DB, ...) into one output beside it or in --out,
// written under a temporary name and given its name only when complete; a name that is taken
// then gets " (1)", " (2)", ... before its extension. SIGINT and SIGTERM stop the conversion,
// which removes what it started, and exit with 130 and 143.

#include "Version.h"
#include "core/PrintableText.h"
#include "export/TrackExport.h"
#include "recording/ClipSource.h"
#include "recording/ClipWriter.h"
#include "recording/EvdConversion.h"
#include "recording/ExportFile.h"
#include "recording/ExportLeftovers.h"
#include "recording/FrameImageExport.h"
#include "recording/RecordExport.h"
#include "recording/RecordFileCheck.h"
#include "recording/RecordSeriesLookup.h"
#include "recording/VideoConversion.h"

#include <opencv2/core/utils/logger.hpp>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// kFailed is remembered while the remaining files are still converted, and kUsage is returned only
// before the first conversion starts. A run ended by a signal uses neither: main then returns 128
// plus the signal's number.
enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2 };

// Set in main before the message handler is installed and not changed afterwards, so
// messageHandler and cleanLeftovers can read it without a lock.
bool g_verbose = false;

// Cleared by SIGINT or SIGTERM; the exporters read it between frames and
// stop, removing their temporary files. A second signal ends the process.
std::atomic_bool g_running { true };
// The signal that asked for the stop, or 0 for none, as no signal has that number. main turns it
// into the exit status after the loop over the files.
volatile std::sig_atomic_t g_signal = 0;
// An atomic that used a lock inside could deadlock here: the signal may interrupt the very code
// that holds the lock, which then can't go on to release it.
static_assert(std::atomic_bool::is_always_lock_free, "stored from a signal handler");

// Does nothing but store two values, because a handler may interrupt an allocation or a printf
// halfway. Printing and cleaning up are left to the code that sees g_running turn false.
void onStopSignal(int signal)
{
    // Stored before g_running is cleared, so that code which finds g_running false also finds the
    // signal that caused it.
    g_signal = signal;
    g_running.store(false);
}

void installStopHandlers()
{
    // The keyword struct is needed: sigaction is also the name of the function called below, which
    // would otherwise hide the type.
    struct sigaction action { };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts the default action back once the handler has been entered, so a conversion
    // that is slow to stop can still be killed with a second Ctrl+C. The reset is per signal:
    // after a SIGINT, a first SIGTERM still comes to onStopSignal and replaces the number in
    // g_signal.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The encoder library reports through OpenCV's log and its own; both stay
// quiet unless --verbose asks for them (a refused rate is reported by us).
void quietVideoLibraries()
{
    // A level the user has put in the environment wins. The variable has to be in place before
    // OpenCV first opens its FFmpeg backend, which is why main calls this ahead of any conversion.
    if (qEnvironmentVariableIsEmpty("OPENCV_FFMPEG_LOGLEVEL"))
        qputenv("OPENCV_FFMPEG_LOGLEVEL", "-8");
    cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT);
}

// The exporters log every skipped frame; a batch run shows them only when asked.
void messageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A fatal message is printed even in a quiet run, since Qt aborts the process after the
    // handler returns and nothing else would tell why. Output goes to stderr, which keeps stdout
    // for progress and summaries.
    if (g_verbose || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// One line per file: redrawn in place on a terminal, else a line at every tenth.
class ProgressLine {
public:
    // `total` is the number of bytes expected in all, on the same scale as the bytes later given
    // to update(). The owner must call end() before printing anything else, as there is no
    // destructor that finishes the line.
    ProgressLine(const QString &name, qint64 total)
        : m_name(name)
        , m_total(total)
    {
        // Only stdout counts, because the bar is written there: with stdout sent to a file or a
        // pipe, the log gets whole lines instead of carriage returns.
        m_terminal = isatty(fileno(stdout)) != 0;
    }

    // Takes running totals, not increments. Calls may come as often as once a frame, as most of
    // them return without printing.
    void update(qint64 bytes, qint64 frames)
    {
        // An empty input counts as done, which also avoids dividing by zero. The product is formed
        // before the division to keep the fraction: 45 of 60 bytes gives 4500 / 60 = 75.
        const int percent = m_total > 0 ? int(bytes * 100 / m_total) : 100;
        if (m_terminal) {
            // Redraws when the percentage moves or 50 frames have gone by since the last drawing,
            // so the frame count keeps moving in a long recording. Drawn at frame 100 and still at
            // the same percentage, the line is next drawn at frame 150.
            if (percent == m_lastPercent && frames - m_lastFrames < 50)
                return;
            constexpr int kWidth = 30;
            // At 75 percent, 75 * 30 / 100 gives 22 marks and leaves 8 blanks. The two parts add
            // up to kWidth, so the closing bracket stays in place.
            const int filled = percent * kWidth / 100;
            std::printf("\r%s [%s%s] %3d%% %lld frames", qPrintable(m_name),
                QByteArray(filled, '#').constData(), QByteArray(kWidth - filled, ' ').constData(),
                percent, (long long)frames);
            // The line has no newline, so a terminal's line buffering would hold it back without
            // the flush.
            std::fflush(stdout);
        } else {
            // Compares tens: after a line at 12% the next comes at 20% or later. The test for a
            // negative m_lastPercent lets the first line out, because -1 / 10 is 0 in C++ and a
            // start at 0% would look like a repeat.
            if (percent / 10 == m_lastPercent / 10 && m_lastPercent >= 0)
                return;
            std::printf("%s: %d%% %lld frames\n", qPrintable(m_name), percent, (long long)frames);
        }
        // Reached only when something was printed, so both values describe the last output and not
        // the last call.
        m_lastPercent = percent;
        m_lastFrames = frames;
    }

    void end()
    {
        // Leaves the redrawn line so that the next message starts on a line of its own. If
        // update() never drew anything there is no line to leave, and no blank one is printed.
        if (m_terminal && m_lastPercent >= 0)
            std::printf("\n");
        // Sends out buffered progress before the caller writes to stderr, so the two keep their
        // order when they share a log.
        std::fflush(stdout);
    }

private:
    QString m_name;
    qint64 m_total;
    bool m_terminal = false;
    // -1 means nothing has been printed yet; update() and end() both test for it.
    int m_lastPercent = -1;
    qint64 m_lastFrames = 0;
};

// What one conversion hands back to main. With ok set, text is a complete line for stdout.
// Otherwise main puts the file name and "failed:" before it on stderr, or drops it when a signal
// had stopped the run.
struct Outcome {
    bool ok = false;
    QString text; // the summary, or what failed
};

// Records of a broken or lying packet header, which the frame assembler
// refuses; nothing when there were none.
QString refusedText(qint64 packetsRefused)
{
    // The result starts with its own comma, so callers append it as it is, and an empty string
    // leaves no trace in the summary.
    if (packetsRefused == 0)
        return QString();
    return QStringLiteral(", %1 packets refused (a header the frame assembler cannot use)")
        .arg(packetsRefused);
}

// Gives the total and then the count for each reason. Five frames skipped, three for reason A and
// two for reason B, read "5 frames skipped (3 A, 2 B)".
QString skippedText(const EvdConversion::Result &r)
{
    // Returns early so that a recording without skips doesn't end in an empty pair of brackets.
    if (r.framesSkipped == 0)
        return QStringLiteral("0 frames skipped");
    QStringList reasons;
    for (const auto &[reason, n] : r.skipped)
        reasons << QString::number(n) + QLatin1Char(' ')
                + QLatin1String(EvdPingWriter::reasonText(reason));
    return QStringLiteral("%1 frames skipped (%2)")
        .arg(r.framesSkipped)
        .arg(reasons.join(QStringLiteral(", ")));
}

// Why `path` cannot take outputs, in the system's words; empty when it is a folder.
QString folderProblem(const QString &path)
{
    // stat() is used because it leaves the cause in errno. It follows links, so a link to a folder
    // is accepted. Only existence and kind are tested here, not permission to write.
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return ExportFile::reasonText(errno);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a folder");
    return QString();
}

// Removes what exports killed before they could clean up left in `folder`
// (see ExportLeftovers); each removal on a line when `report` is set (or --verbose).
bool cleanLeftovers(const QString &folder, bool report)
{
    // Failed removals are warned about in every case, since the leftovers still take up space. An
    // error about the folder as a whole is shown only when the user asked for the cleaning, and
    // then with the option's name.
    const ExportLeftovers::Result r = ExportLeftovers::clean(folder);
    for (const QString &path : r.removed)
        if (report || g_verbose)
            std::printf("removed %s\n", qPrintable(path));
    for (const QString &failed : r.failed)
        std::fprintf(stderr, "warning: cannot remove the leftover %s\n", qPrintable(failed));
    if (!r.error.isEmpty() && report)
        std::fprintf(stderr, "--clean: %s: %s\n", qPrintable(folder), qPrintable(r.error));
    return r.ok();
}

// Where an output named `name` goes: --out, else beside the record file.
QString outputIn(const QString &outDir, const QString &file, const QString &name)
{
    // An empty outDir means --out was not given. For a bare file name path() is ".", so the output
    // lands in the current folder.
    return QDir(outDir.isEmpty() ? QFileInfo(file).path() : outDir).filePath(name);
}

// `file` provides the output's name and the text of the summary, while `series` lists the files
// that are read. toClip depends on the two being separate: it passes a temporary copy as the
// series and the final clip name as the file.
Outcome toEvd(const QStringList &series, const QString &outDir, const QString &file,
    const RecordFrameReader::Progress &progress)
{
    RecordExport::Options options;
    options.outDir = outDir;
    // convert() serves several formats and has a result member for each, so the member read here
    // must belong to the Format passed in. g_running goes along so that a signal can stop the work
    // between frames.
    const auto r = RecordExport::convert(
        RecordExport::Format::Evd, file, series, options, progress, &g_running)
                       .evd;
    if (!r.ok())
        return { false, EvdConversion::failureText(r) };
    return { true,
        QStringLiteral("%1 -> %2: %3 pings written, %4%5")
            .arg(file, r.output)
            .arg(r.pingsWritten)
            .arg(skippedText(r), refusedText(r.packetsRefused)) };
}

// `codec` is what was asked for and r.codec what the video was really written with. When they
// differ through a fallback the outcome is still ok, so the exit status stays 0 and only the
// warning on stderr tells.
Outcome toMp4(const QStringList &series, const QString &outDir, const QString &file,
    VideoCodec codec, const RecordFrameReader::Progress &progress)
{
    RecordExport::Options options;
    options.outDir = outDir;
    options.codec = codec;
    const auto r = RecordExport::convert(
        RecordExport::Format::Mp4, file, series, options, progress, &g_running)
                       .video;
    if (!r.ok())
        return { false, VideoConversion::failureText(r) };
    // The video is there, but not what was asked for: say why and what mends it.
    if (r.fellBack)
        std::fprintf(stderr,
            "%s: warning: the %s encoder could not be opened, so %s was written as %s "
            "(MPEG-4 Part 2), which web browsers do not play; install libavcodec's H.264 "
            "encoder (libx264), or choose --codec %s\n",
            qPrintable(file), qPrintable(codec.label()), qPrintable(r.output),
            qPrintable(r.codec.label()), qPrintable(r.codec.label()));
    // The rate is shown with up to six significant digits and no trailing zeros: 15 prints as "15"
    // and 29.97003 as "29.97".
    return { true,
        QStringLiteral("%1 -> %2: %3 frames written (%4) at %5 frames/s, %6 frames skipped "
                       "(no picture of their own)%7")
            .arg(file, r.output)
            .arg(r.framesWritten)
            .arg(r.codec.label())
            .arg(r.framesPerSecond, 0, 'g', 6)
            .arg(r.framesSkipped)
            .arg(refusedText(r.packetsRefused)) };
}

Outcome toImages(const QStringList &series, const QString &outDir, const QString &file,
    const QString &suffix, const RecordFrameReader::Progress &progress)
{
    // Used only for the summary. It has to name the same folder as the one main adds to its list
    // of output folders for images.
    const QString directory = outputIn(outDir, file, QStringLiteral("outImage"));
    RecordExport::Options options;
    options.outDir = outDir;
    // The parsed format is dereferenced without a test, so `suffix` must be one that parseFormat
    // knows. main and toClip come here with png or jpg only, having sorted out every other
    // accepted format before.
    const auto r = RecordExport::convert(
        *RecordExport::parseFormat(suffix), file, series, options, progress, &g_running)
                       .images;
    if (!r.ok())
        return { false, FrameImageExport::failureText(r) };
    const QString summary = QStringLiteral("%1 -> %2/: %3 frames written, %4 frames skipped "
                                           "(no picture of their own)%5")
                                .arg(file, directory)
                                .arg(r.written.size())
                                .arg(r.framesSkipped)
                                .arg(refusedText(r.packetsRefused));
    // The images saved are kept, but an incomplete export is not a success.
    if (!r.complete())
        return { false,
            summary
                + QStringLiteral("; %1 frames could not be saved (the first as %2)")
                      .arg(r.framesNotSaved)
                      .arg(r.firstNotSaved) };
    return { true, summary };
}

// The ends as typed, not yet tied to a recording; an unset one means its option was not given. The
// same pair is applied to each file in turn, so a time or a bookmark may select different frames
// in each.
struct ClipEnds {
    std::optional<ClipRange::End> from;
    std::optional<ClipRange::End> until;
};

// Writes frames first..last of the recording `source` (opened from `file`)
// as a record file at `wanted`; progress on a line of its own.
ClipWriter::Result writeClip(
    ClipSource &source, const QString &file, int64_t first, int64_t last, const QString &wanted)
{
    // The size of the clip rather than of the recording, so the bar reaches 100% at the clip's
    // last frame. Both ends are included: first and last equal means one frame.
    const qint64 bytes = [&] {
        qint64 n = 0;
        for (int64_t k = first; k <= last; ++k)
            n += source.frames()[std::size_t(k)].records * RecordSeries::kRecordSize;
        return n;
    }();
    ProgressLine line(QFileInfo(file).fileName() + QStringLiteral(" (clip)"), bytes);
    ClipWriter writer;
    // The progress callback ignores its second argument and counts frames itself, one for each
    // call. The counter lives in the lambda, which is why the lambda is mutable.
    const auto r = writer.write(
        source.series(), source.frames(), first, last, wanted,
        [&line, frames = qint64(0)](qint64 done, qint64) mutable { line.update(done, ++frames); },
        &g_running);
    // Ended here, before the caller starts a line for the conversion; two open lines would
    // overwrite each other on a terminal.
    line.end();
    return r;
}

// A clip of `file`: chosen, written as a record file and, unless that is
// the format asked for, converted like a whole recording from a temporary
// copy in the output folder (removed afterwards).
Outcome toClip(const QString &file, const ClipEnds &ends, const QString &format,
    const QString &outDir, VideoCodec codec)
{
    ClipSource source;
    if (!source.open(file))
        return { false, source.error() };
    // What is odd about the series is reported but doesn't stop the clip. main prints the same
    // kind of notes for whole recordings, and doesn't look up the series when it calls toClip.
    for (const RecordSeriesNote &note : source.notes())
        std::fprintf(stderr, "%s: warning: %s\n", qPrintable(file),
            qPrintable(RecordSeriesLookup::text(note)));
    // A damaged bookmark file costs the bookmarks, not the run. The parser's message may quote
    // bytes from the file, so it is escaped before it reaches the terminal.
    if (!source.marksError().isEmpty())
        std::fprintf(stderr,
            "%s: warning: the bookmark file %s is damaged (%s): its bookmarks are not used; "
            "mend or remove it to use them\n",
            qPrintable(file), qPrintable(source.marksPath()),
            qPrintable(PrintableText::escaped(source.marksError())));
    for (const Bookmark &mark : source.unplacedMarks())
        std::fprintf(stderr, "%s: warning: no frame has number %u and time %llu of a bookmark\n",
            qPrintable(file), mark.frameNumber, (unsigned long long)mark.timeMs);
    // Done after the warnings above, so that someone whose mark:N is refused has already read what
    // happened to the bookmarks.
    const ClipRange::Selection selection = source.select(ends.from, ends.until);
    if (!selection.ok())
        return { false, selection.error };
    // Only the file name is taken from outputPathFor; the folder comes from outputIn, so --out
    // applies to clips too. Frames 120 to 240 of run.DB give a name starting with
    // run-clip-120-240.
    const QString clipPath = outputIn(outDir, file,
        QFileInfo(ClipWriter::outputPathFor(file, selection.first, selection.last)).fileName());
    const QString range = QStringLiteral("frames #%1 to #%2 (%3 frames)")
                              .arg(selection.first)
                              .arg(selection.last)
                              .arg(selection.frames());
    if (format == QLatin1String("db")) {
        const auto r = writeClip(source, file, selection.first, selection.last, clipPath);
        if (!r.ok())
            return { false, ClipWriter::failureText(r) };
        QString why;
        // The bookmarks are written for r.output and not for clipPath, because the clip may have
        // received a numbered name if clipPath was taken. Failing to write them is a warning only:
        // the record file itself is complete.
        if (!source.writeClipMarks(selection.first, selection.last, r.output, &why))
            std::fprintf(stderr, "%s: warning: %s\n", qPrintable(file), qPrintable(why));
        return { true,
            QStringLiteral("%1 -> %2: %3, %4 records").arg(file, r.output, range).arg(r.records) };
    }
    // Lives until the function returns, so the copy outlasts the conversion that reads it and is
    // removed on every return path. A killed process leaves it behind under the name pattern that
    // the cleaning of leftovers looks for.
    QTemporaryDir staging(QFileInfo(clipPath).path() + QStringLiteral("/.clip-XXXXXX"));
    if (!staging.isValid())
        return { false,
            QStringLiteral("cannot create a folder in %1").arg(QFileInfo(clipPath).path()) };
    const auto r = writeClip(source, file, selection.first, selection.last,
        staging.filePath(QFileInfo(clipPath).fileName()));
    if (!r.ok())
        return { false, ClipWriter::failureText(r) };
    // The exporters read the temporary copy but are given clipPath as the file, a name that need
    // not exist. That puts the result beside the other outputs under the clip's name, not inside
    // the staging folder.
    const QStringList series { r.output };
    ProgressLine line(QFileInfo(clipPath).fileName(), RecordFrameReader::totalBytes(series));
    const auto progress = [&line](qint64 bytes, qint64 frames) { line.update(bytes, frames); };
    Outcome outcome;
    if (format == QLatin1String("evd"))
        outcome = toEvd(series, outDir, clipPath, progress);
    else if (format == QLatin1String("mp4"))
        outcome = toMp4(series, outDir, clipPath, codec, progress);
    else
        outcome = toImages(series, outDir, clipPath, format, progress);
    line.end();
    // The summary so far speaks of the clip's name only, so the recording and the range are put in
    // front: "run.DB, frames #120 to #240 (121 frames): ...". A failure is left alone, as main
    // puts the file name before it.
    if (outcome.ok)
        outcome.text = QStringLiteral("%1, %2: %3").arg(file, range, outcome.text);
    return outcome;
}

// The longest mounting offset taken, in metres: beyond any vessel.
constexpr double kMaxMountMetres = 1000;

// "FORWARD,STARBOARD,DOWN" in metres, plain decimals; nothing (and `problem`
// says why) for anything else.
std::optional<NavGeodesy::Mounting> parseMount(const QString &text, QString *problem)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QStringList parts = text.split(QLatin1Char(','));
    double values[3] = {};
    bool ok = parts.size() == 3;
    // Stops at the first bad part, and isn't entered at all unless there are exactly three. Blanks
    // around a number are allowed. A value of 1000 passes and 1000.5 doesn't; the sign is free, so
    // -0.2 in second place means 0.2 m to port.
    for (int i = 0; ok && i < 3; ++i) {
        const QString part = parts[i].trimmed();
        ok = number.match(part).hasMatch();
        values[i] = part.toDouble();
        ok = ok && std::isfinite(values[i]) && std::abs(values[i]) <= kMaxMountMetres;
    }
    if (!ok) {
        *problem = QStringLiteral("%1: expected FORWARD,STARBOARD,DOWN, three plain decimal "
                                  "numbers of metres (at most %2 each), e.g. 1.5,-0.2,0.8")
                       .arg(text)
                       .arg(kMaxMountMetres);
        return std::nullopt;
    }
    return NavGeodesy::Mounting { values[0], values[1], values[2] };
}

// The track of `file` (or of the clip `options` name) as GPX, KML or CSV.
Outcome toTrack(const QStringList &series, const QString &outDir, const QString &file,
    TrackExport::Format format, const RecordTrack::Options &options,
    const RecordTrack::Progress &progress)
{
    // The clip's ends travel inside `options`, so no temporary record file is made for a track.
    const TrackExport::Result r
        = TrackExport::convert(format, file, series, options, outDir, progress, &g_running);
    // Printed before the result is tested, because the warnings may be what explains a track that
    // failed.
    for (const QString &warning : r.track.warnings)
        std::fprintf(stderr, "%s: warning: %s\n", qPrintable(file),
            qPrintable(PrintableText::escaped(warning)));
    if (!r.ok())
        return { false, r.error };
    // Counts the points by origin, using the enumerator as the index. Every Origin a point can
    // carry must therefore stay below 4; a larger one needs a longer array.
    qint64 from[4] = {};
    for (const TrackPoint &p : r.track.points)
        ++from[std::size_t(p.origin)];
    QStringList sources;
    using Origin = NavSourceChoice::Origin;
    // Sources that placed nothing are left out: 120 points from the head and 30 from NMEA read
    // "120 from the head, 30 from NMEA". An origin without a label here would still be in the
    // total but not in this list.
    for (const auto &[origin, label] : { std::pair { Origin::Head, "from the head" },
             { Origin::Nmea, "from NMEA" }, { Origin::Mavlink, "from MAVLink" } })
        if (from[std::size_t(origin)] > 0)
            sources
                << QStringLiteral("%1 %2").arg(from[std::size_t(origin)]).arg(QLatin1String(label));
    QString text = QStringLiteral("%1 -> %2: ").arg(file, r.output);
    if (r.clip)
        text += QStringLiteral("frames #%1 to #%2, ").arg(r.track.first).arg(r.track.last);
    text += QStringLiteral("%1 track points (%2), %3 bookmarks, %4 frames without a position "
                           "(skipped)")
                .arg(r.track.points.size())
                .arg(sources.join(QStringLiteral(", ")))
                .arg(r.track.marks.size())
                .arg(r.track.framesWithoutPosition);
    // Pins and missed offsets are mentioned only when there are some, unlike the bookmarks, whose
    // count is printed even when it is 0.
    if (!r.track.pins.empty())
        text += QStringLiteral(", %1 pins").arg(r.track.pins.size());
    if (r.track.framesOffsetsMissed > 0)
        text += QStringLiteral(", %1 frames placed at the navigation source itself (no heading "
                               "or course to turn the mounting offsets by)")
                    .arg(r.track.framesOffsetsMissed);
    return { true, text };
}

} // namespace

// Settles the environment and signals first, then checks the whole command line, then cleans the
// output folders, and only then converts file by file. A bad option thus ends the run before any
// recording is opened. An explicit --clean is the exception: it is carried out before the
// remaining options are checked.
int main(int argc, char *argv[])
{
    // No display is needed or wanted: the exporters draw off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Searched for by hand because the answer is needed before the parser can run: the message
    // handler and the library settings must be in place when QGuiApplication is constructed.
    for (int i = 1; i < argc; ++i)
        g_verbose = g_verbose || std::strcmp(argv[i], "--verbose") == 0;
    qInstallMessageHandler(messageHandler);
    if (!g_verbose)
        quietVideoLibraries();
    installStopHandlers();
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorviewer-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VV_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converts record files (.DB) with their continuation files (FILE_1.DB, FILE_2.DB, ...)\n"
        "into one output each: FILE.evd, FILE.mp4, outImage/<frame>.png|jpg, or the track\n"
        "of the sonar's positions FILE.gpx, FILE.kml or FILE.csv. The output goes\n"
        "beside the record file, or into --out;\n"
        "each output is written under a hidden temporary name and takes its name only when\n"
        "complete; a name that is taken then gets \" (1)\", \" (2)\", ... before its extension,\n"
        "and no file is overwritten. A directory or other non-regular FILE is refused.\n"
        "Exit status: 0 every file converted; 1 a file failed; 2 bad usage;\n"
        "130 or 143 stopped by SIGINT or SIGTERM (nothing of the unfinished output is left).\n"
        "With --from or --until, or --to db, only a clip is converted: the frames between\n"
        "the two ends, both included, named FILE-clip-FIRST-LAST.<ext>. An end is a frame\n"
        "index counted from 0 over the whole recording (#120), a time from the first frame\n"
        "(65.5, 1:05.5 or 1:01:05.5) or a bookmark counted from 1 (mark:2). --to db writes the\n"
        "clip as a record file of whole records, with the bookmarks that fall in it.\n"
        "Before converting, the temporary outputs (.NAME.partial-XXXXXXXX.EXT) and clip\n"
        "folders (.clip-XXXXXX) that a killed conversion or viewer left in the output\n"
        "folders are removed once nothing has changed in them for an hour; --clean DIR\n"
        "does the same on request (links, other names and other users' files stay).\n"
        "A track (--to gpx, kml, csv) has one point per frame, at the frame's time (UTC),\n"
        "placed by the first of: the frame header's own fix; the NMEA inputs, then the\n"
        "MAVLink inputs recorded beside the record files (FILE.DB.nav, FILE_1.DB.nav, ...),\n"
        "interpolated between the fixes around the frame's time and moved to the head\n"
        "by the --mount offsets; an input further than 3 s away places nothing. Frames\n"
        "nothing places are skipped and counted; when no frame has a position nothing\n"
        "is written (exit 1).\n"
        "GPX and KML hold the bookmarks that fall on placed frames and the pins kept\n"
        "beside the bookmarks as waypoints. CSV has the columns\n"
        "frame,number,utc,latitude,longitude,altitude,heading,source,kind,text (frame\n"
        "counted from 0 over the whole recording, also in a clip; source\n"
        "head|nmea|mavlink; kind frame, or pin for a pin: its number, the UTC time it\n"
        "was dropped, its place and its text)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption to(QStringLiteral("to"),
        QStringLiteral("Output format: evd, mp4 (1024x768 pictures as the viewer\n"
                       "draws them), png or jpg (one image per frame into\n"
                       "outImage/, named after the frame number), db (a clip\n"
                       "as a record file), or gpx, kml or csv (the track)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption codecOption(QStringLiteral("codec"),
        QStringLiteral("Video codec of --to mp4: h264 (the default; plays in web\n"
                       "browsers) or mp4v (MPEG-4 Part 2). Without an H.264\n"
                       "encoder the video is written as mp4v, with a warning."),
        QStringLiteral("CODEC"), QStringLiteral("h264"));
    const QCommandLineOption out(QStringLiteral("out"),
        QStringLiteral("Directory for the outputs (it must exist)."), QStringLiteral("DIR"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
        QStringLiteral("Also print the exporter's log (skipped frames) and the\n"
                       "video encoder library's own messages."));
    const QCommandLineOption from(QStringLiteral("from"),
        QStringLiteral("First frame of a clip: #INDEX, a time (1:05.5) or mark:N."),
        QStringLiteral("T"));
    const QCommandLineOption until(QStringLiteral("until"),
        QStringLiteral("Last frame of a clip (included): #INDEX, a time or mark:N."),
        QStringLiteral("T"));
    parser.addOption(to);
    parser.addOption(from);
    parser.addOption(until);
    parser.addOption(codecOption);
    const QCommandLineOption mount(QStringLiteral("mount"),
        QStringLiteral("Where the head sits from the navigation antenna, in metres\n"
                       "(forward, to starboard, down; default 0,0,0), for a track\n"
                       "placed by NMEA or MAVLink inputs."),
        QStringLiteral("F,S,D"));
    parser.addOption(mount);
    parser.addOption(out);
    const QCommandLineOption clean(QStringLiteral("clean"),
        QStringLiteral("Remove the leftovers of killed exports from DIR (an hour\n"
                       "untouched) and print each one removed; may stand alone."),
        QStringLiteral("DIR"));
    parser.addOption(verbose);
    parser.addOption(clean);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Record files to convert."),
        QStringLiteral("FILE..."));
    // parse() is used instead of process(), which would end the program itself with status 1 on a
    // bad option; usage errors have to give 2 here. For the same reason --help and --version,
    // which parse() doesn't act on, are handled below.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return kOk;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), VV_VERSION);
        return kOk;
    }
    const QStringList files = parser.positionalArguments();
    // Lowered once here, so "MP4" works and the later comparisons can be exact.
    const QString format = parser.value(to).toLower();
    int cleanStatus = kOk;
    // Every --clean folder is checked before the first is touched, so a mistyped second folder
    // doesn't leave the first one already cleaned.
    for (const QString &folder : parser.values(clean)) {
        if (const QString problem = folderProblem(folder); !problem.isEmpty()) {
            std::fprintf(stderr, "--clean: %s: %s\n", qPrintable(folder), qPrintable(problem));
            return kUsage;
        }
    }
    for (const QString &folder : parser.values(clean))
        if (!cleanLeftovers(folder, true))
            cleanStatus = kFailed;
    // --clean alone is a complete command. Once --to or a file is given, the conversion has to be
    // complete as well, or the usage text follows.
    if (parser.isSet(clean) && files.isEmpty() && !parser.isSet(to))
        return cleanStatus;
    if (files.isEmpty() || !parser.isSet(to)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return kUsage;
    }
    // The branches in main and in toClip rely on this list: whatever they don't name falls through
    // to toImages. A new format needs its own branch in both places, not just an entry here.
    const QStringList formats { QStringLiteral("evd"), QStringLiteral("mp4"), QStringLiteral("png"),
        QStringLiteral("jpg"), QStringLiteral("db"), QStringLiteral("gpx"), QStringLiteral("kml"),
        QStringLiteral("csv") };
    if (!formats.contains(format)) {
        std::fprintf(stderr,
            "unknown output format '%s' (known: evd, mp4, png, jpg, db, gpx, kml, csv)\n",
            qPrintable(format));
        return kUsage;
    }
    // Empty for formats that aren't tracks, which the code below uses as its test for "not a
    // track".
    const std::optional<TrackExport::Format> trackFormat = TrackExport::parseFormat(format);
    RecordTrack::Options trackOptions;
    if (parser.isSet(mount)) {
        if (!trackFormat) {
            std::fprintf(stderr, "--mount applies to --to gpx, kml and csv only\n");
            return kUsage;
        }
        QString problem;
        const auto mounting = parseMount(parser.value(mount), &problem);
        if (!mounting) {
            std::fprintf(stderr, "--mount: %s\n", qPrintable(problem));
            return kUsage;
        }
        trackOptions.mounting = *mounting;
    }
    ClipEnds ends;
    // Pairs each option with the place its value goes to, so both ends share one parser and one
    // error text. Only the form of an end is checked here; it is matched to frames later, for each
    // recording.
    for (const auto &[option, end] : { std::pair { &from, &ends.from }, { &until, &ends.until } }) {
        if (!parser.isSet(*option))
            continue;
        QString problem;
        *end = ClipRange::parse(parser.value(*option), &problem);
        if (!*end) {
            std::fprintf(stderr, "--%s: %s\n", qPrintable(option->names().constFirst()),
                qPrintable(problem));
            return kUsage;
        }
    }
    // A track takes its clip's frames itself; the other formats convert a clip file.
    const bool clip = !trackFormat && (ends.from || ends.until || format == QLatin1String("db"));
    // Set for any format, but only toTrack reads them.
    trackOptions.from = ends.from;
    trackOptions.until = ends.until;
    // The option defaults to h264, so there is a value to parse even when --codec was not given.
    // The check below uses isSet for that reason: the default must not be refused for formats
    // other than mp4.
    const std::optional<VideoCodec> codec = VideoCodec::parse(parser.value(codecOption));
    if (!codec) {
        std::fprintf(stderr, "unknown video codec '%s' (known: %s)\n",
            qPrintable(parser.value(codecOption)),
            qPrintable(VideoCodec::labels().join(QStringLiteral(", "))));
        return kUsage;
    }
    if (parser.isSet(codecOption) && format != QLatin1String("mp4")) {
        std::fprintf(stderr, "--codec applies to --to mp4 only\n");
        return kUsage;
    }
    // Stays empty without --out, which the functions above take as "beside the record file". An
    // explicitly empty --out can't be confused with that, because folderProblem refuses it.
    QString outDir;
    if (parser.isSet(out)) {
        outDir = parser.value(out);
        if (const QString problem = folderProblem(outDir); !problem.isEmpty()) {
            std::fprintf(stderr, "--out: %s: %s\n", qPrintable(outDir), qPrintable(problem));
            return kUsage;
        }
    }

    // The leftovers of earlier killed runs in the folders this run writes to
    // (images have their own folder; clips are staged beside the output).
    const bool images = format == QLatin1String("png") || format == QLatin1String("jpg");
    // Each folder is cleaned once, however many files share it. Paths are tidied first, so
    // "rec/../a" and "a" compare equal; links are not resolved.
    QStringList outputFolders;
    for (const QString &file : files) {
        const QString folder = QDir::cleanPath(outDir.isEmpty() ? QFileInfo(file).path() : outDir);
        for (const QString &f : images
                ? QStringList { folder, folder + QStringLiteral("/outImage") }
                : QStringList { folder }) {
            if (!outputFolders.contains(f)) {
                outputFolders << f;
                // outImage may not exist before the first image export, so missing folders are
                // passed over. The result of this cleaning is ignored: a leftover that can't be
                // removed is warned about but doesn't change the exit status.
                if (QFileInfo(f).isDir())
                    cleanLeftovers(f, false);
            }
        }
    }

    // Starts from the result of --clean, so a failed cleaning gives exit status 1 even if every
    // file converts.
    int status = cleanStatus;
    for (const QString &file : files) {
        // Catches a stop that came between two files or during a clip, whose branch below goes
        // straight on to the next round.
        if (!g_running.load())
            break;
        if (const QString problem = RecordFileCheck::problem(file); !problem.isEmpty()) {
            std::fprintf(stderr, "%s: cannot convert: %s\n", qPrintable(file), qPrintable(problem));
            if (QFileInfo(file).isDir())
                std::fprintf(stderr, "  name the record files in it, e.g. %s/*.DB\n",
                    qPrintable(QDir::cleanPath(file)));
            // One unusable file doesn't end the batch: the rest are still converted and the status
            // tells of the failure.
            status = kFailed;
            continue;
        }
        if (clip) {
            const Outcome outcome = toClip(file, ends, format, outDir, *codec);
            if (outcome.ok) {
                std::printf("%s\n", qPrintable(outcome.text));
            } else if (g_running.load()) {
                // A failure after the stop signal is the stop itself, so it is neither reported as
                // a failure nor counted; the end of main accounts for it.
                std::fprintf(
                    stderr, "%s: failed: %s\n", qPrintable(file), qPrintable(outcome.text));
                status = kFailed;
            }
            std::fflush(stdout);
            continue;
        }
        const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(file);
        for (const RecordSeriesNote &note : lookup.notes)
            std::fprintf(stderr, "%s: warning: %s\n", qPrintable(file),
                qPrintable(RecordSeriesLookup::text(note)));
        const QStringList &series = lookup.paths;
        // The total covers the record file and its continuations, so the percentage runs once over
        // the whole series. The lambda below refers to this object, so it must not be kept beyond
        // this round of the loop.
        ProgressLine line(QFileInfo(file).fileName(), RecordFrameReader::totalBytes(series));
        const auto progress = [&line](qint64 bytes, qint64 frames) { line.update(bytes, frames); };
        Outcome outcome;
        if (trackFormat)
            outcome = toTrack(series, outDir, file, *trackFormat, trackOptions, progress);
        else if (format == QLatin1String("evd"))
            outcome = toEvd(series, outDir, file, progress);
        else if (format == QLatin1String("mp4"))
            outcome = toMp4(series, outDir, file, *codec, progress);
        else
            outcome = toImages(series, outDir, file, format, progress);
        // Must come before the outcome is printed, or the message would be appended to the
        // progress bar.
        line.end();
        // A conversion that finished before the signal reached it stands and is
        // reported; one that stopped has removed its output and says so below.
        if (outcome.ok) {
            std::printf("%s\n", qPrintable(outcome.text));
        } else if (g_running.load()) {
            std::fprintf(stderr, "%s: failed: %s\n", qPrintable(file), qPrintable(outcome.text));
            status = kFailed;
        }
        std::fflush(stdout);
        if (!g_running.load())
            break;
    }
    // Takes precedence over status, so a stopped run reports the signal even when an earlier file
    // had failed. It uses the shell's convention: SIGINT is 2 and gives 130, SIGTERM is 15 and
    // gives 143.
    if (g_signal != 0) {
        std::fprintf(stderr, "stopped by %s: the unfinished output was removed\n",
            g_signal == SIGINT ? "SIGINT" : "SIGTERM");
        return 128 + g_signal;
    }
    return status;
}
