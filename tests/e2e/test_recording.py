"""Recording and playback by real clicks: a standard-user station connected to
the simulated head records a few seconds (record button, save dialog answered
by typing a name), stops, disconnects, and plays the file back through the
playback button, its open dialog and the playback bar. The bar counts the
file's frames, the picture moves with them while the head is quiet, stands
still when paused and steps on with the next-frame button, and
vantorviewer-inspect finds in the file every frame the head numbered while
the button was down, as many as it sent in that time. Screenshots:
recording-dialog.png (the typed name), recording-open-dialog.png,
recording-playback.png, recording-playback-stepped.png (paused, one frame on;
the bar's frame count), recording-playback-ended.png."""

import json
import os
import re
import struct
import subprocess
import time
import unittest

from e2elib import (App, Process, Xvfb, artifact_dir, click, colour_share, keys, move,
                    regions_differ, type_text)

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
INSPECT = os.environ["VV_INSPECT"]
BAR_BACKGROUND = "#001d41"
# The standard user's button row in a 1024 x 768 window: connect, transmit,
# record, playback, ...; each button min(58, 0.05 x 1024) wide, 8 apart.
SIDE = 1024 * 0.05


def button(index):
    return int(10 + index * (SIDE + 8) + SIDE / 2), int(5 + SIDE / 2)


CONNECT, TRANSMIT, RECORD, PLAYBACK = button(0), button(1), button(2), button(3)
# The scene's file dialog, centred on the 1024 x 740 content area.
FILE_NAME = (455, 528)
OPEN = (658, 561)
# Its list: the recordings folder, where the dialog starts, holds just the record.
FIRST_ENTRY = (400, 300)
# The playback bar: the content area's width, 72 high at its bottom (740).
BAR = (0, 668, 1024, 72)
# Its buttons (previous, play/pause, next, speed, mark in, mark out,
# bookmark, export clip), 39 high and wide, 12 apart, centred below the
# frame slider.
BAR_BUTTONS_Y = 668 + 29 + 20
PAUSE = (int(512 - 4 * 39 - 3.5 * 12 + 39 + 12 + 19), BAR_BUTTONS_Y)
NEXT = (PAUSE[0] + 39 + 12, BAR_BUTTONS_Y)
# The frame slider's track, green as far as the playback has come.
SLIDER_TRACK = (12, 681, 1000, 2)
# "#21be2b" under the bar's opacity of 0.65.
PROGRESS = "srgb(64,171,79)"
RECORD_SIZE = 5800
# The middle of the fan.
FAN = (362, 250, 300, 250)
RECORD_SECONDS = 4


class RecordingTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-REC"],
                           os.path.join(self.out, "recording-sonar-sim.log"))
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

    def test_record_stop_and_play_back(self):
        name = self.xvfb.name
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(name, window, *CONNECT)
        move(name, window, 700, 500)
        self.app.wait_log("qml: 提示： 已连接：VTSIM-REC", timeout=25)
        self.sim.wait_log("stream: sending to", timeout=15)
        streaming = time.time()
        # The restore switches the transmitter off; on, the fan shows echoes.
        self.sim.wait_log("transmit power 0", timeout=15)
        # The input mask of the restore may still be up: try again until it takes.
        for attempt in range(5):
            time.sleep(1)
            click(name, window, *TRANSMIT)
            move(name, window, 700, 500)
            time.sleep(1)
            if "transmit power 255" in self.sim.text():
                break
        self.sim.wait_log("transmit power 255", timeout=5)
        time.sleep(1)

        # Record: the save dialog takes a typed name; the ".DB" is added.
        click(name, window, *RECORD)
        time.sleep(1)
        click(name, window, *FILE_NAME)
        type_text(name, "e2e-record")
        self.shot(window, "recording-dialog.png")
        keys(name, "Return")
        time.sleep(0.5)
        if "保存文件：" not in self.app.text():
            self.shot(window, "recording-dialog-named.png")
            click(name, window, *OPEN)
        self.app.wait_log("保存文件：", timeout=10)
        started = time.time()
        # A bookmark of the live picture: B, then Enter without a text.
        time.sleep(RECORD_SECONDS / 2)
        move(name, window, 900, 300)
        keys(name, "b")
        time.sleep(0.4)
        keys(name, "Return")
        time.sleep(max(0.0, RECORD_SECONDS - (time.time() - started)))
        click(name, window, *RECORD)
        stopped = time.time()
        self.app.wait_log("qml: 提示： 保存数据完成", timeout=10)
        path = os.path.join(self.app.recordings, "e2e-record.DB")
        self.assertTrue(os.path.exists(path), self.app.text()[-3000:])

        # Disconnect: the head stops and says how many frames it sent.
        click(name, window, *CONNECT)
        disconnected = time.time()
        move(name, window, 700, 500)
        self.sim.wait_log("stream: stopped", timeout=15)
        self.app.wait_log("qml: 状态： 未连接", timeout=10)
        head_frames = int(re.search(r"stream: stopped; frames (\d+)", self.sim.text()).group(1))

        # The file against the head: every frame it numbered while the button
        # was down is there whole, and as many as it sent in that time.
        inspect = subprocess.run([INSPECT, "--json", path], capture_output=True, text=True,
                                 timeout=30)
        self.assertEqual(inspect.returncode, 0, inspect.stderr)
        total = json.loads(inspect.stdout)["recordings"][0]["total"]
        first, last = frame_numbers(path)
        recorded = stopped - started
        streamed = disconnected - streaming
        expected = head_frames * recorded / streamed
        print(f"head: {head_frames} frames in {streamed:.2f} s; recorded {total['frames']} frames "
              f"(numbers {first}..{last}) over {total['durationSeconds']} s of "
              f"{recorded:.2f} s; expected {expected:.1f}")
        self.assertEqual(total["frames"], last - first + 1, total)
        self.assertEqual(total["frameNumberGaps"], 0, total)
        self.assertEqual(total["framesMissingPackets"], 0, total)
        self.assertEqual(total["packetsMissing"], 0, total)
        self.assertLessEqual(last, head_frames)
        self.assertLess(abs(total["durationSeconds"] - recorded), 1.0, total)
        self.assertLess(abs(total["frames"] - expected), 2 + 0.2 * expected, total)

        # Play it back: the playback button, the open dialog's list, Open.
        before_bar = self.shot(window, "recording-before-playback.png")
        self.assertLess(colour_share(before_bar, *SLIDER_TRACK, PROGRESS, "10%"), 0.005)
        click(name, window, *PLAYBACK)
        time.sleep(1)
        click(name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        self.shot(window, "recording-open-dialog.png")
        click(name, window, *OPEN)
        self.app.wait_log("回放文件：", timeout=10)
        self.app.wait_log("回放文件总帧数：", timeout=10)
        last_index = re.search(r"回放文件总帧数： (-?\d+)", self.app.text()).group(1)
        self.assertEqual(int(last_index), total["frames"] - 1)
        move(name, window, 900, 300)
        time.sleep(1.5)

        # Playing: the fan changes with the file's frames (the head is quiet)
        # and the bar's slider shows its progress.
        playing = self.shot(window, "recording-playback.png")
        time.sleep(0.7)
        later = self.shot(window, "recording-playback-later.png")
        self.assertGreater(regions_differ(playing, later, *FAN), 1000)
        self.assertGreater(colour_share(later, *SLIDER_TRACK, PROGRESS, "10%"), 0.005)
        self.assertNotIn("stream: sending", self.sim.text().split("stream: stopped")[-1])

        # Paused the picture stands still; a step shows the next frame.
        click(name, window, *PAUSE)
        move(name, window, 900, 300)
        time.sleep(0.6)
        paused = self.shot(window, "recording-playback-paused.png")
        time.sleep(0.6)
        still = self.shot(window, "recording-playback-still.png")
        self.assertLess(regions_differ(paused, still, *FAN), 50)
        click(name, window, *NEXT)
        move(name, window, 900, 300)
        time.sleep(0.6)
        stepped = self.shot(window, "recording-playback-stepped.png")
        self.assertGreater(regions_differ(still, stepped, *FAN), 1000)

        # A bookmark of the frame shown, with a text; the inspector finds
        # both marks on frames of the file (the live one, stored with frame
        # -1, by its number and time).
        keys(name, "b")
        time.sleep(0.4)
        type_text(name, "e2e mark")
        keys(name, "Return")
        self.app.wait_log("qml: 提示： 已添加书签：#", timeout=5)
        self.shot(window, "recording-playback-bookmark.png")
        with open(path + ".marks.json", encoding="utf-8") as f:
            stored = json.load(f)["marks"]
        self.assertEqual([m["text"] for m in stored], ["", "e2e mark"], stored)
        listed = subprocess.run([INSPECT, "--json", path], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(listed.returncode, 0, listed.stderr)
        marks = json.loads(listed.stdout)["recordings"][0]["bookmarks"]
        self.assertEqual(len(marks), 2, listed.stdout + listed.stderr)
        self.assertTrue(all(0 <= m["frame"] < total["frames"] for m in marks), marks)
        # Once placed, the live mark is stored with the index it was found at.
        self.assertEqual(sorted(m["frame"] for m in stored), [m["frame"] for m in marks])

        # The playback button stops it and the bar goes.
        click(name, window, *PLAYBACK)
        self.app.wait_log("qml: 提示： 结束回放", timeout=10)
        move(name, window, 900, 300)
        time.sleep(0.5)
        ended = self.shot(window, "recording-playback-ended.png")
        self.assertLess(colour_share(ended, *SLIDER_TRACK, PROGRESS, "10%"), 0.005)


def frame_numbers(path):
    """The frame numbers of the file's first and last record."""
    with open(path, "rb") as f:
        first = struct.unpack_from("<I", f.read(RECORD_SIZE), 20)[0]
        f.seek(-RECORD_SIZE, os.SEEK_END)
        last = struct.unpack_from("<I", f.read(RECORD_SIZE), 20)[0]
    return first, last


if __name__ == "__main__":
    unittest.main(verbosity=2)
