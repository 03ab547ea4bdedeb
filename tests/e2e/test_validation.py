"""Typed settings against the simulated head, with real keys and clicks: a
text that breaks the range rule reaches the head neither by Return nor by
the set button, while the boundaries and an ordinary value arrive exactly.
The refused field with its limits beside it lands in the artefacts."""

import faulthandler
import os
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, keys, move, type_text
from test_controls import CONNECT, Geometry, commands

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
RANGE_ROW = 3  # the standard list: pressure, version, upgrade, range, ...


class ValidationTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        faulthandler.dump_traceback_later(200, exit=True)
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.procs = []

    def tearDown(self):
        for proc in reversed(self.procs):
            proc.kill()
        self.xvfb.close()

    def test_range_field_sends_only_valid_texts(self):
        # Work mode 0 of this head reaches 120 m.
        sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-RULES",
                       "--modes", "720:120"],
                      os.path.join(self.out, "validation-sonar-sim.log"))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        app = App(VIEWER, self.xvfb.name)
        self.procs.append(app)
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        geo = Geometry(1024, 768)
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 600, 400)
        app.wait_log("qml: 提示： 已连接：VTSIM-RULES", timeout=25)
        sim.wait_log("transmit power 0", timeout=15)
        click(self.xvfb.name, window, *geo.settings_button(6))
        time.sleep(0.8)

        def enter(text, way):
            click(self.xvfb.name, window, geo.input_x(), geo.row_y(RANGE_ROW))
            keys(self.xvfb.name, "ctrl+a", "BackSpace")
            if text.startswith("-"):
                # xdotool would read a leading minus as an option.
                keys(self.xvfb.name, "minus")
            if text.lstrip("-"):
                type_text(self.xvfb.name, text.lstrip("-"))
            if way == "return":
                keys(self.xvfb.name, "Return")
            else:
                click(self.xvfb.name, window, geo.set_x(), geo.row_y(RANGE_ROW))

        mark = len(sim.text())
        for text in ("-5", "1e8", "abc", "0.5", "120.5", ""):
            for way in ("return", "click"):
                enter(text, way)
                time.sleep(0.3)
        # The refused field keeps its text, red, with the limits beside it.
        enter("121", "click")
        move(self.xvfb.name, window, geo.input_x(), geo.row_y(RANGE_ROW))
        time.sleep(1.2)
        self.xvfb.screenshot(window, os.path.join(self.out, "validation-range-refused.png"))
        time.sleep(1.0)
        self.assertEqual(commands(sim.text()[mark:], 9), [], self.commands_since(sim, mark))

        # The boundaries and an ordinary value arrive exactly, by either way.
        for text, way in (("1", "return"), ("120", "click"), ("30.5", "return")):
            enter(text, way)
            sim.wait_log(f"range {text} m", timeout=10)
            # Let the frames carry it back, or the next value's change filter
            # compares with a stale range.
            time.sleep(2)
        self.assertEqual(commands(sim.text()[mark:], 9), ["range 1 m", "range 120 m", "range 30.5 m"],
                         self.commands_since(sim, mark))

    @staticmethod
    def commands_since(sim, mark):
        """The head's log from `mark` on without its heartbeats."""
        return "\n".join(line for line in sim.text()[mark:].splitlines() if "heartbeat" not in line)


if __name__ == "__main__":
    unittest.main()
