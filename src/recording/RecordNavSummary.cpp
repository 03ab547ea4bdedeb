/*
 * Measures how well position fixes cover the frames of a recording. addFrame() collects the time
 * of each frame and any fix in its header, and addSidecarOf() parses the inputs stored beside a
 * record file; both sort what they find by source into m_sources. Matching fixes to frames waits
 * until summary(), so frames and sidecars may be added in any order, and summary() changes none of
 * the collected data.
 */
#include "RecordNavSummary.h"

#include "nav/MavlinkParser.h"
#include "nav/NavReadingFrom.h"
#include "nav/NavSidecarReader.h"
#include "nav/NavSidecarWriter.h"
#include "nav/NmeaParser.h"
#include "sdk/packageInfo.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

// Whether a fix lies within reach of `timeMs` (fixTimes sorted).
bool reached(const std::vector<uint64_t> &fixTimes, uint64_t timeMs)
{
    // Only the two neighbours of timeMs can be nearest: the first fix at or after it and the last
    // one before it. Each subtraction takes the smaller time from the larger, so the unsigned
    // result cannot wrap. With fixes at 1000 and 5000 and a frame at 4000, the distances tested
    // are 1000 and, if that is too far, 3000.
    const auto after = std::lower_bound(fixTimes.begin(), fixTimes.end(), timeMs);
    if (after != fixTimes.end() && *after - timeMs <= RecordNavSummary::kFixReachMs)
        return true;
    return after != fixTimes.begin() && timeMs - *(after - 1) <= RecordNavSummary::kFixReachMs;
}

template<typename Map> qint64 sum(const Map &map)
{
    qint64 n = 0;
    for (const auto &entry : map)
        n += entry.second;
    return n;
}

// Why a sidecar's MAVLink frame was not read, from the counts of the parser
// that read it alone.
QString mavlinkRefusal(const MavlinkParser &parser)
{
    using C = MavlinkParser::Count;
    // The parser has seen this one line only, so a count above 0 belongs to it. If several counts
    // rose, the first test below decides the reason.
    const auto rose = [&](C kind) { return parser.count(kind) > 0; };
    if (rose(C::BadCrc))
        return QStringLiteral("bad CRC");
    if (rose(C::UnknownMessage))
        return QStringLiteral("unknown message");
    if (rose(C::IncompatibleFlags))
        return QStringLiteral("incompatible flags");
    if (rose(C::Truncated))
        return QStringLiteral("truncated");
    return QStringLiteral("no frame");
}

} // namespace

qint64 RecordNavSummary::Source::refusedTotal() const
{
    return sum(refused);
}

qint64 RecordNavSummary::Summary::refusedTotal() const
{
    return sum(refused);
}

double RecordNavSummary::Summary::coverage() const
{
    // Without frames the share is 0, which avoids dividing by zero.
    return frames > 0 ? double(framesCovered) / double(frames) : 0.0;
}

double RecordNavSummary::Summary::coverage(const Source &source) const
{
    return frames > 0 ? double(source.framesCovered) / double(frames) : 0.0;
}

void RecordNavSummary::addFrame(const uint8_t *record)
{
    KtForwardSDK::packageInfo header;
    std::memcpy(&header, record, sizeof header);
    const bool fix = NavReadingFrom::head(header).position.has_value();
    // A copy: the packed header's field is not aligned for a reference.
    const uint64_t time = header.utcTime;
    // Both lists grow together, so one index means the same frame in each. A frame with time 0 is
    // kept as well: it counts as a frame but cannot be matched by time.
    m_frameTimes.push_back(time);
    m_frameHasFix.push_back(fix);
    if (!fix)
        return;
    // The entry is made only here, after a fix was found, so headers without one add no source.
    SourceData &head = m_sources[QString::fromLatin1(kHeadSource)];
    ++head.counts.fixes;
    if (time > 0)
        head.fixTimes.push_back(time);
}

bool RecordNavSummary::addSidecarOf(const QString &recordPath, QString *error)
{
    const QString path = NavSidecarWriter::pathFor(recordPath);
    const QFileInfo info(path);
    // Having no sidecar is normal and counts as success. A link to nothing goes on and is refused
    // below as not a file.
    if (!info.exists() && !info.isSymLink())
        return true;
    NavSidecarReader reader;
    // isFile() comes first so that the reader does not open a directory or a FIFO.
    if (!info.isFile() || !reader.open(path, error)) {
        if (error && !info.isFile())
            *error = QStringLiteral("not a file");
        return false;
    }
    m_sidecars << path;
    NavSidecarLine line;
    while (reader.next(line))
        readLine(line);
    m_skippedLines += reader.skippedLines();
    return true;
}

void RecordNavSummary::readLine(const NavSidecarLine &line)
{
    SourceData &source = m_sources[line.source];
    // Counted before parsing, so refused and ignored lines are inputs of their source too.
    ++source.counts.inputs;
    std::optional<NavReading> reading;
    QString refusal;
    if (line.kind == NavSidecarLine::Kind::Nmea) {
        // A new parser for each line keeps anything left from one line out of the next.
        NmeaParser parser;
        NmeaSentence sentence;
        const NmeaParser::Outcome outcome = parser.parse(
            std::string_view(line.payload.constData(), std::size_t(line.payload.size())), sentence);
        // An ignored sentence leaves both `reading` and `refusal` empty: it counts as an input,
        // but neither as a fix nor as refused.
        if (outcome == NmeaParser::Outcome::Accepted)
            reading = NavReadingFrom::nmea(sentence);
        else if (outcome != NmeaParser::Outcome::Ignored)
            refusal = QString::fromLatin1(NmeaParser::outcomeName(outcome));
    } else {
        // A sidecar line holds one whole frame, as a datagram does.
        MavlinkParser parser;
        parser.feedDatagram(reinterpret_cast<const uint8_t *>(line.payload.constData()),
            std::size_t(line.payload.size()), [&reading](const MavlinkMessage &message) {
                // If the payload holds several messages, the first that gives a reading is kept.
                if (!reading)
                    reading = NavReadingFrom::mavlink(message);
            });
        if (!reading)
            refusal = mavlinkRefusal(parser);
    }
    if (!refusal.isEmpty()) {
        ++source.counts.refused[refusal];
        return;
    }
    // A reading without a position is neither a fix nor a refusal.
    if (reading && reading->position) {
        ++source.counts.fixes;
        // The fix is placed among the frames by the time of the sidecar line, not by a time within
        // the message.
        source.fixTimes.push_back(uint64_t(line.utcMs));
    }
}

RecordNavSummary::Summary RecordNavSummary::summary() const
{
    Summary s;
    s.frames = qint64(m_frameTimes.size());
    s.headFixFrames = qint64(std::count(m_frameHasFix.begin(), m_frameHasFix.end(), true));
    s.sidecars = m_sidecars;
    s.skippedLines = m_skippedLines;
    // Returning here leaves the covered frames and the gaps at their defaults.
    if (!s.found())
        return s;

    std::vector<uint64_t> allFixes;
    // One flag per frame, shared by the sources, so that a frame covered twice counts once in the
    // total: if one source covers 6 frames, another 5, and 3 of them are the same, the total is 8.
    std::vector<bool> covered(m_frameTimes.size(), false);
    const auto add = [&](const QString &name, const SourceData &data) {
        Source source = data.counts;
        source.name = name;
        std::vector<uint64_t> times = data.fixTimes;
        std::sort(times.begin(), times.end());
        const bool head = name == QLatin1String(kHeadSource);
        for (std::size_t f = 0; f < m_frameTimes.size(); ++f) {
            // A fix in the frame's own header covers it even when its time is 0; otherwise the
            // frame needs a time and a fix within reach of it.
            const bool byThis = (head && m_frameHasFix[f])
                || (m_frameTimes[f] > 0 && reached(times, m_frameTimes[f]));
            if (byThis) {
                ++source.framesCovered;
                covered[f] = true;
            }
        }
        allFixes.insert(allFixes.end(), times.begin(), times.end());
        s.inputs += source.inputs;
        s.fixes += source.fixes;
        for (const auto &[reason, n] : source.refused)
            s.refused[reason] += n;
        s.sources.push_back(source);
    };
    // The header source is added first so that it leads the list; the loop after it leaves it out,
    // or its counts would be added twice.
    const auto head = m_sources.find(QString::fromLatin1(kHeadSource));
    if (head != m_sources.end())
        add(head->first, head->second);
    for (const auto &[name, data] : m_sources)
        if (name != QLatin1String(kHeadSource))
            add(name, data);
    s.framesCovered = qint64(std::count(covered.begin(), covered.end(), true));

    // Gaps: spans between one fix and the next (or the first or last frame)
    // longer than the reach, within the frames' time and with frames in them.
    std::vector<uint64_t> frameTimes;
    // Frames without a time would pull the start of the recording to 0 and produce a false gap
    // there.
    for (const uint64_t t : m_frameTimes)
        if (t > 0)
            frameTimes.push_back(t);
    if (frameTimes.empty())
        return s;
    std::sort(frameTimes.begin(), frameTimes.end());
    std::sort(allFixes.begin(), allFixes.end());
    const uint64_t first = frameTimes.front();
    const uint64_t last = frameTimes.back();
    const auto framesBetween = [&](uint64_t from, uint64_t until) {
        const auto at = std::lower_bound(frameTimes.begin(), frameTimes.end(), from);
        // Both ends belong to the span, so a frame exactly at `until` counts.
        return at != frameTimes.end() && *at <= until;
    };
    std::optional<uint64_t> previous;
    // Runs one step past the last fix to test the span from there to the last frame; with no fixes
    // the whole recording is one span. Frames from 10000 to 60000 with fixes at 20000 and 50000
    // give the spans 10000-20000, 20000-50000 and 50000-60000.
    for (std::size_t i = 0; i <= allFixes.size(); ++i) {
        // Fixes outside the recording are clamped to its ends, so one before the first frame gives
        // an empty span.
        const uint64_t from = previous ? std::max(*previous, first) : first;
        const uint64_t until = i < allFixes.size() ? std::min(allFixes[i], last) : last;
        // until > from is tested first, which keeps the unsigned difference from wrapping. Frames
        // close to either end of a gap may still count as covered, since a gap is the whole
        // stretch between fixes.
        if (until > from && until - from > kFixReachMs && framesBetween(from, until))
            s.gaps.push_back({ from, until });
        if (i < allFixes.size()) {
            // This fix has closed the span up to the last frame, and later ones could only add
            // empty spans.
            if (allFixes[i] >= last)
                break;
            previous = allFixes[i];
        }
    }
    return s;
}
