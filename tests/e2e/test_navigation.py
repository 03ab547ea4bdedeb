"""Position and heading in the live window: a simulated head without a fix
of its own, and a second simulated head that only sends NMEA 0183 on the
loopback (found by no search, so the window connects to the first). The
status box shows the position, heading and speed that the NMEA carries, and
says "stale" within seconds once the NMEA stops. The window's texts are read
from its text report (VV_TEXT_LAYOUT_FILE), as the layout checks do."""

import os
import re
import time
import unittest

from e2elib import App, Process, TextReport, Xvfb, artifact_dir, click, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (10 + 25, 5 + 25)
NMEA_PORT = 10110
# The simulated vessel stands still south-west of the meridian and equator,
# heading 87.3°.
LATITUDE, LONGITUDE, COURSE = -33.5125, -70.2375, 87.3
DDM = re.compile(r"(\d+)°(\d+\.\d{3})′([NS]) (\d+)°(\d+\.\d{3})′([EW])")


def degrees(whole, minutes, hemisphere):
    value = int(whole) + float(minutes) / 60
    return -value if hemisphere in "SW" else value


class NavigationTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.head = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-NAV",
                             "--head-fix", "off"],
                            os.path.join(self.out, "navigation-head.log"))
        self.head.wait_log("sonar-sim ready")
        self.nmea = Process([SIM, "--bind", "127.0.0.1", "--name", "VTSIM-NMEA",
                             "--head-fix", "off", "--nmea-to", f"127.0.0.1:{NMEA_PORT}",
                             "--nav-rate", "2", "--track-lat", str(LATITUDE),
                             "--track-lon", str(LONGITUDE), "--track-speed", "0",
                             "--track-course", str(COURSE)],
                            os.path.join(self.out, "navigation-nmea.log"))
        self.nmea.wait_log("sonar-sim ready")
        self.report = TextReport(os.path.join(self.out, "navigation-texts.json"))
        self.app = App(VIEWER, self.xvfb.name, args=("--nav", f"nmea-udp:{NMEA_PORT}"),
                       text_report=self.report)

    def tearDown(self):
        self.app.kill()
        self.nmea.kill()
        self.head.kill()
        self.xvfb.close()

    def lines(self):
        """The status box's navigation lines by object name, from the report
        (rewritten every 300 ms)."""
        return {name: t["text"] for name, t in self.report.texts().items()
                if name.startswith("c_nav")}

    def wait_line(self, name, test, timeout):
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            seen = self.lines().get(name)
            if seen is not None and test(seen):
                return seen
            time.sleep(0.3)
        self.fail(f"{name} never matched; last {seen!r}, all {self.lines()}")

    def test_position_then_stale(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        self.app.wait_log(f"导航源已打开： nmea-udp:{NMEA_PORT}")
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 700, 700)
        self.app.wait_log("qml: 状态： 已连接", timeout=25)
        self.assertIn("VTSIM-NAV", self.app.text())

        position = self.wait_line("c_navPositionLine",
                                  lambda t: DDM.search(t) is not None and "过时" not in t, 15)
        self.assertTrue(position.startswith("位置："), position)
        m = DDM.search(position)
        # The sentences carry four decimals of a minute, the box three.
        self.assertAlmostEqual(degrees(*m.group(1, 2, 3)), LATITUDE, delta=0.0006 / 60)
        self.assertAlmostEqual(degrees(*m.group(4, 5, 6)), LONGITUDE, delta=0.0006 / 60)
        lines = self.lines()
        self.assertEqual(lines.get("c_navHeadingLine"), f"航向：{COURSE:.1f}° (NMEA HDT)", lines)
        self.assertEqual(lines.get("c_navQualityLine"), "定位质量：GPS", lines)
        self.assertEqual(lines.get("c_navSpeedLine"), "航速：0.0 kn", lines)
        self.assertRegex(lines.get("c_navAgeLine", ""), r"^定位时间：[0-2] 秒前$")
        self.xvfb.screenshot(window, os.path.join(self.out, "navigation-live.png"))

        # The NMEA stops; the head goes on. Stale 3 s after the last fix.
        self.nmea.kill()
        stopped = time.time()
        stale = self.wait_line("c_navPositionLine", lambda t: t.startswith("位置：定位过时 "), 8)
        self.assertGreater(time.time() - stopped, 2.0)
        self.assertEqual(DDM.search(stale).group(0), m.group(0), stale)
        self.assertTrue(self.lines().get("c_navHeadingLine", "").startswith("航向：过时 "),
                        self.lines())
        self.xvfb.screenshot(window, os.path.join(self.out, "navigation-stale.png"))


if __name__ == "__main__":
    unittest.main()
