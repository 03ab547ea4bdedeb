/*
 * Remembers when each quantity last had a value from each origin, and works out on request which
 * origin to follow. noteValue() fills the tables, choose() and switchOff() hold the user's
 * settings, and state() combines them for the moment it is given. No timer runs: a value turns
 * stale only because a later time is passed in. The times must all come from one clock, since ages
 * are plain differences.
 */
#include "NavSourceChoice.h"

QString NavSourceChoice::originName(Origin origin)
{
    switch (origin) {
    case Origin::Head:
        return QStringLiteral("head");
    case Origin::Nmea:
        return QStringLiteral("NMEA");
    case Origin::Mavlink:
        return QStringLiteral("MAVLink");
    case Origin::None:
        break;
    }
    return QStringLiteral("none");
}

QString NavSourceChoice::freshnessName(Freshness freshness)
{
    switch (freshness) {
    case Freshness::Live:
        return QStringLiteral("live");
    case Freshness::Stale:
        return QStringLiteral("stale");
    case Freshness::None:
        break;
    }
    return QStringLiteral("none");
}

void NavSourceChoice::choose(Quantity quantity, Origin origin)
{
    m_chosen[index(quantity)] = origin;
}

// Clears the flags only. The old times stay in m_lastMs, which is why every read of that table
// checks m_seen first.
void NavSourceChoice::forget(Origin origin)
{
    for (auto &seen : m_seen)
        seen[std::size_t(origin)] = false;
}

void NavSourceChoice::noteValue(Quantity quantity, Origin origin, int64_t nowMs)
{
    if (origin == Origin::None)
        return;
    m_seen[index(quantity)][std::size_t(origin)] = true;
    m_lastMs[index(quantity)][std::size_t(origin)] = nowMs;
}

NavSourceChoice::Freshness NavSourceChoice::freshnessOf(
    Quantity quantity, Origin origin, int64_t nowMs) const
{
    if (!m_seen[index(quantity)][std::size_t(origin)])
        return Freshness::None;
    const int64_t age = nowMs - m_lastMs[index(quantity)][std::size_t(origin)];
    // The limit itself still counts as live: an age of 3000 ms is live, 3001 ms is stale.
    return age <= kStaleAfterMs ? Freshness::Live : Freshness::Stale;
}

NavSourceChoice::State NavSourceChoice::state(Quantity quantity, int64_t nowMs) const
{
    if (m_off[index(quantity)])
        return {};
    const Origin chosenOrigin = m_chosen[index(quantity)];
    if (chosenOrigin != Origin::None) {
        // The chosen origin stays even before its first value: no other stands in.
        return { chosenOrigin, freshnessOf(quantity, chosenOrigin, nowMs) };
    }
    // Rank decides among live origins, not age: a head value 2900 ms old wins over an NMEA value
    // 10 ms old.
    static constexpr Origin kOrder[] = { Origin::Head, Origin::Nmea, Origin::Mavlink };
    for (Origin o : kOrder) {
        if (freshnessOf(quantity, o, nowMs) == Freshness::Live)
            return { o, Freshness::Live };
    }
    // Nothing live: the origin heard from last, stale.
    State latest;
    int64_t latestMs = 0;
    for (Origin o : kOrder) {
        if (!m_seen[index(quantity)][std::size_t(o)])
            continue;
        const int64_t at = m_lastMs[index(quantity)][std::size_t(o)];
        // The test for None admits the first origin seen whatever its time. After that only a
        // strictly later time wins, so a tie keeps the origin that stands earlier in kOrder.
        if (latest.origin == Origin::None || at > latestMs) {
            latest = { o, Freshness::Stale };
            latestMs = at;
        }
    }
    return latest;
}

std::optional<int64_t> NavSourceChoice::lastValueMs(Quantity quantity, Origin origin) const
{
    if (origin == Origin::None || !m_seen[index(quantity)][std::size_t(origin)])
        return std::nullopt;
    return m_lastMs[index(quantity)][std::size_t(origin)];
}
