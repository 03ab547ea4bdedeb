"""North-up in the live window: a simulated head streams a beam-data fan
without a fix of its own, a second one sends NMEA 0183 with the vessel
heading due east, and the display choice stored from an earlier run is
north-up. The fan turns about its apex so that its axis points right, a north
arrow shows, and the ranging tool drawn on the turned fan measures the
geodesic due east; once the heading goes stale the fan is head-up again."""

import math
import os
import re
import tempfile
import time
import unittest

from e2elib import App, Process, TextReport, Xvfb, artifact_dir, click, colour_share, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
BACKGROUND = "srgb(0,29,65)"
# The window opens at 1024 x 768; the image area is everything above the
# 28-pixel footer, at a pixel ratio of 1 under Xvfb.
WIDTH, HEIGHT = 1024, 768 - 28
MARGIN = 0.08
# Buttons of the developer level's row, before a connection: connect, start,
# transmit, record, play back, ranging, screenshot, settings.
RANGING = 5
RANGE = 60.0
NMEA_PORT = 10112
COURSE = 90.0


def button(index):
    side = min(58, WIDTH * 0.05)
    return int(10 + index * (side + 8) + side / 2), int(5 + side / 2)


def beam_fan_geometry(range_m):
    """Apex (x, y) and pixels per metre of a 120-degree beam-data fan in the
    image area (as in the analysis test)."""
    radius = 512 * 0.95
    w = int(math.sqrt(2 * radius ** 2 - 2 * radius ** 2 * math.cos(math.radians(120))))
    h = int(512 * 0.95)
    if WIDTH / HEIGHT > w / h:
        d = HEIGHT - 2 * MARGIN * HEIGHT
        apex_y = HEIGHT - MARGIN * HEIGHT
    else:
        d = (WIDTH - 2 * MARGIN * WIDTH) / w * h
        apex_y = (HEIGHT - d) / 2 + d
    return WIDTH / 2, apex_y, d / range_m


class NorthUpTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.head = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--stream-to",
                             os.environ["VV_HOST_IP"] + ":5008", "--autostart",
                             "--range", str(int(RANGE)), "--head-fix", "off"],
                            os.path.join(self.out, "northup-head.log"))
        self.head.wait_log("sonar-sim ready")
        self.nmea = Process([SIM, "--bind", "127.0.0.1", "--name", "VTSIM-NMEA",
                             "--head-fix", "off", "--nmea-to", f"127.0.0.1:{NMEA_PORT}",
                             "--nav-rate", "2", "--track-lat", "30", "--track-lon", "122",
                             "--track-speed", "0", "--track-course", str(COURSE)],
                            os.path.join(self.out, "northup-nmea.log"))
        self.nmea.wait_log("sonar-sim ready")
        workdir = tempfile.mkdtemp(prefix="vv-northup-")
        # The choice of an earlier run, as the display settings store it.
        store = os.path.join(workdir, "config", "vantorviewer")
        os.makedirs(store)
        with open(os.path.join(store, "vantorviewer.conf"), "w") as f:
            f.write("[Display]\norientation=north-up\n")
        self.report = TextReport(os.path.join(workdir, "texts.json"))
        self.app = App(VIEWER, self.xvfb.name, workdir=workdir,
                       args=("--user-level", "developer", "--nav", f"nmea-udp:{NMEA_PORT}"),
                       text_report=self.report)

    def tearDown(self):
        self.app.kill()
        self.nmea.kill()
        self.head.kill()
        self.xvfb.close()

    def texts(self):
        texts = self.report.texts()
        if not texts:
            return None  # no report yet
        arrow = texts.get("northArrowLabel")
        return [arrow["text"]] if arrow else []

    def wait_arrow(self, shown, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            seen = self.texts()
            if seen is not None and (seen == ["北"]) == shown:
                return
            time.sleep(0.3)
        self.fail(f"north arrow never {'shown' if shown else 'hidden'}: {self.texts()}")

    def shot_until(self, window, name, condition, timeout=15):
        path = os.path.join(self.out, name)
        deadline = time.time() + timeout
        while True:
            self.xvfb.screenshot(window, path)
            if condition(path) or time.time() > deadline:
                return path
            time.sleep(0.5)

    def test_fan_turns_while_the_heading_is_live(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log(f"导航源已打开： nmea-udp:{NMEA_PORT}")
        ox, oy, ratio = beam_fan_geometry(RANGE)
        # Half the range ahead of the head: up the screen head-up, to the
        # right north-up with the head facing east.
        up = (int(ox - 20), int(oy - ratio * RANGE * 0.5 - 20), 40, 40)
        right = (int(ox + ratio * RANGE * 0.5 - 20), int(oy - 20), 40, 40)

        def turned(path):
            return (colour_share(path, *right, BACKGROUND, "2%") < 0.2
                    and colour_share(path, *up, BACKGROUND, "2%") > 0.9)

        shot = self.shot_until(window, "northup-turned.png", turned, timeout=25)
        self.assertTrue(turned(shot), shot)
        self.wait_arrow(True, 5)

        # The ruler on the turned fan: from the apex to 20 m ahead, which is
        # on screen to the right; the geodesic runs due east.
        time.sleep(1)
        click(self.xvfb.name, window, *button(RANGING))
        time.sleep(0.5)
        click(self.xvfb.name, window, int(ox), int(oy))
        time.sleep(0.3)
        end = (int(ox + ratio * 20), int(oy))
        move(self.xvfb.name, window, *end)
        click(self.xvfb.name, window, *end)
        self.app.wait_log("大地线", timeout=5)
        self.xvfb.screenshot(window, os.path.join(self.out, "northup-ranging.png"))
        line = next(l for l in self.app.text().splitlines() if "测距：" in l)
        m = re.search(r"(-?[\d.]+)m,(-?[\d.]+)°", line)
        self.assertIsNotNone(m, line)
        # In the fan's own coordinates: straight ahead of the head.
        self.assertAlmostEqual(float(m.group(2)), 0.0, delta=0.5, msg=line)
        g = re.search(r"大地线 ([\d.]+) m，真方位 ([\d.]+)°", line)
        self.assertIsNotNone(g, line)
        self.assertAlmostEqual(float(g.group(1)), 20.0, delta=0.4, msg=line)
        self.assertAlmostEqual(float(g.group(2)), COURSE, delta=1.0, msg=line)
        click(self.xvfb.name, window, *button(RANGING))

        # The heading goes stale: the fan is head-up again and the arrow goes.
        self.nmea.kill()
        shot = self.shot_until(window, "northup-stale.png",
                               lambda p: colour_share(p, *up, BACKGROUND, "2%") < 0.2, timeout=10)
        self.assertLess(colour_share(shot, *up, BACKGROUND, "2%"), 0.2, shot)
        self.assertGreater(colour_share(shot, *right, BACKGROUND, "2%"), 0.9, shot)
        self.wait_arrow(False, 5)


if __name__ == "__main__":
    unittest.main()
