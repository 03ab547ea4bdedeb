/*
 * Keeps the last values by origin and answers queries from the origin NavSourceChoice names at
 * that moment. Readings go through keep(), which merges the fields and notes when a position,
 * heading or attitude came. Kept values stay as received: the getters apply the mounting and
 * heading offset when asked, so a new offset also moves values that came before it. Changes end in
 * notify(), which signals or marks the open batch, while a timer finds states that move by time
 * alone.
 */
#include "NavState.h"

#include "NavReadingFrom.h"

#include <chrono>
#include <utility>

namespace {

// Counts from an arbitrary start, so it serves for differences; setting the system time does not
// make ages jump.
int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A field that came replaces the kept one; a field the input lacks keeps
// the last value (a GGA has no speed, a VTG no position).
template<class T> void merge(std::optional<T> &kept, const std::optional<T> &arrived)
{
    if (arrived)
        kept = arrived;
}

} // namespace

NavState::NavState(QObject *parent)
    : QObject(parent)
    , m_clock(steadyMs)
{
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &NavState::refresh);
    m_refresh.start();
}

void NavState::setMounting(const NavGeodesy::Mounting &mounting)
{
    m_mounting = mounting;
    notify();
}

void NavState::setHeadingOffset(double degrees)
{
    m_headingOffset = degrees;
    notify();
}

void NavState::choose(Quantity quantity, Origin origin)
{
    m_choice.choose(quantity, origin);
    notify();
}

void NavState::switchOff(Quantity quantity, bool off)
{
    m_choice.switchOff(quantity, off);
    notify();
}

void NavState::takeReading(Origin origin, const NavReading &r)
{
    // The getters index m_kept by the state's origin, None included, so a value stored under None
    // would appear as one without a source.
    if (origin == Origin::None || r.isEmpty())
        return;
    keep(origin, r);
    notify();
}

void NavState::replaceReading(Origin origin, const NavReading &r)
{
    if (origin == Origin::None)
        return;
    // Cleared first, because keep() would otherwise carry over fields that r lacks. An empty r is
    // accepted here and leaves the origin with nothing, where takeReading() would ignore it.
    m_kept[std::size_t(origin)] = NavReading();
    m_choice.forget(origin);
    keep(origin, r);
    notify();
}

void NavState::forgetReadings()
{
    for (Origin o : { Origin::Head, Origin::Nmea, Origin::Mavlink }) {
        m_kept[std::size_t(o)] = NavReading();
        m_choice.forget(o);
    }
    notify();
}

void NavState::keep(Origin origin, const NavReading &r)
{
    const int64_t at = now();
    NavReading &kept = m_kept[std::size_t(origin)];
    merge(kept.position, r.position);
    merge(kept.altitude, r.altitude);
    merge(kept.heading, r.heading);
    merge(kept.attitude, r.attitude);
    merge(kept.speed, r.speed);
    merge(kept.course, r.course);
    // An RMC says nothing of the quality a GGA stated; a heading names its input.
    merge(kept.fixQuality, r.fixQuality);
    // Not merged like the rest: a heading that names no input must clear the name left by the one
    // before.
    if (r.heading)
        kept.headingInput = r.headingInput;
    // Altitude, speed or course arriving alone is kept but notes no time, so it does not make an
    // old position look fresh.
    if (r.position)
        m_choice.noteValue(Quantity::Position, origin, at);
    if (r.heading)
        m_choice.noteValue(Quantity::Heading, origin, at);
    if (r.attitude)
        m_choice.noteValue(Quantity::Attitude, origin, at);
}

void NavState::takeHeader(const KtForwardSDK::packageInfo &header)
{
    takeReading(Origin::Head, NavReadingFrom::head(header));
}

void NavState::takeInputs(Origin origin, const QVector<NavInput> &inputs)
{
    const Batch together(*this);
    for (const NavInput &input : inputs)
        takeReading(origin, input.reading);
}

void NavState::notify()
{
    // Recorded here so that refresh() does not signal the same change of state again.
    m_lastStates = states();
    if (m_batchDepth > 0)
        m_changedInBatch = true;
    else
        emit changed();
}

NavState::Batch::Batch(NavState &state)
    : m_state(state)
{
    ++m_state.m_batchDepth;
}

NavState::Batch::~Batch()
{
    // Batches nest: an inner one takes the depth from 2 to 1 and leaves the flag to the outermost.
    // The flag is cleared before the signal, so a watcher that opens a batch of its own starts
    // without it.
    if (--m_state.m_batchDepth == 0 && std::exchange(m_state.m_changedInBatch, false))
        emit m_state.changed();
}

std::array<NavSourceChoice::State, 3> NavState::states() const
{
    const int64_t at = now();
    return { m_choice.state(Quantity::Position, at), m_choice.state(Quantity::Heading, at),
        m_choice.state(Quantity::Attitude, at) };
}

void NavState::refresh()
{
    const auto current = states();
    if (current == m_lastStates)
        return;
    m_lastStates = current;
    emit changed();
}

NavSourceChoice::State NavState::state(Quantity quantity) const
{
    return m_choice.state(quantity, now());
}

const NavReading &NavState::keptOf(Quantity quantity) const
{
    return m_kept[std::size_t(state(quantity).origin)];
}

std::optional<NavGeodesy::Point> NavState::position() const
{
    const NavSourceChoice::State s = state(Quantity::Position);
    const NavReading &kept = m_kept[std::size_t(s.origin)];
    if (!kept.position)
        return std::nullopt;
    if (s.origin == Origin::Head)
        return kept.position;
    // The vessel's heading turns the mounting offsets; without one, the
    // course over ground stands in, and without that the offsets cannot be
    // placed and the antenna's position is given as it is.
    std::optional<double> turn = vesselHeading();
    if (!turn)
        turn = kept.course;
    if (!turn)
        return kept.position;
    return NavGeodesy::headPosition(*kept.position, 0, *turn, m_mounting).point;
}

std::optional<double> NavState::altitude() const
{
    const NavSourceChoice::State s = state(Quantity::Position);
    const std::optional<double> a = m_kept[std::size_t(s.origin)].altitude;
    if (!a || s.origin == Origin::Head)
        return a;
    // The mounting's down counts downward from the antenna: at altitude 12 with down 3 the head is
    // at 9.
    return *a - m_mounting.down;
}

std::optional<NavReading::FixQuality> NavState::fixQuality() const
{
    return keptOf(Quantity::Position).fixQuality;
}

const char *NavState::headingInput() const
{
    return keptOf(Quantity::Heading).headingInput;
}

std::optional<double> NavState::heading() const
{
    const NavSourceChoice::State s = state(Quantity::Heading);
    const std::optional<double> h = m_kept[std::size_t(s.origin)].heading;
    if (!h || s.origin == Origin::Head)
        return h;
    return NavGeodesy::normalizedDegrees(*h + m_headingOffset);
}

// The reverse of heading(): the head's own heading loses the offset, and an outside one is already
// the vessel's. With an offset of 90, a head heading of 120 gives 30.
std::optional<double> NavState::vesselHeading() const
{
    const NavSourceChoice::State s = state(Quantity::Heading);
    const std::optional<double> h = m_kept[std::size_t(s.origin)].heading;
    if (!h || s.origin != Origin::Head)
        return h;
    return NavGeodesy::normalizedDegrees(*h - m_headingOffset);
}

std::optional<int64_t> NavState::ageMs(Quantity quantity) const
{
    const std::optional<int64_t> last = m_choice.lastValueMs(quantity, state(quantity).origin);
    if (!last)
        return std::nullopt;
    return now() - *last;
}

std::optional<NavReading::Attitude> NavState::attitude() const
{
    return keptOf(Quantity::Attitude).attitude;
}

// Speed has no time of its own; its freshness is that of the position.
std::optional<double> NavState::speed() const
{
    return keptOf(Quantity::Position).speed;
}

std::optional<double> NavState::course() const
{
    return keptOf(Quantity::Position).course;
}
