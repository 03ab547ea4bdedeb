/*
 * Converts between head-relative range and bearing and world coordinates for the scene. pose() is
 * the single gate: placed(), heading(), worldAt() and placeOf() each ask it anew, so nothing is
 * cached and a source gone stale shows at the next call. between() and positionText() do not use
 * it, since they work on given points. The control's signals are passed on as placementChanged,
 * which tells bindings to read again.
 */
#include "NavPlacement.h"

#include "NavControl.h"
#include "NavStatusText.h"

#include <QCoreApplication>

namespace {

using Quantity = NavSourceChoice::Quantity;
using Freshness = NavSourceChoice::Freshness;

} // namespace

NavPlacement::NavPlacement(NavControl &control, QObject *parent)
    : QObject(parent)
    , m_control(control)
{
    connect(&control, &NavControl::stateChanged, this, &NavPlacement::placementChanged);
    connect(&control, &NavControl::positionFormatChanged, this, &NavPlacement::placementChanged);
}

std::optional<NavPlacement::Pose> NavPlacement::pose() const
{
    const NavState &state = m_control.state();
    if (state.state(Quantity::Position).freshness != Freshness::Live
        || state.state(Quantity::Heading).freshness != Freshness::Live)
        return std::nullopt;
    const auto position = state.position();
    const auto heading = state.heading();
    if (!position || !heading)
        return std::nullopt;
    return Pose { *position, *heading };
}

bool NavPlacement::placed() const
{
    return pose().has_value();
}

double NavPlacement::heading() const
{
    const auto p = pose();
    // 0 is also a true north heading, so only placed() tells the two apart.
    return p ? p->heading : 0.0;
}

QVariantMap NavPlacement::worldAt(double range, double bearing) const
{
    const auto p = pose();
    // Negated so that a NaN range is refused along with a negative one; 0 passes.
    if (!p || !(range >= 0))
        return {};
    const NavGeodesy::Point point = NavGeodesy::pointAt(p->position, p->heading, bearing, range);
    return { { QStringLiteral("latitude"), point.latitude },
        { QStringLiteral("longitude"), point.longitude },
        { QStringLiteral("text"), positionText(point.latitude, point.longitude) } };
}

QVariantMap NavPlacement::placeOf(double latitude, double longitude) const
{
    const auto p = pose();
    if (!p)
        return {};
    const NavGeodesy::DistanceBearing db
        = NavGeodesy::between(p->position, { latitude, longitude });
    // Folded into (-180, 180]: bearing 350 with heading 10 gives 340, then -20, which is 20 to
    // port; exactly 180 stays.
    double relative = NavGeodesy::normalizedDegrees(db.bearing - p->heading);
    if (relative > 180)
        relative -= 360;
    return { { QStringLiteral("range"), db.distance }, { QStringLiteral("bearing"), relative } };
}

QVariantMap NavPlacement::between(
    double latitude1, double longitude1, double latitude2, double longitude2) const
{
    const NavGeodesy::DistanceBearing db
        = NavGeodesy::between({ latitude1, longitude1 }, { latitude2, longitude2 });
    // Only the text is rounded; the map's numbers keep full precision.
    const QString text = QCoreApplication::translate("NavPlacement", "%1 m，真方位 %2°")
                             .arg(db.distance, 0, 'f', 2)
                             .arg(db.bearing, 0, 'f', 1);
    return { { QStringLiteral("distance"), db.distance }, { QStringLiteral("bearing"), db.bearing },
        { QStringLiteral("text"), text } };
}

QString NavPlacement::positionText(double latitude, double longitude) const
{
    return NavStatusText::coordinates({ latitude, longitude },
        NavStatusText::PositionFormat(m_control.positionFormat()), NavStatusText::Precision::Mark);
}
