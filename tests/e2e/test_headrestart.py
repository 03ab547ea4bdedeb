"""A head that restarts during a recording, against the simulated head: its
process is killed and a new one starts on the same address. A special
user's station connects again by itself (a developer connects again in the
connection dialog, without ending the recording), tells the new head where to
send and what the operator had set (range 25 m and brightness 18 instead of
the head's own 120 m and 16, started, transmitter on), and its frames come
back within 10 s. The recording goes on in the same series: vantorviewer-
inspect finds one recording, a time gap, the bookmark "head restarted" and
frames after it. Screenshots per level: headrestart-LEVEL-lost.png (the
loss, buttons off, the badge without data), headrestart-LEVEL-back.png."""

import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, keys, move, type_text

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
INSPECT = os.environ["VV_INSPECT"]
SIDE = min(58, 1024 * 0.05)


def button(index):
    return int(10 + index * (SIDE + 8) + SIDE / 2), int(5 + SIDE / 2)


CONNECT, START, TRANSMIT, RECORD = button(0), button(1), button(2), button(3)
# The connection dialog, centred on the 1024 x 740 content area, 450 x 333.
DX, DY, DW, DH = (1024 - 450) / 2, (740 - 333) / 2, 450, 333
BODY = DY + DH * 0.1 + 8
LIST_H = (DH - DH * 0.1 - 8) * 0.7
FIRST_ENTRY = (int(DX + DW / 2), int(BODY + 6 + LIST_H / 6))
DIALOG_CONNECT = (int(DX + DW - 10 - 45), int(BODY + 6 + LIST_H + 8 + 10))
# The save dialog's name field and its save button.
FILE_NAME = (455, 528)
SAVE = (658, 561)


class HeadRestartTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1280x1024x24")
        self.procs = []
        self.sim_args = [SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-RS"]

    def tearDown(self):
        for proc in reversed(self.procs):
            proc.kill()
        self.xvfb.close()

    def sim(self, log):
        sim = Process(self.sim_args, os.path.join(self.out, log))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        return sim

    def shot(self, window, name):
        path = os.path.join(self.out, name)
        self.xvfb.screenshot(window, path)
        return path

    def test_special_user_reconnects_by_itself(self):
        self.restart_during_recording("special")

    def test_developer_connects_again_in_the_dialog(self):
        self.restart_during_recording("developer")

    def pick_head(self, window):
        """The search lists what answered at the end of each 3 s round."""
        time.sleep(7)
        click(self.xvfb.name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        click(self.xvfb.name, window, *DIALOG_CONNECT)

    def restart_during_recording(self, level):
        name = self.xvfb.name
        first = self.sim(f"headrestart-{level}-sim-1.log")
        # The settings file holds what the operator chose last time.
        workdir = tempfile.mkdtemp(prefix="vv-e2e-")
        config = os.path.join(workdir, "config", "vantorviewer")
        os.makedirs(config)
        with open(os.path.join(config, "advanceConfig.ini"), "w") as f:
            f.write("[SonarSetting]\ncurDist=25\nbrightness=18\n")
        app = App(VIEWER, name, workdir=workdir, args=("--user-level", level))
        self.procs.append(app)
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        time.sleep(1)
        click(name, window, *CONNECT)
        move(name, window, 600, 700)
        self.pick_head(window)
        app.wait_log("qml: 提示： 已连接：VTSIM-RS", timeout=25)
        first.wait_log("range 25 m", timeout=10)
        first.wait_log("brightness 18", timeout=10)
        first.wait_log("transmit power 0", timeout=10)
        click(name, window, *START)
        first.wait_log("started", timeout=10)
        time.sleep(0.5)
        click(name, window, *TRANSMIT)
        first.wait_log("transmit power 255", timeout=10)
        first.wait_log("stream: sending to", timeout=10)

        click(name, window, *RECORD)
        time.sleep(1)
        click(name, window, *FILE_NAME)
        type_text(name, "restart")
        keys(name, "Return")
        time.sleep(0.5)
        if "保存文件：" not in app.text():
            click(name, window, *SAVE)
        app.wait_log("保存文件：", timeout=10)
        move(name, window, 600, 700)
        time.sleep(3)

        # The head's process ends without a word.
        lost = app.text().count("qml: 状态： 声纳已断开")
        os.kill(first.proc.pid, signal.SIGKILL)
        first.proc.wait()
        deadline = time.time() + 10
        while time.time() < deadline and app.text().count("qml: 状态： 声纳已断开") <= lost:
            time.sleep(0.2)
        self.assertGreater(app.text().count("qml: 状态： 声纳已断开"), lost, app.text()[-3000:])
        time.sleep(1.5)
        self.shot(window, f"headrestart-{level}-lost.png")

        second = self.sim(f"headrestart-{level}-sim-2.log")
        back = time.time()
        if level == "developer":
            # The connect button opens the dialog; the connection and the
            # recording are not broken off for it.
            click(name, window, *CONNECT)
            move(name, window, 600, 700)
            self.pick_head(window)
        second.wait_log("stream: sending to", timeout=10)
        if level == "developer":
            back = time.time()  # from the operator's connect
        # The first frame shown after the return is the one the recording marks.
        app.wait_log("记录中声纳重新连接，已添加书签", timeout=max(1.0, back + 10 - time.time()))
        print(f"frames again {time.time() - back:.1f} s after the head's return")
        # What the new head was told: the operator's state, not its own defaults.
        log = second.text()
        for said in ("range 25 m", "brightness 18", "started", "transmit power 255"):
            self.assertIn(said, log)
        time.sleep(3)
        self.shot(window, f"headrestart-{level}-back.png")

        click(name, window, *RECORD)
        app.wait_log("qml: 提示： 保存数据完成", timeout=10)
        path = os.path.join(app.recordings, "restart.DB")
        self.assertTrue(os.path.exists(path), app.text()[-3000:])
        inspect = subprocess.run([INSPECT, "--json", "--frames", path], capture_output=True,
                                 text=True, timeout=30)
        self.assertEqual(inspect.returncode, 0, inspect.stderr)
        with open(os.path.join(self.out, f"headrestart-{level}-inspect.json"), "w") as f:
            f.write(inspect.stdout)
        recordings = json.loads(inspect.stdout)["recordings"]
        self.assertEqual(len(recordings), 1)
        recording = recordings[0]
        total = recording["total"]
        self.assertGreaterEqual(total["timeGaps"], 1, total)
        marks = [m for m in recording["bookmarks"] if m["text"] == "head restarted"]
        self.assertEqual(len(marks), 1, recording["bookmarks"])
        mark = marks[0]["frame"]
        frames = recording["frameList"]
        # Frames before the gap, and the new head's frames from the mark on.
        self.assertGreater(mark, 10, frames[:3])
        self.assertGreater(len(frames) - mark, 10, len(frames))
        gap = frames[mark]["timeMs"] - frames[mark - 1]["timeMs"]
        self.assertGreater(gap, 1000, (frames[mark - 1], frames[mark]))
        # The head's frames carry the station's clock (the restore sets it):
        # the first one after the gap came within 10 s of the head's return.
        self.assertLess(frames[mark]["timeMs"] / 1000 - back, 10, frames[mark])


if __name__ == "__main__":
    unittest.main()
