"""Pins in the live window: with the position and heading of an NMEA source
the pointer over the fan names its place; P drops a pin there, and the pin's
mark is drawn back at that point from its place in the world (the window's
texts are read from its text report, VV_TEXT_LAYOUT_FILE)."""

import os
import re
import unittest

from e2elib import App, Process, TextReport, Xvfb, artifact_dir, click, keys, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (10 + 25, 5 + 25)
NMEA_PORT = 10111
DDM = re.compile(r"(\d+)°(\d+\.\d{3,4})′([NS]) (\d+)°(\d+\.\d{3,4})′([EW])")
# Points of the window tried until one lies on the fan.
CANDIDATES = [(512, 400), (560, 450), (512, 300), (480, 350)]
# The pin button ends the function row of a standard user (eleventh button).
PIN_BUTTON = (10 + 10 * 59 + 25, 5 + 25)


class PinsTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.head = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-PINS",
                             "--head-fix", "off"],
                            os.path.join(self.out, "pins-head.log"))
        self.head.wait_log("sonar-sim ready")
        self.nmea = Process([SIM, "--bind", "127.0.0.1", "--name", "VTSIM-PINS-NMEA",
                             "--head-fix", "off", "--nmea-to", f"127.0.0.1:{NMEA_PORT}",
                             "--nav-rate", "2", "--track-lat", "30.5", "--track-lon", "122.25",
                             "--track-speed", "0", "--track-course", "45"],
                            os.path.join(self.out, "pins-nmea.log"))
        self.nmea.wait_log("sonar-sim ready")
        self.report = TextReport(os.path.join(self.out, "pins-texts.json"))
        self.app = App(VIEWER, self.xvfb.name, args=("--nav", f"nmea-udp:{NMEA_PORT}"),
                       text_report=self.report)

    def tearDown(self):
        self.app.kill()
        self.nmea.kill()
        self.head.kill()
        self.xvfb.close()

    def texts(self):
        return self.report.texts()

    def wait_text(self, name, test, timeout):
        return self.report.wait(name, test, timeout)

    def test_key_drops_a_pin_at_the_pointed_point(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log(f"导航源已打开： nmea-udp:{NMEA_PORT}")
        click(self.xvfb.name, window, *CONNECT)
        self.app.wait_log("qml: 状态： 已连接", timeout=25)
        self.assertIsNotNone(self.wait_text("c_navHeadingLine", lambda t: "(NMEA" in t, 15))

        self.xvfb.screenshot(window, os.path.join(self.out, "pins-before.png"))
        pointed = None
        for x, y in CANDIDATES:
            move(self.xvfb.name, window, x - 1, y)
            move(self.xvfb.name, window, x, y)
            pointed = self.wait_text("pointerPosition", lambda t: DDM.search(t), 3)
            if pointed:
                break
        self.assertIsNotNone(pointed, f"no point of the fan found; texts {list(self.texts())}")
        self.assertNotIn("pinLabel1", self.texts())

        keys(self.xvfb.name, "p")
        label = self.wait_text("pinLabel1", lambda t: t == "1", 10)
        self.assertIsNotNone(label, list(self.texts()))
        self.xvfb.screenshot(window, os.path.join(self.out, "pins-dropped.png"))
        # The mark's label starts 10 px right of and above the pinned point,
        # put there again from the pin's place in the world.
        self.assertLess(abs(label["x"] - (x + 10)), 4, label)
        self.assertLess(label["y"] + label["height"], y)
        self.assertGreater(label["y"] + label["height"], y - 20, label)
        self.app.wait_log("已放置图钉 1：" + DDM.search(pointed["text"]).group(0), timeout=5)

        # The pin button shows the list and makes a click on the fan drop the next pin.
        click(self.xvfb.name, window, *PIN_BUTTON)
        row = self.wait_text("pinPosition", lambda t: DDM.search(t), 5)
        self.assertIsNotNone(row, list(self.texts()))
        self.assertEqual(DDM.search(row["text"]).group(0), DDM.search(pointed["text"]).group(0))
        self.assertIsNotNone(self.wait_text("pinTime", lambda t: t.endswith(" UTC"), 5),
                             self.texts().get("pinTime"))
        click(self.xvfb.name, window, x, y - 60)
        self.assertIsNotNone(self.wait_text("pinLabel2", lambda t: t == "2", 5),
                             list(self.texts()))
        self.xvfb.screenshot(window, os.path.join(self.out, "pins-list.png"))


if __name__ == "__main__":
    unittest.main()
