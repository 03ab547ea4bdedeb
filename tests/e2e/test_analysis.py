"""The analysis views against the simulated head, with real clicks: DOA
spectra show as the two-panel waterfall with its rulers; two clicks of the
ranging tool on a beam-data fan give the distance and bearing the picture's
geometry says; with obstacle avoidance switched on in the display settings,
PNG frames bring their target marks and the target table."""

import math
import os
import re
import time
import unittest

import subprocess

from e2elib import App, Process, Xvfb, artifact_dir, click, colour_share, mean_brightness, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
BACKGROUND = "srgb(0,29,65)"
RULER_WHITE = "#bfc7d0"
# The window opens at 1024 x 768; the image area is everything above the
# 28-pixel footer, at a pixel ratio of 1 under Xvfb.
WIDTH, HEIGHT = 1024, 768 - 28
MARGIN = 0.08
# Buttons of the developer level's row, before a connection: connect, start,
# transmit, record, play back, ranging, screenshot, settings.
RANGING, SETTINGS = 5, 7
RANGE = 60.0


def button(index):
    side = min(58, WIDTH * 0.05)
    return int(10 + index * (side + 8) + side / 2), int(5 + side / 2)


def bright_pixels(png, x, y, w, h):
    """Pixels of the region whose three channels are all above 200."""
    raw = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "rgb:-"], capture_output=True, check=True, timeout=30).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3) if min(raw[i], raw[i + 1], raw[i + 2]) > 200)


def beam_fan_geometry(range_m):
    """Apex (x, y) and pixels per metre of a 120-degree beam-data fan in the
    image area: the fan image is the chord of a 486.4-pixel radius wide and
    486 rows high, fitted into the area less its margins."""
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


class AnalysisTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.sim = None
        self.app = App(VIEWER, self.xvfb.name, args=("--user-level", "developer"))

    def tearDown(self):
        self.app.kill()
        if self.sim:
            self.sim.kill()
        self.xvfb.close()

    def start_sim(self, name, *args):
        if self.sim:
            self.sim.kill()
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--stream-to",
                            os.environ["VV_HOST_IP"] + ":5008", "--autostart", *args],
                           os.path.join(self.out, f"analysis-sim-{name}.log"))
        self.sim.wait_log("sonar-sim ready")

    def shot_until(self, window, name, condition, timeout=15):
        path = os.path.join(self.out, name)
        deadline = time.time() + timeout
        while True:
            self.xvfb.screenshot(window, path)
            if condition(path) or time.time() > deadline:
                return path
            time.sleep(0.5)

    def test_doa_ranging_and_targets(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        self.app.wait_log("接收声纳udp 数据的端口：")
        time.sleep(1)

        # DOA: two panels side by side over most of the area, a gap of
        # background between them and white rulers below them.
        self.start_sim("doa", "--doa", "--work-mode", "3", "--doa-bins", "64")
        v = 1.7 * MARGIN * HEIGHT
        panel_w = (WIDTH - 2 * 16 - 24) / 2
        left_panel = (30, int(v + 20), int(panel_w - 40), 200)
        right_panel = (int(16 + panel_w + 24 + 10), int(v + 20), int(panel_w - 40), 200)
        gap = (int(16 + panel_w + 4), int(v + 20), 16, 200)
        # Ticks and labels just below the panels; the image area is drawn at
        # twice its size and scaled down, so white arrives as a light grey.
        rulers = (16, int(HEIGHT - v - 6), WIDTH - 32, 30)

        def doa_shown(path):
            return (colour_share(path, *left_panel, BACKGROUND, "2%") < 0.05
                    and colour_share(path, *right_panel, BACKGROUND, "2%") < 0.05
                    and colour_share(path, *gap, BACKGROUND, "2%") > 0.9
                    and colour_share(path, *rulers, RULER_WHITE, "15%") > 0.02)

        doa = self.shot_until(window, "analysis-doa.png", doa_shown)
        self.assertTrue(doa_shown(doa), doa)

        # Ranging on a beam-data fan of known range: the read-out follows the
        # geometry of the fitted fan.
        self.start_sim("beams", "--range", str(int(RANGE)))
        ox, oy, ratio = beam_fan_geometry(RANGE)
        fan_centre = (int(ox - 20), int(oy - ratio * RANGE * 0.5), 40, 40)
        fan = self.shot_until(window, "analysis-beams.png",
                              lambda p: colour_share(p, *fan_centre, BACKGROUND, "2%") < 0.2)
        self.assertLess(colour_share(fan, *fan_centre, BACKGROUND, "2%"), 0.2, fan)
        time.sleep(1)
        click(self.xvfb.name, window, *button(RANGING))
        time.sleep(0.5)
        start = (int(ox), int(oy - ratio * 10))
        end = (int(ox + 150), int(oy - ratio * 40))
        click(self.xvfb.name, window, *start)
        time.sleep(0.3)
        click(self.xvfb.name, window, *end)
        self.app.wait_log("测距：", timeout=5)
        move(self.xvfb.name, window, 5, 700)
        self.xvfb.screenshot(window, os.path.join(self.out, "analysis-ranging.png"))
        line = next(l for l in self.app.text().splitlines() if "测距：" in l)
        m = re.search(r"(-?[\d.]+)m,(-?[\d.]+)m,(-?[\d.]+)m,(-?[\d.]+)°", line)
        self.assertIsNotNone(m, line)
        x, y, distance, bearing = (float(g) for g in m.groups())
        expected_distance = math.hypot(end[0] - start[0], end[1] - start[1]) / ratio
        expected_x = (end[0] - ox) / ratio
        expected_y = (oy - end[1]) / ratio
        expected_bearing = math.degrees(math.atan2(expected_x, expected_y))
        self.assertAlmostEqual(distance, expected_distance, delta=0.02 * expected_distance, msg=line)
        self.assertAlmostEqual(x, expected_x, delta=0.3, msg=line)
        self.assertAlmostEqual(y, expected_y, delta=0.3, msg=line)
        self.assertAlmostEqual(bearing, expected_bearing, delta=0.5, msg=line)
        click(self.xvfb.name, window, *button(RANGING))

        # Obstacle targets of PNG frames, switched on in the display settings
        # (the panel opens on that tab and stays open beside the picture): the
        # target table and the marks appear. The head's picture is kept dark,
        # so that the white marks stand out.
        self.start_sim("targets", "--data-source", "3", "--range", str(int(RANGE)),
                       "--brightness", "0")
        click(self.xvfb.name, window, *button(SETTINGS))
        time.sleep(2)
        main_width = WIDTH - WIDTH * 0.36
        table = (int(main_width * 0.7) + 12, 150, int(main_width * 0.3) - 24, 200)
        marks_area = (20, 110, int(main_width * 0.7) - 30, 430)
        # The dark frames of the head have replaced the bright beam fan.
        fan_inside = (150, 250, 200, 100)
        before = self.shot_until(window, "analysis-targets-off.png",
                                 lambda p: mean_brightness(p, *fan_inside) < 0.1)
        self.assertLess(mean_brightness(before, *fan_inside), 0.1, before)
        self.assertLess(mean_brightness(before, *table), 0.3, before)
        dark = bright_pixels(before, *marks_area)
        h = HEIGHT
        content_y = 6 + h * 0.055
        row_width = WIDTH * 0.36 - 12 - 20 - 4
        list_top = content_y + (h * 0.945 - 12) * 0.08 + 10
        # The obstacle switch: the third row (projection, web view, obstacles).
        switch = (int(main_width + 16 + row_width - 36), int(list_top + 2 * 46 + 18))
        click(self.xvfb.name, window, *switch)
        move(self.xvfb.name, window, 5, 700)

        def targets_shown(path):
            return (mean_brightness(path, *table) > 0.45
                    and bright_pixels(path, *marks_area) > dark + 30)

        shown = self.shot_until(window, "analysis-targets.png", targets_shown)
        # The table: a pale panel over the top right of the picture.
        self.assertGreater(mean_brightness(shown, *table), 0.45, shown)
        # The marks: square outlines of some 10 pixels a side.
        self.assertGreater(bright_pixels(shown, *marks_area), dark + 30, shown)

if __name__ == "__main__":
    unittest.main(verbosity=2)
