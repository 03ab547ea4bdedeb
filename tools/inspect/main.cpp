// vantorviewer-inspect: what record files hold and what was lost on the way.
// Reads each file with its continuation files through the viewer's own
// record reader and prints, per file and in total, the frames, their kinds
// and sizes, the time they span and the packets, frame numbers and time
// missing between them.

#include "Version.h"
#include "core/PrintableText.h"
#include "core/TimeFormat.h"
#include "nav/NavSidecarWriter.h"
#include "recording/BookmarkFile.h"
#include "recording/BookmarkPlacement.h"
#include "recording/ClipRange.h"
#include "recording/RecordFileCheck.h"
#include "recording/RecordIndex.h"
#include "recording/RecordNavSummary.h"
#include "recording/RecordSeries.h"
#include "recording/RecordSeriesLookup.h"
#include "recording/RecordStatistics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

namespace {

// Exit codes as the help text promises them. kUsage is returned before any file is touched;
// kUnreadable is noted in the file loop and kept to the end.
enum ExitCode { kOk = 0, kUnreadable = 1, kUsage = 2 };

// Writes each entry as key:count in the map's own order, separated by blanks, with the callback
// turning the key into text. Counts of 10 for key 1 and 2 for key 3 give "1:10 3:2"; an empty map
// gives "-", so the value column is not left blank.
template<typename Map, typename Key> QString joinCounts(const Map &map, Key key)
{
    QStringList parts;
    for (const auto &[k, n] : map)
        parts << key(k) + QLatin1Char(':') + QString::number(n);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' '));
}

// Serves printText and summaryJson alike, so a shape reads the same in both outputs: the pair 256
// and 1000 becomes "256x1000". The x keeps different pairs apart, which matters where the text is
// a JSON key.
QString shapeText(const std::pair<int, int> &shape)
{
    return QString::number(shape.first) + QLatin1Char('x') + QString::number(shape.second);
}

// One zone for each date the text output prints. The JSON output carries milliseconds and does not
// depend on it.
constexpr TimeFormat::Zone kZone = TimeFormat::Zone::Local;

// Prints one summary, with the title telling a single file from the total. Labels are padded by
// hand so that values start in the same column here, in printMarks and in printNavigation; a
// longer label must keep that width.
void printText(QTextStream &out, const QString &title, const RecordStatistics::Summary &s)
{
    out << title << ": " << s.name << "\n";
    out << "  records:                " << s.records << "\n";
    out << "  frames:                 " << s.frames << "\n";
    out << "  frame kinds:            "
        << joinCounts(s.kinds, [](int k) { return QString::number(k); }) << "\n";
    out << "  sample codes:           "
        << joinCounts(s.sampleCodes, [](int k) { return QString::number(k); }) << "\n";
    out << "  beams x samples:        " << joinCounts(s.shapes, shapeText) << "\n";
    out << "  duration:               " << QString::number(s.durationSeconds(), 'f', 3) << " s\n";
    // The head's UTC times, shown in the PC's zone (TZ) with the zone named.
    if (s.firstTimeMs > 0) {
        // Reached only when the first time is above zero, so a summary without a time shows
        // neither line. summaryJson still writes both values, zero included.
        out << "  first frame time:       " << TimeFormat::dateTime(s.firstTimeMs, kZone) << "\n";
        out << "  last frame time:        " << TimeFormat::dateTime(s.lastTimeMs, kZone) << "\n";
    }
    out << "  frames missing packets: " << s.framesMissingPackets << "\n";
    out << "  packets missing:        " << s.packetsMissing << "\n";
    out << "  frame number gaps:      " << s.frameNumberGaps << " (" << s.frameNumbersSkipped
        << " numbers)\n";
    // The limit is spelled out in this text and in the help text, not taken from the summary, so a
    // different limit in the statistics needs both wordings changed.
    out << "  time gaps:              " << s.timeGaps << " (over twice the work cycle)\n";
    out << "  zero-filled records:    " << s.zeroRecords << " (no frame)\n";
    out << "  trailing bytes:         " << s.trailingBytes << " (a cut final record)\n";
}

// JSON counterpart of joinCounts. Inserting an existing key replaces its value, so the callback
// must give different keys different texts or a count is lost. QJsonObject sorts keys as strings,
// which puts "10" before "2".
template<typename Map, typename Key> QJsonObject countsJson(const Map &map, Key key)
{
    QJsonObject o;
    for (const auto &[k, n] : map)
        o.insert(key(k), double(n));
    return o;
}

// Holds the same figures as printText but unformatted: times stay in milliseconds and the duration
// is not rounded to three places. Each key is present even when its value is zero, so a consumer
// need not test for it.
QJsonObject summaryJson(const RecordStatistics::Summary &s)
{
    const auto number = [](int k) { return QString::number(k); };
    // Counts and times are converted to double, the number type of JSON, which holds whole numbers
    // exactly up to 2 to the power of 53.
    return QJsonObject {
        { "name", s.name },
        { "records", double(s.records) },
        { "frames", double(s.frames) },
        { "frameKinds", countsJson(s.kinds, number) },
        { "sampleCodes", countsJson(s.sampleCodes, number) },
        { "beamsBySamples", countsJson(s.shapes, shapeText) },
        { "firstFrameTimeMs", double(s.firstTimeMs) },
        { "lastFrameTimeMs", double(s.lastTimeMs) },
        { "durationSeconds", s.durationSeconds() },
        { "framesMissingPackets", double(s.framesMissingPackets) },
        { "packetsMissing", double(s.packetsMissing) },
        { "frameNumberGaps", double(s.frameNumberGaps) },
        { "frameNumbersSkipped", double(s.frameNumbersSkipped) },
        { "timeGaps", double(s.timeGaps) },
        { "zeroRecords", double(s.zeroRecords) },
        { "trailingBytes", double(s.trailingBytes) },
    };
}

QString percentText(double share)
{
    return QString::number(100.0 * share, 'f', 1) + QStringLiteral(" %");
}

// The reasons are already text, so they serve as labels unchanged; with nothing refused the result
// is "-".
QString refusedText(const std::map<QString, qint64> &refused)
{
    return joinCounts(refused, [](const QString &reason) { return reason; });
}

void printNavigation(QTextStream &out, const RecordNavSummary::Summary &nav)
{
    // Without navigation a single line replaces the whole block, so zero counts are not mistaken
    // for a navigation that failed.
    if (!nav.found()) {
        out << "navigation:               no navigation\n";
        return;
    }
    // Names are escaped one at a time before joining. The JSON output takes them raw, since
    // QJsonDocument does its own escaping.
    QStringList names;
    for (const auto &source : nav.sources)
        names << PrintableText::escaped(source.name);
    out << "navigation:               " << nav.sources.size()
        << (nav.sources.size() == 1 ? " source (" : " sources (")
        << names.join(QStringLiteral(", ")) << ")\n";
    out << "  frames with a head fix: " << nav.headFixFrames << "\n";
    for (const QString &sidecar : nav.sidecars)
        out << "  sidecar:                " << PrintableText::escaped(sidecar) << "\n";
    out << "  inputs:                 " << nav.inputs << "\n";
    out << "  fixes:                  " << nav.fixes << "\n";
    out << "  refused inputs:         " << nav.refusedTotal() << " (" << refusedText(nav.refused)
        << ")\n";
    out << "  skipped lines:          " << nav.skippedLines << "\n";
    // The 3 s is plain text here, in the gaps line below and in the help text. A changed limit in
    // RecordNavSummary would have to be carried to all of them.
    out << "  coverage:               " << percentText(nav.coverage()) << " of " << nav.frames
        << " frames within 3 s of a fix\n";
    for (const auto &source : nav.sources)
        out << "  source:                 " << PrintableText::escaped(source.name) << ": inputs "
            << source.inputs << ", fixes " << source.fixes << ", refused " << source.refusedTotal()
            << " (" << refusedText(source.refused) << "), coverage "
            << percentText(nav.coverage(source)) << "\n";
    out << "  gaps:                   " << nav.gaps.size()
        << " (over 3 s without a fix while frames ran)\n";
    // The difference is taken in milliseconds and only then turned into seconds: a gap from 10000
    // to 14500 prints as "4.500 s".
    for (const auto &gap : nav.gaps)
        out << "  gap:                    " << TimeFormat::dateTime(gap.fromMs, kZone) << " to "
            << TimeFormat::dateTime(gap.untilMs, kZone) << " ("
            << QString::number(double(gap.untilMs - gap.fromMs) / 1000.0, 'f', 3) << " s)\n";
}

// Returns an empty object when no navigation was found, so the recording still has its
// "navigation" key and a consumer tests for emptiness. Otherwise it gives the figures of
// printNavigation, plus the covered frame counts behind the shares.
QJsonObject navigationJson(const RecordNavSummary::Summary &nav)
{
    if (!nav.found())
        return {};
    // Each reason is its own key and is unique in the map, so countsJson cannot overwrite an
    // entry. The total is written separately as "refusedInputs".
    const auto refusedJson = [](const std::map<QString, qint64> &refused) {
        return countsJson(refused, [](const QString &reason) { return reason; });
    };
    QJsonArray sources;
    for (const auto &source : nav.sources)
        sources.append(QJsonObject { { "name", source.name }, { "inputs", double(source.inputs) },
            { "fixes", double(source.fixes) }, { "refused", refusedJson(source.refused) },
            { "refusedInputs", double(source.refusedTotal()) },
            { "framesCovered", double(source.framesCovered) },
            { "coverage", nav.coverage(source) } });
    QJsonArray gaps;
    for (const auto &gap : nav.gaps)
        gaps.append(
            QJsonObject { { "fromMs", double(gap.fromMs) }, { "untilMs", double(gap.untilMs) },
                { "seconds", double(gap.untilMs - gap.fromMs) / 1000.0 } });
    return QJsonObject {
        { "frames", double(nav.frames) },
        { "headFixFrames", double(nav.headFixFrames) },
        { "sidecars", QJsonArray::fromStringList(nav.sidecars) },
        { "sources", sources },
        { "inputs", double(nav.inputs) },
        { "fixes", double(nav.fixes) },
        { "refused", refusedJson(nav.refused) },
        { "refusedInputs", double(nav.refusedTotal()) },
        { "skippedLines", double(nav.skippedLines) },
        { "framesCovered", double(nav.framesCovered) },
        { "coverage", nav.coverage() },
        { "gaps", gaps },
    };
}

// Time of a frame from the first frame, or "-" when the frames carry none.
QString sinceFirstText(const std::vector<TimelineFrame> &timeline, uint64_t timeMs)
{
    // The empty test must come first, as front() on an empty vector is undefined. The last test
    // guards the unsigned subtraction below: with a first frame at 5000, a time of 7500 gives 2500
    // ms, while 4000 would wrap to a huge number and so gives "-".
    if (timeline.empty() || timeline.front().timeMs == 0 || timeMs < timeline.front().timeMs)
        return QStringLiteral("-");
    return ClipRange::timeText(int64_t(timeMs - timeline.front().timeMs));
}

// The index is the position in the timeline, counted from 0 as in printFrames. Times are the
// stored ones, not relative to the first frame.
QJsonArray framesJson(const std::vector<TimelineFrame> &timeline)
{
    QJsonArray list;
    for (std::size_t i = 0; i < timeline.size(); ++i)
        list.append(QJsonObject { { "index", double(i) }, { "number", double(timeline[i].number) },
            { "timeMs", double(timeline[i].timeMs) } });
    return list;
}

// The mark number is the position in the vector plus one, so the caller must pass the marks in
// their final order. "frame" counts from 0, unlike "mark". An empty text is written as an empty
// string, where printMarks leaves it out.
QJsonArray marksJson(const std::vector<Bookmark> &marks)
{
    QJsonArray list;
    for (std::size_t i = 0; i < marks.size(); ++i)
        list.append(QJsonObject { { "mark", double(i + 1) },
            { "frame", double(marks[i].frameIndex) }, { "number", double(marks[i].frameNumber) },
            { "timeMs", double(marks[i].timeMs) }, { "text", marks[i].text } });
    return list;
}

// Needs the timeline only to turn each mark's time into the time since the first frame. A first
// bookmark on the first frame starts as "mark:1 #0": the mark counts from 1, the frame from 0.
void printMarks(QTextStream &out, const std::vector<Bookmark> &marks,
    const std::vector<TimelineFrame> &timeline)
{
    out << "bookmarks:                " << marks.size() << "\n";
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Bookmark &m = marks[i];
        out << "  mark:" << (i + 1) << " #" << m.frameIndex << " number " << m.frameNumber << " at "
            << sinceFirstText(timeline, m.timeMs);
        if (!m.text.isEmpty())
            out << " \"" << PrintableText::escaped(m.text) << "\"";
        out << "\n";
    }
}

// Gives each time twice, as stored and from the first frame; the latter is "-" if the first frame
// has no time.
void printFrames(QTextStream &out, const std::vector<TimelineFrame> &timeline)
{
    for (std::size_t i = 0; i < timeline.size(); ++i)
        out << "frame #" << i << " number " << timeline[i].number << " time " << timeline[i].timeMs
            << " at " << sinceFirstText(timeline, timeline[i].timeMs) << "\n";
}

} // namespace

// Handles each named file on its own: check, find continuation files, index in one pass, add
// bookmarks and navigation, then output. A file that fails is reported and skipped, and the others
// are still read.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantorviewer-inspect"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VV_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints what record files (.DB) hold: frames, frame kinds, sample codes, beams x samples,\n"
        "the time from the first to the last frame, frames missing packets, packets missing,\n"
        "gaps in the frame numbers and gaps in time over twice the work cycle; per file (with\n"
        "its continuation files FILE_1.DB, FILE_2.DB, ... as long as each continues the one\n"
        "before) and in total; zero-filled records and the bytes of a cut final record are\n"
        "counted apart from the frames, and warnings (on stderr, and under \"warnings\" in JSON)\n"
        "say where a file is cut and where and why the continuation files stop being read.\n"
        "Bookmarks kept beside a record file (FILE.marks.json) are listed, counted from 1 in\n"
        "frame order as --from mark:N of vantorviewer-convert counts them; a damaged bookmark\n"
        "file is a warning. Navigation: the frames whose header carries a fix, and the inputs\n"
        "kept beside each record file (FILE.nav): sources, inputs, fixes, refused inputs by\n"
        "reason, the share of frames within 3 s of a fix and the gaps over 3 s without one.\n"
        "--frames lists every frame: index (from 0), number and time.\n"
        "Exit status: 0 every file was read (warnings or not); 1 a file could not be opened or\n"
        "read; 2 bad usage."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption json(
        QStringLiteral("json"), QStringLiteral("Print JSON instead of text."));
    const QCommandLineOption framesOption(QStringLiteral("frames"),
        QStringLiteral("Also list every frame: index, frame number and time."));
    parser.addOption(json);
    parser.addOption(framesOption);
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("Record files to read."), QStringLiteral("FILE..."));
    // parse() is used instead of process(), which would end the program itself with status 1 on a
    // bad option; here 1 stands for an unreadable file. Help and version must therefore be handled
    // below. Errors are tested first, so an unknown option beside --help is still bad usage.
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
    // Help that was not asked for goes to stderr, keeping stdout empty for a program that reads
    // the results.
    if (files.isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return kUsage;
    }

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Only ever changed to kUnreadable, so a good file after a bad one does not hide the failure.
    int status = kOk;
    QJsonArray recordings;
    for (const QString &file : files) {
        // A FIFO or directory would block or fail inside the reader.
        if (const QString problem = RecordFileCheck::problem(file); !problem.isEmpty()) {
            err << "cannot open " << file << ": " << problem << "\n";
            status = kUnreadable;
            continue;
        }
        RecordSeries series;
        QString failed;
        const RecordSeriesLookup::Result lookup = RecordSeriesLookup::follow(file);
        // The series opens the file and its continuations together, so the message names the path
        // handed back in failed, not necessarily the one on the command line.
        if (!series.open(lookup.paths, &failed)) {
            err << "cannot open " << failed << "\n";
            status = kUnreadable;
            continue;
        }
        // Created anew for each named file, so counts, frames and fixes of one recording do not
        // run into the next.
        RecordStatistics stats(series);
        RecordNavSummary navigation;
        std::vector<RecordFrame> frames;
        std::vector<TimelineFrame> timeline;
        // A single pass over the series feeds the statistics, the timeline and the navigation. The
        // first callback handles records that belong to frames, the second zero-filled records,
        // which are counted without making a frame.
        const auto result = RecordIndex::build(
            series, frames, {},
            [&stats, &timeline, &navigation](
                const uint8_t *record, const RecordFrame &frame, bool starts) {
                // The statistics take each record, while the timeline and navigation take only the
                // one that starts a frame. A frame of three records is thus added three times here
                // but gives one timeline entry, so a timeline position is a frame index.
                stats.add(record, frame, starts);
                if (starts) {
                    timeline.push_back(RecordTimeline::entry(record, frame));
                    navigation.addFrame(record);
                }
            },
            [&stats](int f) { stats.addZeroRecord(f); });
        // Closes the statistics before files() and total() are read below.
        stats.finish();
        // A pass that did not complete prints no figures at all, so partial counts cannot pass for
        // the whole recording.
        if (result != RecordIndex::Result::Done) {
            err << "cannot read " << file << "\n";
            status = kUnreadable;
            continue;
        }
        // Collects the warnings for JSON while the same ones go to stderr. They leave the exit
        // status alone.
        QJsonArray warnings;
        for (const RecordSeriesNote &note : lookup.notes) {
            const QString text = RecordSeriesLookup::text(note);
            err << "warning: " << text << "\n";
            warnings.append(text);
        }
        // Bookmarks are looked up beside the named file only, whereas navigation sidecars are
        // looked up below for each path of the series.
        const QString marksPath = BookmarkFile::pathFor(file);
        const BookmarkFile::Loaded loaded = BookmarkFile::load(marksPath);
        // Needs the finished timeline, because bookmarks are matched to its frames. Those without
        // a match come back in unplaced and turn into warnings instead of vanishing silently.
        const BookmarkPlacement::Result marks = BookmarkPlacement::place(loaded.marks, timeline);
        QStringList markWarnings;
        if (!loaded.ok())
            markWarnings << QStringLiteral(
                "the bookmark file %1 is damaged (%2): its bookmarks are "
                "not listed; mend or remove it")
                                .arg(marksPath, loaded.error);
        // The path is filled in last: arg() replaces the lowest place marker left in the string,
        // so a path containing "%2" would otherwise be changed by a later call.
        for (const Bookmark &m : marks.unplaced)
            markWarnings << QStringLiteral("no frame has number %1 and time %2 of a bookmark in %3")
                                .arg(m.frameNumber)
                                .arg(m.timeMs)
                                .arg(marksPath);
        // Runs after the index pass, when the navigation has all frames. A sidecar that fails
        // costs a warning, and the remaining ones are still added.
        for (const QString &path : lookup.paths) {
            QString error;
            if (!navigation.addSidecarOf(path, &error))
                markWarnings << QStringLiteral("the navigation file %1 is not read (%2)")
                                    .arg(NavSidecarWriter::pathFor(path), error);
        }
        // Taken once the frames and sidecars are in; anything added later would be missing from
        // the output.
        const RecordNavSummary::Summary nav = navigation.summary();
        // Holds the navigation warnings as well as the bookmark ones. Text is escaped for stderr
        // but stored raw for JSON, which escapes it on writing.
        for (const QString &text : markWarnings) {
            err << "warning: " << PrintableText::escaped(text) << "\n";
            warnings.append(text);
        }
        // out and err buffer separately, so the warnings are pushed out before this recording's
        // results are written.
        err.flush();
        if (parser.isSet(json)) {
            QJsonArray parts;
            for (const auto &s : stats.files())
                parts.append(summaryJson(s));
            QJsonObject recording { { "files", parts }, { "total", summaryJson(stats.total()) },
                { "bookmarks", marksJson(marks.placed) }, { "navigation", navigationJson(nav) },
                { "warnings", warnings } };
            // The key is absent without --frames, which differs from an empty list for a recording
            // with no frames.
            if (parser.isSet(framesOption))
                recording.insert(QStringLiteral("frameList"), framesJson(timeline));
            recordings.append(recording);
        } else {
            // The total follows even for a single file, so the layout stays the same however many
            // continuation files there are.
            for (const auto &s : stats.files())
                printText(out, QStringLiteral("file"), s);
            printText(out, QStringLiteral("total"), stats.total());
            printMarks(out, marks.placed, timeline);
            printNavigation(out, nav);
            if (parser.isSet(framesOption))
                printFrames(out, timeline);
        }
    }
    // JSON is written once after the loop, so stdout holds one valid document. If no file could be
    // read, it still holds an empty "recordings" array and the exit status tells of the failure.
    if (parser.isSet(json))
        out << QJsonDocument(QJsonObject { { "recordings", recordings } })
                   .toJson(QJsonDocument::Indented);
    return status;
}
