"""The main window against the simulated head: a real click on the connect
button connects a standard-user station, the footer, the status box and the
live fan image follow, and closing the window stops the head and switches its
transmitter off."""

import os
import time
import unittest

from e2elib import (App, Process, Xvfb, artifact_dir, click, colour_share, mean_brightness,
                    move, regions_differ, resize)

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
BACKGROUND = "srgb(0,29,65)"
# The connect button: first of the row at x 10, y 5, min(58, 0.05 x 1024) high.
CONNECT = (10 + 25, 5 + 25)
# The status box hangs from the left edge below the button row (left of
# the start-up sector's labels).
STATUS_BOX = (0, 66, 150, 120)
# Inside the fan of the simulated head (120 degrees): the middle, below the
# far arc and above the apex.
FAN_REGIONS = [(362, 250, 300, 250), (462, 135, 100, 30), (492, 560, 40, 40)]


class MainWindowTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-E2E"],
                           os.path.join(self.out, "mainwindow-sonar-sim.log"))
        self.sim.wait_log("sonar-sim ready")
        self.app = App(VIEWER, self.xvfb.name)

    def tearDown(self):
        self.app.kill()
        self.sim.kill()
        self.xvfb.close()

    def shot(self, window, name):
        path = os.path.join(self.out, name)
        self.xvfb.screenshot(window, path)
        return path

    def test_connect_show_live_image_and_close(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        # Xvfb has only Mesa's rasteriser: left to itself the viewer draws in software.
        forced = "--renderer opengl" in os.environ.get("VV_VIEWER_ARGS", "")
        self.app.wait_log("渲染器：opengl（--renderer opengl）" if forced
                          else "渲染器：software（auto, ")
        before = os.path.join(self.out, "mainwindow-before.png")
        self.assertEqual(self.xvfb.wait_pixel(window, 20, 300, BACKGROUND, before), BACKGROUND)
        # Before a connection the sector is empty and there is no status box.
        for region in FAN_REGIONS:
            self.assertGreater(colour_share(before, *region, BACKGROUND, "4%"), 0.8, before)
        self.assertLess(colour_share(before, *STATUS_BOX, "#ffff00"), 0.001, before)

        click(self.xvfb.name, window, *CONNECT)
        # Out of the way of the tool tips, without clicking.
        move(self.xvfb.name, window, 700, 700)
        self.app.wait_log("qml: 状态： 连接中", timeout=5)
        self.app.wait_log("qml: 状态： 已连接", timeout=20)
        self.app.wait_log("qml: 提示： 已连接：VTSIM-E2E", timeout=5)

        # The live picture covers the sector from the apex near the footer to
        # the arc near the top of the window.
        deadline = time.time() + 20
        live = None
        while time.time() < deadline:
            live = self.shot(window, "mainwindow-connected.png")
            if all(colour_share(live, *r, BACKGROUND, "4%") < 0.1 for r in FAN_REGIONS):
                break
            time.sleep(0.5)
        for region in FAN_REGIONS:
            self.assertLess(colour_share(live, *region, BACKGROUND, "4%"), 0.1, live)
        # The palette colours the echoes (orange table by default).
        self.assertGreater(mean_brightness(live, 112, 200, 800, 150), 0.1, live)

        # The status box is drawn with its yellow lines, and its frame number moves.
        self.assertGreater(colour_share(live, *STATUS_BOX, "#ffff00"), 0.01, live)
        time.sleep(1.5)
        later = self.shot(window, "mainwindow-connected-later.png")
        self.assertGreater(regions_differ(live, later, *STATUS_BOX), 0, later)

        # At 1920 x 1080 the picture is drawn again for the larger image area:
        # the fan reaches where the 1024-wide window had none of it.
        resize(self.xvfb.name, window, 1920, 1080)
        big_regions = [(860, 200, 200, 300), (300, 460, 60, 60), (1560, 460, 60, 60)]
        deadline = time.time() + 10
        big = None
        while time.time() < deadline:
            big = self.shot(window, "mainwindow-1920x1080.png")
            if all(colour_share(big, *r, BACKGROUND, "4%") < 0.1 for r in big_regions):
                break
            time.sleep(0.5)
        for region in big_regions:
            self.assertLess(colour_share(big, *region, BACKGROUND, "4%"), 0.1, big)

        # Closing the window stops the head and switches its transmitter off.
        # The window's closing handler does it through the command layer's
        # settings, which log what they send; the command layer's destructor
        # sends the same commands again, twice, without a log line. So the
        # handler shows as the logged stop and power-off after "关闭窗口" and
        # as a third stop and power-off at the head.
        sim_log_before = len(self.sim.text())
        app_log_before = len(self.app.text())
        self.xvfb.close_window(window)
        self.assertEqual(self.app.wait_exit(timeout=15), 0, self.app.text())
        app_closing = self.app.text()[app_log_before:]
        self.assertIn("关闭窗口", app_closing)
        after_close = app_closing[app_closing.index("关闭窗口"):]
        self.assertIn("启动： 0", after_close, after_close)
        self.assertIn("设置发射功率 0", after_close, after_close)
        self.assertLess(after_close.index("启动： 0"), after_close.index("设置发射功率 0"), after_close)
        closing = self.sim.text()[sim_log_before:]
        self.assertEqual(closing.count("command 6 : stopped"), 3, closing)
        self.assertEqual(closing.count("command 16 : transmit power 0"), 3, closing)


if __name__ == "__main__":
    unittest.main(verbosity=2)
