#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// Which source gives each navigation quantity, and how fresh it is. Every
// value that arrives is noted with its origin and the time on a monotonic
// clock (milliseconds); the choice is then read for any moment.
//
// A quantity follows the origin the user chose for it, or, on automatic,
// the first live origin in the order head, NMEA, MAVLink: the head's own
// header fields describe the head itself, with no mounting offset to get
// wrong, so they lead while they come. A value
// is live for kStaleAfterMs after it arrived and stale after that; a
// quantity for which no value has come is "none". A chosen origin is kept
// whatever its state: no other origin stands in for it.
class NavSourceChoice {
public:
    static constexpr int64_t kStaleAfterMs = 3000;

    enum class Quantity { Position, Heading, Attitude };
    enum class Origin { None, Head, Nmea, Mavlink };
    enum class Freshness { None, Live, Stale };

    struct State {
        Origin origin = Origin::None;
        Freshness freshness = Freshness::None;
        bool operator==(const State &o) const
        {
            return origin == o.origin && freshness == o.freshness;
        }
    };

    // The origin's text as the status shows it: "head", "NMEA", "MAVLink", "none".
    static QString originName(Origin origin);
    // "live", "stale", "none".
    static QString freshnessName(Freshness freshness);

    // Origin::None returns the quantity to the automatic choice.
    void choose(Quantity quantity, Origin origin);
    Origin chosen(Quantity quantity) const { return m_chosen[index(quantity)]; }
    // A quantity switched off has no origin and no value, whatever arrives.
    void switchOff(Quantity quantity, bool off) { m_off[index(quantity)] = off; }
    bool isOff(Quantity quantity) const { return m_off[index(quantity)]; }

    // Nothing has come from `origin` (of any quantity), as at the start.
    void forget(Origin origin);
    // A value of `quantity` arrived from `origin` at `nowMs`.
    void noteValue(Quantity quantity, Origin origin, int64_t nowMs);
    // The origin whose values count for `quantity` at `nowMs`, and how fresh they are.
    State state(Quantity quantity, int64_t nowMs) const;
    // When the last value of `quantity` came from `origin`; nothing if none came.
    std::optional<int64_t> lastValueMs(Quantity quantity, Origin origin) const;

private:
    static constexpr int kQuantities = 3;
    static constexpr int kOrigins = 4;
    static std::size_t index(Quantity q) { return std::size_t(q); }
    Freshness freshnessOf(Quantity quantity, Origin origin, int64_t nowMs) const;

    std::array<Origin, kQuantities> m_chosen {};
    std::array<bool, kQuantities> m_off {};
    // Per quantity and origin: the time of the last value, if one came.
    std::array<std::array<int64_t, kOrigins>, kQuantities> m_lastMs {};
    std::array<std::array<bool, kOrigins>, kQuantities> m_seen {};
};
