"""The link-health read-out against a simulated head that drops packets: the
status box grows a loss line, its tool tip holds the table, and the figures
are logged every ten seconds while data flows."""

import os
import re
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, colour_share, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (10 + 25, 5 + 25)
# Below the status box's four lines (name, address, frame, time) at 18 px:
# the fifth line, where the loss line appears.
FIFTH_LINE = (0, 66 + 8 + 4 * 23, 150, 22)
# Below the status box, where its tool tip opens, and the tool tips' colour.
TOOL_TIP = (20, 230, 250, 150)
TOOL_TIP_BASE = "srgb(255,255,220)"


class LinkHealthTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        # Without a fix of its own the head adds no position lines, and the
        # box's fifth line stays empty until data goes missing.
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-LOSS",
                            "--fault-drop", "0.05", "--head-fix", "off"],
                           os.path.join(self.out, "linkhealth-sonar-sim.log"))
        self.sim.wait_log("sonar-sim ready")
        self.app = App(VIEWER, self.xvfb.name)

    def tearDown(self):
        self.app.kill()
        self.sim.kill()
        self.xvfb.close()

    def test_loss_is_shown_and_logged(self):
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 700, 700)
        self.app.wait_log("qml: 状态： 已连接", timeout=20)

        # The loss line: yellow text where a clean link leaves the box's fifth line empty.
        deadline = time.time() + 15
        shot = os.path.join(self.out, "linkhealth-status-box.png")
        while time.time() < deadline:
            self.xvfb.screenshot(window, shot)
            if colour_share(shot, *FIFTH_LINE, "#ffff00") > 0.01:
                break
            time.sleep(0.5)
        self.assertGreater(colour_share(shot, *FIFTH_LINE, "#ffff00"), 0.01, shot)

        # Resting on the box shows the table as its tool tip (a pale box below
        # it), although the table changes twice a second.
        self.assertLess(colour_share(shot, *TOOL_TIP, TOOL_TIP_BASE, "3%"), 0.05, shot)
        move(self.xvfb.name, window, 40, 100)
        tip = os.path.join(self.out, "linkhealth-tooltip.png")
        deadline = time.time() + 5
        while time.time() < deadline:
            self.xvfb.screenshot(window, tip)
            if colour_share(tip, *TOOL_TIP, TOOL_TIP_BASE, "3%") > 0.5:
                break
            time.sleep(0.5)
        self.assertGreater(colour_share(tip, *TOOL_TIP, TOOL_TIP_BASE, "3%"), 0.5, tip)

        # Every ten seconds while data flows, one log line with what went missing.
        self.app.wait_log("链路：", timeout=25)
        line = next(l for l in self.app.text().splitlines() if "链路：" in l)
        missing = re.search(r"缺包 (\d+)", line)
        self.assertIsNotNone(missing, line)
        self.assertGreater(int(missing.group(1)), 0, line)


if __name__ == "__main__":
    unittest.main()
