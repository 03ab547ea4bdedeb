"""A recording that ends in a crash: a standard-user station connected to the
simulated head records (record button, save dialog answered by typing a
name) and is killed with SIGKILL a few seconds later. Every frame the
recorder wrote before the kill is there: vantorviewer-inspect reads them
without a gap in their numbers, vantorviewer-convert converts each whole one,
and a viewer started again plays back as many. Screenshot:
crash-recording-playback.png."""

import json
import os
import re
import signal
import subprocess
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, keys, move, type_text
from test_recording import CONNECT, FILE_NAME, OPEN, PLAYBACK, RECORD, FIRST_ENTRY, frame_numbers

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
INSPECT = os.environ["VV_INSPECT"]
CONVERT = os.environ["VV_CONVERT"]
RECORD_SECONDS = 3


class CrashRecordingTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-CRASH"],
                           os.path.join(self.out, "crash-recording-sonar-sim.log"))
        self.sim.wait_log("sonar-sim ready")
        self.app = App(VIEWER, self.xvfb.name)
        self.again = None

    def tearDown(self):
        self.app.kill()
        if self.again:
            self.again.kill()
        self.sim.kill()
        self.xvfb.close()

    def test_frames_written_before_a_kill_are_read(self):
        name = self.xvfb.name
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(name, window, *CONNECT)
        move(name, window, 700, 500)
        self.app.wait_log("qml: 提示： 已连接：VTSIM-CRASH", timeout=25)
        self.sim.wait_log("stream: sending to", timeout=15)
        time.sleep(1)

        click(name, window, *RECORD)
        time.sleep(1)
        click(name, window, *FILE_NAME)
        type_text(name, "e2e-crash")
        keys(name, "Return")
        time.sleep(0.5)
        if "保存文件：" not in self.app.text():
            click(name, window, *OPEN)
        self.app.wait_log("保存文件：", timeout=10)
        started = time.time()
        time.sleep(RECORD_SECONDS)
        os.kill(self.app.proc.pid, signal.SIGKILL)
        killed = time.time()
        self.app.proc.wait()
        path = os.path.join(self.app.recordings, "e2e-crash.DB")
        self.assertTrue(os.path.exists(path), self.app.text()[-3000:])
        size = os.path.getsize(path)

        # The inspector: whole frames, numbered without a gap, over the time
        # recorded; a record cut by the kill is reported, not counted.
        inspect = subprocess.run([INSPECT, "--json", path], capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual(inspect.returncode, 0, inspect.stderr)
        recording = json.loads(inspect.stdout)["recordings"][0]
        total = recording["total"]
        first, last = frame_numbers(path) if size >= 5800 else (0, -1)
        print(f"recorded {total['frames']} frames (numbers {first}..{last}) in "
              f"{killed - started:.2f} s before the kill; {size} bytes, "
              f"{total['trailingBytes']} trailing, warnings {recording['warnings']}")
        self.assertGreaterEqual(total["frames"], 10, total)
        self.assertEqual(total["frames"], last - first + 1, total)
        self.assertEqual(total["frameNumberGaps"], 0, total)
        self.assertEqual(total["zeroRecords"], 0, total)
        self.assertEqual(size - total["trailingBytes"], total["records"] * 5800, total)
        # Only the first frame may lack packets: the recording began inside it.
        self.assertLessEqual(total["framesMissingPackets"], 1, total)
        whole = total["frames"] - total["framesMissingPackets"]

        # The converter: every whole frame becomes a ping.
        convert = subprocess.run([CONVERT, "--to", "evd", path], capture_output=True, text=True,
                                 timeout=60)
        self.assertEqual(convert.returncode, 0, convert.stderr)
        pings = int(re.search(r": (\d+) pings written", convert.stdout).group(1))
        self.assertEqual(pings, whole, convert.stdout)

        # A viewer started again plays every frame back.
        self.again = App(VIEWER, self.xvfb.name, workdir=self.app.workdir)
        window = self.xvfb.wait_window("Vantorviewer")
        self.again.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(name, window, *PLAYBACK)
        time.sleep(1)
        click(name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        click(name, window, *OPEN)
        self.again.wait_log("回放文件总帧数：", timeout=15)
        played = int(re.search(r"回放文件总帧数： (-?\d+)", self.again.text()).group(1)) + 1
        move(name, window, 900, 300)
        time.sleep(1)
        self.xvfb.screenshot(window, os.path.join(self.out, "crash-recording-playback.png"))
        self.assertEqual(played, total["frames"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
