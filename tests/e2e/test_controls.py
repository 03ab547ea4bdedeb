"""The operator controls against the simulated head, with real clicks, keys
and drags: the range typed into the settings panel and the brightness slider
reach the head and are restored after a restart; the language chosen in the
panel applies at once and at the next start; a developer station chooses one
of two sonars in the connection dialog. Screenshots of the open panel at each
level and two window sizes land in the artefacts."""

import faulthandler
import os
import re
import time
import unittest

from e2elib import (App, Process, Xvfb, artifact_dir, click, drag, keys, move, resize,
                    type_text)

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (10 + 25, 5 + 25)


class Geometry:
    """Where the panel's rows and the sliders lie in a window of the given
    size with the side panel open (the scene's own layout rules)."""

    FOOTER = 28

    def __init__(self, width, height):
        self.w = width
        self.h = height - self.FOOTER
        ratio = 0.36 if width <= 1024 else (0.3 if width <= 1440 else 0.25)
        self.panel_x = width - width * ratio
        self.content_y = 6 + self.h * 0.055
        self.row_width = width * ratio - 12 - 20 - 4
        self.main_width = width - width * ratio

    def row_y(self, index, first=None):
        top = self.content_y + 10 if first is None else first
        return int(top + index * 46 + 18)

    def control_left(self):
        return self.panel_x + 16 + self.row_width * 0.58 - 4

    def input_x(self):
        return int((self.control_left() + self.panel_x + 16 + self.row_width - 60) / 2)

    def set_x(self):
        return int(self.panel_x + 16 + self.row_width - 28)

    def combo_x(self):
        return int((self.control_left() + self.panel_x + 16 + self.row_width) / 2)

    def settings_button(self, visible_index):
        side = min(58, self.w * 0.05)
        return int(10 + visible_index * (side + 8) + side / 2), int(5 + side / 2)

    def brightness_row(self):
        """(left end, right end, y) of the brightness slider's track."""
        side = self.h * 0.05
        width = max(255, self.main_width * 0.382 * 0.85)
        y = self.h - 10 - side - 4 - side / 2
        left = 10 + side + side * 0.8 + 2
        right = 10 + width - side - side * 0.8 - 2
        return int(left + 10), int(right - 10), int(y)


def commands(log, code):
    return re.findall(rf"command {code} : (.*)", log)


class ControlsTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        # These tests restart the viewer: a longer leash than one start needs.
        faulthandler.dump_traceback_later(200, exit=True)
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.procs = []

    def tearDown(self):
        for proc in reversed(self.procs):
            proc.kill()
        self.xvfb.close()

    def sim(self, address, name, log):
        sim = Process([SIM, "--bind", address, "--name", name], os.path.join(self.out, log))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        return sim

    def app(self, workdir=None, args=()):
        app = App(VIEWER, self.xvfb.name, workdir=workdir, args=args)
        self.procs.append(app)
        return app

    def shot(self, window, name):
        path = os.path.join(self.out, name)
        self.xvfb.screenshot(window, path)
        return path

    def close(self, app, window):
        self.xvfb.close_window(window)
        self.assertEqual(app.wait_exit(timeout=15), 0, app.text())
        self.procs.remove(app)
        app.log.close()

    def connect(self, app, window, device):
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 600, 400)
        app.wait_log(f"qml: 提示： 已连接：{device}", timeout=25)

    def test_standard_range_brightness_restore_and_language(self):
        sim = self.sim(os.environ["VV_PEER_IP"], "VTSIM-CTRL", "controls-sonar-sim.log")
        app = self.app()
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        geo = Geometry(1024, 768)

        self.connect(app, window, "VTSIM-CTRL")
        # The restore of the first connection ends by switching the transmitter off.
        sim.wait_log("transmit power 0", timeout=15)

        # Settings: the seventh visible button of the standard user's row.
        click(self.xvfb.name, window, *geo.settings_button(6))
        time.sleep(0.8)
        self.shot(window, "controls-standard-panel.png")

        # Range row (the fourth): type 30 and press the set button.
        click(self.xvfb.name, window, geo.input_x(), geo.row_y(3))
        keys(self.xvfb.name, "ctrl+a")
        type_text(self.xvfb.name, "30")
        click(self.xvfb.name, window, geo.set_x(), geo.row_y(3))
        sim.wait_log("range 30 m", timeout=10)
        # Frames after it carry 30 m: the fan's labels say so.
        time.sleep(3)
        self.shot(window, "controls-range-30m.png")
        # The settings files live in the user's config folder.
        with open(os.path.join(app.workdir, "config", "vantorviewer", "advanceConfig.ini")) as f:
            self.assertIn("curDist=30", f.read())

        # Drag the brightness slider to its lower end.
        before = commands(sim.text(), 24)
        left, right, y = geo.brightness_row()
        drag(self.xvfb.name, window, right, y, left - 30, y)
        deadline = time.time() + 10
        while time.time() < deadline and len(commands(sim.text(), 24)) == len(before):
            time.sleep(0.2)
        sent = commands(sim.text(), 24)
        self.assertGreater(len(sent), len(before), sim.text()[-2000:])
        brightness = sent[-1]
        self.shot(window, "controls-brightness.png")

        # English from the panel's language row (the last of the list).
        click(self.xvfb.name, window, geo.combo_x(), geo.row_y(5))
        time.sleep(0.4)
        keys(self.xvfb.name, "Down", "Return")
        # The footer's connection state changes language at once.
        app.wait_log("qml: 状态： Connected", timeout=5)
        time.sleep(0.8)
        move(self.xvfb.name, window, *CONNECT)
        time.sleep(0.8)
        self.shot(window, "controls-english.png")

        # Restart in the same directory and connect again: English from the
        # start, and the restore sends the range and brightness chosen last.
        self.close(app, window)
        mark = len(sim.text())
        app = self.app(workdir=app.workdir)
        window = self.xvfb.wait_window("Vantorviewer")
        time.sleep(1.5)
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 600, 400)
        app.wait_log("qml: 状态： Connecting", timeout=10)
        app.wait_log("qml: 提示： Connected: VTSIM-CTRL", timeout=25)
        # The restore ends by switching the transmitter off.
        deadline = time.time() + 20
        while time.time() < deadline and "transmit power 0" not in sim.text()[mark:]:
            time.sleep(0.2)
        restored = sim.text()[mark:]
        self.assertIn(brightness, commands(restored, 24), restored)
        self.assertIn("range 30 m", commands(restored, 9), restored)
        self.shot(window, "controls-english-restart.png")

    def test_developer_chooses_the_second_sonar(self):
        self.sim(os.environ["VV_PEER_IP"], "VTSIM-FIRST", "controls-sim-first.log")
        second = self.sim(os.environ["VV_PEER2_IP"], "VTSIM-SECOND", "controls-sim-second.log")
        app = self.app(args=("--user-level", "developer"))
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 600, 300)
        # Both heads answer the search, which asks every 3 s.
        time.sleep(7)
        self.shot(window, "controls-developer-dialog.png")
        # The dialog is centred on the 1024 x 740 content area, 450 x 333.
        dx, dy, dw, dh = (1024 - 450) / 2, (740 - 333) / 2, 450, 333
        body = dy + dh * 0.1 + 8
        list_h = (dh - dh * 0.1 - 8) * 0.7
        entry_h = list_h / 3
        second_entry = (int(dx + dw / 2), int(body + 6 + entry_h * 1.5))
        click(self.xvfb.name, window, *second_entry)
        time.sleep(0.3)
        button_y = int(body + 6 + list_h + 8 + 10)
        click(self.xvfb.name, window, int(dx + dw - 10 - 45), button_y)
        app.wait_log("提示： 已连接：VTSIM-SECOND", timeout=20)
        second.wait_log("connected", timeout=5)
        time.sleep(2)
        self.shot(window, "controls-developer-second.png")

    def test_panel_screenshots(self):
        self.sim(os.environ["VV_PEER_IP"], "VTSIM-SHOT", "controls-sim-shots.log")
        for level, visible_index in (("standard", 6), ("special", 7), ("developer", 7)):
            for size in ((1024, 768), (1920, 1080)):
                app = self.app(args=("--user-level", level))
                window = self.xvfb.wait_window("Vantorviewer")
                app.wait_log("qml: 状态： 未连接")
                # A window just mapped may not take input yet.
                time.sleep(1.5)
                if size != (1024, 768):
                    resize(self.xvfb.name, window, *size)
                    time.sleep(1)
                geo = Geometry(*size)
                click(self.xvfb.name, window, *geo.settings_button(visible_index))
                time.sleep(1)
                move(self.xvfb.name, window, 5, size[1] - 100)
                name = f"controls-panel-{level}-{size[0]}x{size[1]}"
                self.shot(window, name + ".png")
                if level != "standard":
                    # The other two tabs.
                    tab_y = int(geo.content_y + (geo.h * 0.945 - 12) * 0.04)
                    tab_w = (size[0] - geo.panel_x - 12) / 3
                    for tab in (0, 1):
                        click(self.xvfb.name, window, int(geo.panel_x + 6 + tab_w * (tab + 0.5)), tab_y)
                        time.sleep(0.6)
                        self.shot(window, f"{name}-tab{tab}.png")
                self.close(app, window)


if __name__ == "__main__":
    unittest.main(verbosity=2)
