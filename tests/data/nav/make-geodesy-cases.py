#!/usr/bin/python3
"""Writes geodesy-cases.txt: geodesic problems solved by GeographicLib's own
GeodSolve tool (Debian's geographiclib-tools), which the navigation geodesy's
test compares with to 0.01 m.

Lines (space-separated):
  direct  LAT LON AZIMUTH DISTANCE -> LAT2 LON2
  inverse LAT1 LON1 LAT2 LON2      -> AZIMUTH1 DISTANCE
  mount   LAT LON HEADING FORWARD STARBOARD -> LAT2 LON2
          (the head's position: the offsets turned by the heading into a
          north/east step, which GeodSolve then takes as a direct problem)
Run: /usr/bin/python3 tests/data/nav/make-geodesy-cases.py [--check]
"""

import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "geodesy-cases.txt")


def geodsolve(args, line):
    r = subprocess.run(["GeodSolve", "-p", "9"] + args, input=line + "\n", capture_output=True,
                       text=True, check=True)
    return r.stdout.split()


DIRECT = [
    (48.1173, 11.516666667, 0.0, 100.0),
    (48.1173, 11.516666667, 90.0, 100.0),
    (-33.80205667, 151.20946333, 274.07, 25.5),
    (59.008333333, 10.504166667, 135.0, 1234.5),
    (0.0, 179.9999, 90.0, 50.0),      # across the antimeridian
    (89.9999, 0.0, 0.0, 20.0),         # over the pole
    (-45.0, -60.0, 200.0, 150000.0),
    (10.0, 20.0, -30.0, 0.25),
]

INVERSE = [
    (48.1173, 11.516666667, 48.1182, 11.517666667),
    (-33.80205667, 151.20946333, -33.8, 151.21),
    (0.0, 179.9999, 0.0, -179.9999),
    (59.0, 10.5, 59.0, 10.5),
    (-45.0, -60.0, -46.2, -61.1),
    (10.0, 20.0, 10.0000001, 20.0000001),
]

MOUNT = [
    (48.1173, 11.516666667, 0.0, 2.5, 0.0),
    (48.1173, 11.516666667, 90.0, 2.5, -1.2),
    (-33.80205667, 151.20946333, 274.07, -3.0, 1.5),
    (59.008333333, 10.504166667, 359.5, 0.0, 4.0),
    (0.0, 179.99999, 45.0, 10.0, 10.0),
    (12.0, -70.0, 180.0, 0.0, 0.0),
]


def lines():
    out = []
    for lat, lon, azi, s in DIRECT:
        lat2, lon2, _ = geodsolve([], "%r %r %r %r" % (lat, lon, azi, s))
        out.append("direct %r %r %r %r %s %s" % (lat, lon, azi, s, lat2, lon2))
    for lat1, lon1, lat2, lon2 in INVERSE:
        azi1, _, s12 = geodsolve(["-i"], "%r %r %r %r" % (lat1, lon1, lat2, lon2))
        out.append("inverse %r %r %r %r %s %s" % (lat1, lon1, lat2, lon2, azi1, s12))
    for lat, lon, heading, fwd, stbd in MOUNT:
        h = math.radians(heading)
        north = fwd * math.cos(h) - stbd * math.sin(h)
        east = fwd * math.sin(h) + stbd * math.cos(h)
        azi = math.degrees(math.atan2(east, north))
        dist = math.hypot(north, east)
        lat2, lon2, _ = geodsolve([], "%r %r %r %r" % (lat, lon, azi, dist))
        out.append("mount %r %r %r %r %r %s %s" % (lat, lon, heading, fwd, stbd, lat2, lon2))
    return "\n".join(out) + "\n"


def main():
    text = lines()
    if "--check" in sys.argv[1:]:
        with open(OUT) as f:
            if f.read() != text:
                sys.exit("geodesy-cases.txt differs from what make-geodesy-cases.py writes")
        return
    with open(OUT, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
