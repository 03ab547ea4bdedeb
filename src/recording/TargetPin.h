#pragma once

#include <QString>

#include <cstdint>

// A place in the world the user marked on the fan: numbered in the order
// dropped (1, 2, ...), with the UTC time it was dropped and an optional text.
struct TargetPin {
    int number = 0;
    double latitude = 0;
    double longitude = 0;
    uint64_t timeMs = 0;
    QString text;

    // A latitude and longitude that name a place on the earth (NaN fails
    // every comparison, so it names none).
    static bool isPlace(double latitude, double longitude)
    {
        return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
    }

    bool operator==(const TargetPin &o) const
    {
        return number == o.number && latitude == o.latitude && longitude == o.longitude
            && timeMs == o.timeMs && text == o.text;
    }
};
