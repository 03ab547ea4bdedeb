#pragma once

#include "NavGeodesy.h"

#include <QObject>
#include <QVariantMap>

#include <optional>

class NavControl;

// The scene's link between the fan and the world: the position of a point
// given by its range and bearing from the head, the head-relative range and
// bearing of a point in the world (to draw a pin where it lies), and the
// distance and bearing between two points. It answers only while the
// position and the heading are both live: a stale or missing source places
// nothing, so the scene never shows a position as if it were known.
class NavPlacement : public QObject {
    Q_OBJECT
    // A live position and a live heading: the fan has a place in the world.
    Q_PROPERTY(bool placed READ placed NOTIFY placementChanged)
    // The head's heading in degrees true while placed, else 0.
    Q_PROPERTY(double heading READ heading NOTIFY placementChanged)

public:
    explicit NavPlacement(NavControl &control, QObject *parent = nullptr);

    bool placed() const;
    double heading() const;

    // The head's position and heading when both are live.
    struct Pose {
        NavGeodesy::Point position;
        double heading = 0;
    };
    std::optional<Pose> pose() const;

    // {latitude, longitude, text} of the point `range` metres from the head
    // at `bearing` degrees from its axis (starboard positive); {} unplaced.
    Q_INVOKABLE QVariantMap worldAt(double range, double bearing) const;
    // {range, bearing} of a world point relative to the head's axis
    // (bearing in (-180, 180], starboard positive); {} unplaced.
    Q_INVOKABLE QVariantMap placeOf(double latitude, double longitude) const;
    // {distance, bearing, text}: metres along the geodesic and degrees true
    // at the first point. Needs no live source: both points are given.
    Q_INVOKABLE QVariantMap between(
        double latitude1, double longitude1, double latitude2, double longitude2) const;
    // A position in the display's chosen format.
    Q_INVOKABLE QString positionText(double latitude, double longitude) const;

signals:
    // The head moved or turned, a source's state or the format changed.
    void placementChanged();

private:
    NavControl &m_control;
};
