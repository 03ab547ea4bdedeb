"""Losses the window tells of, at every user level, against the simulated
head: a head that stops sending while started shows "无数据" (no data) in the
footer until its frames come back; a head that goes away shows as lost
("声纳已断开") in the footer, and in the status box, at the developer level too.
A screenshot of the window with the loss lands in the artefacts per level."""

import os
import signal
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, colour_share, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
# The button row at 1024 wide: squares of 51.2 px, 8 apart, from x 10, y 5.
SIDE = min(58, 1024 * 0.05)
CONNECT = (int(10 + SIDE / 2), int(5 + SIDE / 2))
START = (int(10 + SIDE + 8 + SIDE / 2), int(5 + SIDE / 2))
# The connection dialog, centred on the 1024 x 740 content area, 450 x 333.
DX, DY, DW, DH = (1024 - 450) / 2, (740 - 333) / 2, 450, 333
BODY = DY + DH * 0.1 + 8
LIST_H = (DH - DH * 0.1 - 8) * 0.7
FIRST_ENTRY = (int(DX + DW / 2), int(BODY + 6 + LIST_H / 6))
DIALOG_CONNECT = (int(DX + DW - 10 - 45), int(BODY + 6 + LIST_H + 8 + 10))
# The status box's lines at 18 px from y 66 (name, address, frame, time): the
# fifth holds the loss, in red.
FIFTH_LINE = (0, 66 + 8 + 4 * 23, 150, 22)
LOSS_RED = "#ff6060"

LEVELS = ("standard", "special", "developer")


class HeadLossTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1280x1024x24")
        self.procs = []

    def tearDown(self):
        for proc in reversed(self.procs):
            # A stopped head cannot end.
            if proc.proc.poll() is None:
                os.kill(proc.proc.pid, signal.SIGCONT)
            proc.kill()
        self.xvfb.close()

    def start(self, level):
        sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-LOSS"],
                      os.path.join(self.out, f"headloss-{level}-sonar-sim.log"))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        app = App(VIEWER, self.xvfb.name, args=("--user-level", level))
        self.procs.append(app)
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        time.sleep(1)
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 600, 700)
        if level != "standard":
            # The head answers the search, which asks every 3 s and lists
            # what answered at the end of each round; pick it, connect, start.
            time.sleep(7)
            click(self.xvfb.name, window, *FIRST_ENTRY)
            time.sleep(0.3)
            click(self.xvfb.name, window, *DIALOG_CONNECT)
        app.wait_log("qml: 提示： 已连接：VTSIM-LOSS", timeout=25)
        if level != "standard":
            time.sleep(2)  # the restore tells the head where to send
            click(self.xvfb.name, window, *START)
            app.wait_log("qml: 状态： 已启动", timeout=10)
        sim.wait_log("stream: sending to", timeout=15)
        time.sleep(2)
        return sim, app, window

    def wait_red(self, window, name):
        """A screenshot once the status box's fifth line shows the loss in red."""
        shot = os.path.join(self.out, name)
        deadline = time.time() + 10
        while True:
            self.xvfb.screenshot(window, shot)
            if colour_share(shot, *FIFTH_LINE, LOSS_RED) > 0.01 or time.time() > deadline:
                return shot
            time.sleep(0.5)

    def wait_count(self, app, needle, before, timeout=10):
        """Waits until the viewer's log holds `needle` more often than `before`."""
        deadline = time.time() + timeout
        while time.time() < deadline and app.text().count(needle) <= before:
            time.sleep(0.2)
        self.assertGreater(app.text().count(needle), before, app.text()[-3000:])

    def test_loss_shown_at_every_level(self):
        for level in LEVELS:
            with self.subTest(level=level):
                try:
                    self.loss_shown(level)
                finally:
                    for proc in reversed(self.procs):
                        if proc.proc.poll() is None:
                            os.kill(proc.proc.pid, signal.SIGCONT)
                        proc.kill()
                    self.procs = []

    def loss_shown(self, level):
        sim, app, window = self.start(level)
        if level == "developer":
            # No heartbeat at this level: a frozen head keeps its
            # connection, and only its silence tells.
            started = app.text().count("qml: 状态： 已启动")
            os.kill(sim.proc.pid, signal.SIGSTOP)
            app.wait_log("qml: 状态： 无数据", timeout=10)
            shot = self.wait_red(window, f"headloss-{level}-no-data.png")
            self.assertGreater(colour_share(shot, *FIFTH_LINE, LOSS_RED), 0.01, shot)
            os.kill(sim.proc.pid, signal.SIGCONT)
            # The frames come back, and with them the state the buttons set.
            self.wait_count(app, "qml: 状态： 已启动", started)
        lost = app.text().count("qml: 状态： 声纳已断开")
        sim.kill()
        self.procs.remove(sim)
        self.wait_count(app, "qml: 状态： 声纳已断开", lost)
        shot = self.wait_red(window, f"headloss-{level}-lost.png")
        # The status box names the loss too, in red below the frame's time.
        self.assertGreater(colour_share(shot, *FIFTH_LINE, LOSS_RED), 0.01, shot)


if __name__ == "__main__":
    unittest.main()
