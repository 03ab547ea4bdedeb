"""The pointed point's place in the world, in the live window: the simulated
head moves on a slow turn and sends its fix as NMEA 0183 to the viewer, and
a strong point target lies fixed in the world 50 m ahead of where the head
started. The test finds the target's bright spot in the picture, puts the
real pointer on it and reads the pointer's read-out ("pointerPosition"),
which must name the target's true position within 2 m.

The fixture (a moving head, its NMEA, the viewer showing the target) and the
helpers (finding the target on the screen, reading the pointer's read-out)
serve every check of positions on the moving picture."""

import json
import math
import os
import re
import subprocess
import tempfile
import time
import unittest

from e2elib import App, Process, TextReport, Xvfb, artifact_dir, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
NMEA_PORT = 10112
# The head's range: the target, 50 m ahead at the start, stays inside it.
RANGE = 60.0
# The track: 1 kn on a slow turn to starboard, south of the equator and
# west of Greenwich so that signs count. The read-out places the shown
# picture by the newest fix, while the picture itself is the last frames
# (two averaged, later still on a busy machine): at this speed the point
# under the pointer is off by a few decimetres, well inside the tolerance.
START_LAT, START_LON, COURSE, KNOTS, TURN = -33.5125, -70.2375, 30.0, 1.0, 0.3
TARGET_AHEAD = 50.0
POSITION = re.compile(r"(\d+\.\d+)°([NS]) (\d+\.\d+)°([EW])")
TOLERANCE = 2.0

# WGS84, for the short distances of the picture (metres; a local tangent
# plane is exact to well under a millimetre over 100 m).
A, F = 6378137.0, 1 / 298.257223563
E2 = F * (2 - F)


def radii(latitude):
    """Meridional and prime-vertical radii of curvature at a latitude."""
    s = math.sin(math.radians(latitude))
    w = math.sqrt(1 - E2 * s * s)
    return A * (1 - E2) / w ** 3, A / w


def offset(latitude, longitude, azimuth, distance):
    """The point `distance` metres from a point towards `azimuth` (degrees true)."""
    m, n = radii(latitude)
    north = distance * math.cos(math.radians(azimuth))
    east = distance * math.sin(math.radians(azimuth))
    return (latitude + math.degrees(north / m),
            longitude + math.degrees(east / (n * math.cos(math.radians(latitude)))))


def distance_between(a, b):
    """Metres from point a to point b, and the bearing there (degrees true)."""
    m, n = radii((a[0] + b[0]) / 2)
    north = math.radians(b[0] - a[0]) * m
    east = math.radians(b[1] - a[1]) * n * math.cos(math.radians((a[0] + b[0]) / 2))
    return math.hypot(north, east), math.degrees(math.atan2(east, north)) % 360


def track_at(seconds):
    """Where the simulated head is after `seconds` on the track, and its
    heading: the simulator's dead reckoning on its start's tangent plane."""
    v = KNOTS * 1852 / 3600
    c0, w = math.radians(COURSE), math.radians(TURN)
    north = v / w * (math.sin(c0 + w * seconds) - math.sin(c0))
    east = -v / w * (math.cos(c0 + w * seconds) - math.cos(c0))
    metres_per_degree = 111320.0
    return ((START_LAT + north / metres_per_degree,
             START_LON + east / (metres_per_degree * math.cos(math.radians(START_LAT)))),
            (COURSE + TURN * seconds) % 360)


def parse_position(text):
    m = POSITION.search(text)
    if not m:
        return None
    lat = float(m.group(1)) * (-1 if m.group(2) == "S" else 1)
    lon = float(m.group(3)) * (-1 if m.group(4) == "W" else 1)
    return lat, lon


TARGET = offset(START_LAT, START_LON, COURSE, TARGET_AHEAD)


class PointerPositionTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.addCleanup(self.xvfb.close)
        report = TextReport(os.path.join(self.out, "pointer-position-texts.json"))
        self.report = report.path
        workdir = tempfile.mkdtemp(prefix="vv-e2e-")
        # Positions in decimal degrees: five decimals are a metre.
        store = os.path.join(workdir, "config", "vantorviewer")
        os.makedirs(store)
        with open(os.path.join(store, "vantorviewer.conf"), "w") as f:
            f.write("[Display]\npositionFormat=degrees\n")
        self.app = App(VIEWER, self.xvfb.name, workdir=workdir,
                       args=("--nav", f"nmea-udp:{NMEA_PORT}"), text_report=report)
        self.addCleanup(self.app.kill)
        self.window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log(f"导航源已打开： nmea-udp:{NMEA_PORT}")
        self.app.wait_log("接收声纳udp 数据的端口：")
        # The head streams to the viewer from its start with the range given
        # (the viewer's range follows it); its headers carry no fix, so the
        # NMEA places the fan; small frames keep the picture's delay short
        # on a busy machine.
        self.head = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-TGT",
                             "--stream-to", os.environ["VV_HOST_IP"] + ":5008", "--autostart",
                             "--range", str(int(RANGE)),
                             "--track-lat", str(START_LAT), "--track-lon", str(START_LON),
                             "--track-course", str(COURSE), "--track-speed", str(KNOTS),
                             "--track-turn", str(TURN),
                             "--target-lat", f"{TARGET[0]:.9f}",
                             "--target-lon", f"{TARGET[1]:.9f}",
                             "--nmea-to", f"{os.environ['VV_HOST_IP']}:{NMEA_PORT}",
                             "--nav-rate", "10", "--head-fix", "off", "--beams", "256",
                             "--samples", "600"],
                            os.path.join(self.out, "pointer-position-head.log"))
        self.addCleanup(self.head.kill)
        self.head.wait_log("sonar-sim ready")
        # The head's scene clock starts with the program; near enough to
        # predict where to look for the target.
        self.head_started = time.time()

    # Reading the window.

    def texts(self, written_after=0.0):
        """The window's texts by object name from a report written after the
        given time, or None while there is none yet."""
        try:
            if os.stat(self.report).st_mtime <= written_after:
                return None
            with open(self.report) as f:
                return {t["objectName"]: t["text"] for t in json.load(f)["texts"]}
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def wait_texts(self, test, timeout, written_after=0.0):
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            texts = self.texts(written_after)
            if texts is not None:
                seen = texts
                if test(texts):
                    return texts
            time.sleep(0.05)
        self.fail(f"the window's texts never matched; last {seen}")

    def point_at(self, x, y, before=None, timeout=5):
        """Moves the real pointer to window coordinates and returns the
        window's texts from the first report that shows the read-out there:
        written after the move, with x and y other than `before`'s (the
        texts read at the pointer's last place)."""
        moved = time.time()
        move(self.xvfb.name, self.window, x, y)
        last = (before or {}).get("pointerXY")
        return self.wait_texts(lambda t: t.get("pointerXY", last) != last, timeout,
                               written_after=moved)

    def grab(self):
        """The window's pixels now: (width, height, RGB bytes by rows); quick,
        for the picture moves on."""
        x, y, width, height = self.xvfb._window_area(self.window)
        out = subprocess.run(["import", "-display", self.xvfb.name, "-window", "root",
                              "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8",
                              "ppm:-"], check=True, capture_output=True, timeout=30).stdout
        # P6 header: magic, width, height, maximum, each followed by one whitespace.
        fields = out.split(maxsplit=4)
        w, h = int(fields[1]), int(fields[2])
        return w, h, fields[4][:w * h * 3]

    def save(self, shot, name):
        w, h, pixels = shot
        subprocess.run(["convert", "-size", f"{w}x{h}", "-depth", "8", "rgb:-",
                        os.path.join(self.out, name)], input=pixels, check=True, timeout=30)

    def wait_picture(self, timeout=20):
        """Waits until the head's echoes fill the middle of the fan (the
        empty fan and the background have no red)."""
        deadline = time.time() + timeout
        while True:
            width, height, pixels = shot = self.grab()
            red = [pixels[(y * width + x) * 3] for y in range(380, 420, 4)
                   for x in range(480, 540, 4)]
            if sum(red) / len(red) > 60:
                return
            if time.time() > deadline:
                self.save(shot, "pointer-position-no-picture.png")
                self.fail("the head's picture never showed")
            time.sleep(0.2)

    # The picture's geometry and the target in it.

    def fan_geometry(self, texts):
        """Apex (window x, y) and pixels per metre, from the read-out's x and
        y at two pointer positions; `texts` were read at the pointer's last
        place. Returns them and the texts read at the last of the two."""
        readings = []
        for x, y in ((420, 300), (600, 420)):
            texts = self.point_at(x, y, texts)
            m = re.fullmatch(r"x (-?[\d.]+) m  y (-?[\d.]+) m", texts["pointerXY"])
            self.assertIsNotNone(m, texts["pointerXY"])
            readings.append((x, y, float(m.group(1)), float(m.group(2))))
        (x1, y1, mx1, my1), (x2, y2, mx2, my2) = readings
        ratio = (x2 - x1) / (mx2 - mx1)
        self.assertAlmostEqual(ratio, (y1 - y2) / (my2 - my1), delta=0.02 * ratio)
        return (x1 - mx1 * ratio, y1 + my1 * ratio, ratio), texts

    def find_target(self, geometry):
        """The window position of the brightest spot within a few metres of
        where the track puts the target now, where it was predicted, and the
        screenshot it is in."""
        ox, oy, ratio = geometry
        head, heading = track_at(time.time() - self.head_started)
        distance, azimuth = distance_between(head, TARGET)
        bearing = math.radians(azimuth - heading)
        px = ox + distance * math.sin(bearing) * ratio
        py = oy - distance * math.cos(bearing) * ratio
        shot = self.grab()
        width, height, pixels = shot
        reach = int(6 * ratio)
        x0, y0 = max(1, int(px) - reach), max(1, int(py) - reach)
        x1, y1 = min(width - 1, int(px) + reach), min(height - 1, int(py) + reach)
        self.assertTrue(x0 < x1 and y0 < y1,
                        f"the target's place ({px:.0f}, {py:.0f}) is off the window")
        # Brightness (r + g + b) of the region and its border, by rows.
        rows = {}
        for y in range(y0 - 1, y1 + 1):
            row = pixels[(y * width + x0 - 1) * 3:(y * width + x1 + 1) * 3]
            rows[y] = [row[i] + row[i + 1] + row[i + 2] for i in range(0, len(row), 3)]
        best = None
        for y in range(y0, y1):
            above, here, below = rows[y - 1], rows[y], rows[y + 1]
            for i in range(1, x1 - x0 + 1):
                # A 3 x 3 sum: one bright speckle pixel is no spot.
                level = (above[i - 1] + above[i] + above[i + 1] + here[i - 1] + here[i]
                         + here[i + 1] + below[i - 1] + below[i] + below[i + 1])
                if best is None or level > best[0]:
                    best = (level, x0 + i - 1, y)
        return best[1], best[2], (px, py), shot

    def pointer_on_target(self):
        """Waits for the picture and a placed fan, finds the target in the
        picture and puts the real pointer on it. Returns the pointer's window
        position and the window's texts read there; the screenshots are
        artefacts."""
        self.wait_picture()
        # The read-out names positions once the fix and the heading are live.
        self.point_at(512, 300, timeout=20)
        texts = self.wait_texts(
            lambda t: parse_position(t.get("pointerPosition", "")) is not None, 20)
        geometry, texts = self.fan_geometry(texts)
        x, y, predicted, shot = self.find_target(geometry)
        texts = self.point_at(x, y, texts)
        self.save(shot, "pointer-position-target.png")
        self.xvfb.screenshot(self.window, os.path.join(self.out, "pointer-position-read.png"))
        return (x, y), texts

    # The checks. Each starts the same moving head and viewer.

    def test_pointer_reads_the_target_position(self):
        (x, y), texts = self.pointer_on_target()
        read = parse_position(texts.get("pointerPosition", ""))
        self.assertIsNotNone(read, texts)
        error, _ = distance_between(read, TARGET)
        self.assertLess(error, TOLERANCE,
                        f"{error:.2f} m off: read {read} at ({x}, {y}), target {TARGET}, "
                        f"texts {texts}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
