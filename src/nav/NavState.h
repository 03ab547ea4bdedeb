#pragma once

#include "NavGeodesy.h"
#include "NavInput.h"
#include "NavReading.h"
#include "NavSourceChoice.h"
#include "sdk/packageInfo.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

// Where the sonar is, on the GUI thread: takes the readings of the
// receivers and of the head's own header fields, picks per quantity the
// origin NavSourceChoice names (position, heading, attitude; altitude, speed
// and course go with the position), and places the head from an outside
// source's position by the mounting offsets. The head's own position needs
// no offset. Values of a stale origin stay readable, marked stale.
class NavState : public QObject {
    Q_OBJECT
public:
    using Origin = NavSourceChoice::Origin;
    using Quantity = NavSourceChoice::Quantity;
    using Freshness = NavSourceChoice::Freshness;
    // Milliseconds on a monotonic clock.
    using Clock = std::function<int64_t()>;
    // How often staleness is looked at without new readings.
    static constexpr int kRefreshMs = 500;

    explicit NavState(QObject *parent = nullptr);

    // While one lives, the changes made reach the watchers as one changed()
    // at its end: a batch of inputs, a replayed frame, the choices at once.
    class Batch {
    public:
        explicit Batch(NavState &state);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        NavState &m_state;
    };

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Where the head sits relative to an outside source's antenna.
    void setMounting(const NavGeodesy::Mounting &mounting);
    const NavGeodesy::Mounting &mounting() const { return m_mounting; }
    // The head's heading relative to an outside heading source's (degrees,
    // clockwise positive): a sonar mounted turned on the vessel.
    void setHeadingOffset(double degrees);
    double headingOffset() const { return m_headingOffset; }
    // Origin::None: automatic (see NavSourceChoice).
    void choose(Quantity quantity, Origin origin);
    // A quantity switched off shows nothing, from any origin.
    void switchOff(Quantity quantity, bool off);

    void takeReading(Origin origin, const NavReading &reading);
    // The origin's values are exactly `reading` from now on: a field it
    // lacks has none (a replay gives a source's whole state at each frame).
    void replaceReading(Origin origin, const NavReading &reading);
    // Nothing has come from any origin, as at the start; the choices stay.
    void forgetReadings();
    void takeHeader(const KtForwardSDK::packageInfo &header);
    void takeInputs(Origin origin, const QVector<NavInput> &inputs);

    NavSourceChoice::State state(Quantity quantity) const;
    // The head's position, after the mounting offsets for an outside source.
    std::optional<NavGeodesy::Point> position() const;
    std::optional<double> altitude() const;
    // The head's heading: an outside source's turned by the heading offset.
    std::optional<double> heading() const;
    // How the chosen position was fixed, when its source says.
    std::optional<NavReading::FixQuality> fixQuality() const;
    // The input type the chosen heading came from ("HDT"), or null.
    const char *headingInput() const;
    // Milliseconds since the chosen origin's last value of `quantity`.
    std::optional<int64_t> ageMs(Quantity quantity) const;
    std::optional<NavReading::Attitude> attitude() const;
    std::optional<double> speed() const;
    std::optional<double> course() const;

    // Looks at staleness now; changed() when a quantity's state moved.
    void refresh();

signals:
    // A value or a state changed.
    void changed();

private:
    const NavReading &keptOf(Quantity quantity) const;
    // Merges `reading` into the origin's kept values, noted at now().
    void keep(Origin origin, const NavReading &reading);
    int64_t now() const { return m_clock(); }
    // Notes the quantities' states and tells the watchers, or the open batch.
    void notify();
    std::array<NavSourceChoice::State, 3> states() const;
    // The vessel's heading, which turns the mounting offsets.
    std::optional<double> vesselHeading() const;

    Clock m_clock;
    NavSourceChoice m_choice;
    NavGeodesy::Mounting m_mounting;
    double m_headingOffset = 0;
    // The last value of each field from each origin, indexed by Origin
    // (None stays empty).
    std::array<NavReading, 4> m_kept;
    std::array<NavSourceChoice::State, 3> m_lastStates {};
    int m_batchDepth = 0;
    bool m_changedInBatch = false;
    QTimer m_refresh;
};
