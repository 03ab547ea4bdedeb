"""Conversions of a record from the display settings panel, with real clicks:
a developer station converts a generated recording of beam-data frames, a
record file and its continuation file, to EVD and to MP4 through the rows
"DB 转 evd" and "DB 转 mp4" and the scene's file dialog; each ends with its
tip naming the output and the frame count, and the outputs lie beside the
record: the EVD file starts with its header and holds a ping per frame of
both files, the MP4 is H.264 (yuv420p, the default codec) at 1024 x 768 with
a frame per frame at the frames' rate. A long export runs behind the export
bar while the controls stay usable, and its cancel button stops it, leaving
nothing. Screenshots: conversion-panel.png, conversion-dialog.png,
conversion-done.png, conversion-running.png."""

import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest

from e2elib import App, Xvfb, artifact_dir, click, move

VIEWER = os.environ["VV_VIEWER"]
RECORD_SIZE = 5800
HEADER_SIZE = 256
FRAMES = 12
BEAMS, SAMPLES, ROWS_PER_PACKET = 64, 100, 50
WORK_CYCLE = 0.2
# A window of 1024 x 768: 740 above the footer, the side panel 36 % wide.
WIDTH, HEIGHT = 1024, 768 - 28
PANEL_X = WIDTH - WIDTH * 0.36
ROW_WIDTH = WIDTH * 0.36 - 12 - 20 - 4
# The developer level's button row before a connection: connect, start,
# transmit, record, play back, ranging, screenshot, settings.
SETTINGS = 7
# The display tab's rows at the developer level: projection, web view,
# obstacle avoidance, attitude, chart, grid, filter, to mp4, to evd, video
# codec; below the tabs.
LIST_TOP = 6 + HEIGHT * 0.055 + (HEIGHT * 0.945 - 12) * 0.08 + 10
TO_MP4, TO_EVD = 7, 8
# The scene's file dialog, centred on the content area: its list (the
# recordings folder holds just the record) and its Open button.
FIRST_ENTRY = (400, 300)
OPEN = (658, 561)
# The export bar, centred over the picture with the panel closed: its cancel
# button at the right of its progress row.
CANCEL = (512 + 220 - 8 - 40, 72 + 8 + 18 + 4 + 20)
# The question on closing during an export, centred on the window: its Yes.
CLOSE_ANYWAY = (512 + 180 - 10 - 40, 370 + 110 - 10 - 16)
# Frames enough for an export that runs several seconds.
LONG_FRAMES = 600
EVD_START = b'<FileInfo Type="EVD" FormatVersion="2.0" Writer="VantorView/'


def button(index):
    side = min(58, WIDTH * 0.05)
    return int(10 + index * (side + 8) + side / 2), int(5 + side / 2)


def row_button(index):
    """The left part of the row's 140-pixel button (its progress disc sits at the right)."""
    return int(PANEL_X + 16 + ROW_WIDTH - 100), int(LIST_TOP + index * 46 + 18)


def write_record(path, frames):
    """Frames of 8-bit beam data, two packets each, as the recorder stores
    them: a 256-byte header and the payload in a 5800-byte record."""
    with open(path, "wb") as f:
        for frame in frames:
            for packet in range(SAMPLES // ROWS_PER_PACKET):
                header = bytearray(HEADER_SIZE)
                header[0] = 0  # beam data
                header[1] = 0  # one byte a sample
                struct.pack_into("<H", header, 8, BEAMS)
                struct.pack_into("<H", header, 12, ROWS_PER_PACKET)
                struct.pack_into("<HH", header, 16, packet, SAMPLES // ROWS_PER_PACKET)
                struct.pack_into("<I", header, 20, frame)
                header[32:32 + 7] = b"E2E-REC"
                struct.pack_into("<fIfff", header, 48, 1500.0, SAMPLES, 10.0, 0.1, 120.0)
                struct.pack_into("<f", header, 109, WORK_CYCLE)
                struct.pack_into("<Q", header, 148, 1700000000000 + frame * 200)
                payload = bytes((row * 3 + beam * 5 + frame * 11) % 256
                                for row in range(packet * ROWS_PER_PACKET,
                                                 (packet + 1) * ROWS_PER_PACKET)
                                for beam in range(BEAMS))
                record = bytes(header) + payload
                f.write(record + bytes(RECORD_SIZE - len(record)))


class ConversionTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.workdir = tempfile.mkdtemp(prefix="vv-e2e-convert-")
        # The dialogs open in the recordings folder (the viewer's documents
        # folder is its working directory here): the record is its first entry.
        self.folder = os.path.join(self.workdir, "Vantorviewer")
        os.makedirs(self.folder)
        # A recording that went on in a continuation file: half the frames in each.
        self.record = os.path.join(self.folder, "e2e-convert.DB")
        self.continuation = os.path.join(self.folder, "e2e-convert_1.DB")
        write_record(self.record, range(1, FRAMES // 2 + 1))
        write_record(self.continuation, range(FRAMES // 2 + 1, FRAMES + 1))
        self.xvfb = Xvfb("1920x1200x24")
        self.app = App(VIEWER, self.xvfb.name, workdir=self.workdir,
                       args=("--user-level", "developer"))

    def tearDown(self):
        self.app.kill()
        self.xvfb.close()
        shutil.rmtree(self.workdir, ignore_errors=True)

    def shot(self, window, name):
        path = os.path.join(self.out, name)
        self.xvfb.screenshot(window, path)
        return path

    def convert(self, window, row, end_tip):
        name = self.xvfb.name
        click(name, window, *row_button(row))
        time.sleep(1)
        click(name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        self.shot(window, "conversion-dialog.png")
        click(name, window, *OPEN)
        move(name, window, 300, 400)
        self.app.wait_log(f"qml: 提示： {end_tip}", timeout=30)

    def test_record_to_evd_and_mp4_from_the_panel(self):
        name = self.xvfb.name
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(name, window, *button(SETTINGS))
        move(name, window, 300, 400)
        time.sleep(1.5)
        self.shot(window, "conversion-panel.png")

        evd = os.path.join(self.folder, "e2e-convert.evd")
        self.convert(window, TO_EVD, f"DB 转 evd 结束：{evd}（{FRAMES} 帧）")
        self.assertTrue(os.path.exists(evd), self.app.text()[-3000:])
        with open(evd, "rb") as f:
            content = f.read()
        self.assertTrue(content.startswith(EVD_START), content[:200])
        self.assertIn(b'"/><Packet Type="TransducerList">', content[:300])
        self.assertEqual(content.count(b'<Packet Type="MultibeamPing">'), FRAMES)

        mp4 = os.path.join(self.folder, "e2e-convert.mp4")
        self.convert(window, TO_MP4, f"DB 转 mp4 结束：{mp4}（{FRAMES} 帧）")
        self.shot(window, "conversion-done.png")
        self.assertTrue(os.path.exists(mp4), self.app.text()[-3000:])
        probe = subprocess.run(
            ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
             "-show_entries",
             "stream=codec_name,codec_tag_string,pix_fmt,width,height,r_frame_rate,nb_read_frames",
             "-of", "default=noprint_wrappers=1", mp4],
            capture_output=True, text=True, timeout=30)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        fields = dict(line.split("=", 1) for line in probe.stdout.split())
        self.assertEqual(fields["codec_name"], "h264", probe.stdout)
        self.assertEqual(fields["codec_tag_string"], "avc1", probe.stdout)
        self.assertEqual(fields["pix_fmt"], "yuv420p", probe.stdout)
        self.assertEqual((fields["width"], fields["height"]), ("1024", "768"), probe.stdout)
        self.assertEqual(fields["r_frame_rate"], f"{round(1 / WORK_CYCLE)}/1", probe.stdout)
        self.assertEqual(int(fields["nb_read_frames"]), FRAMES, probe.stdout)
        # The record itself is untouched, and nothing else was written beside it.
        self.assertEqual(os.path.getsize(self.record), FRAMES * RECORD_SIZE)
        self.assertEqual(sorted(f for f in os.listdir(self.folder) if f.startswith("e2e-")),
                         ["e2e-convert.DB", "e2e-convert.evd", "e2e-convert.mp4",
                          "e2e-convert_1.DB"])

    def test_long_export_runs_behind_the_bar_and_cancels(self):
        """The export bar shows the running export; the settings button still
        answers (no mask over the window), and the bar's button cancels."""
        os.remove(self.continuation)
        write_record(self.record, range(1, LONG_FRAMES + 1))
        name = self.xvfb.name
        window = self.xvfb.wait_window("Vantorviewer")
        self.app.wait_log("qml: 状态： 未连接")
        time.sleep(1.5)
        click(name, window, *button(SETTINGS))
        move(name, window, 300, 400)
        time.sleep(1.5)
        click(name, window, *row_button(TO_MP4))
        time.sleep(1)
        click(name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        click(name, window, *OPEN)
        self.app.wait_log("qml: 导出进度条： DB 转 mp4：e2e-convert.DB")
        # The settings button closes the panel while the export runs.
        click(name, window, *button(SETTINGS))
        time.sleep(0.8)
        self.shot(window, "conversion-running.png")
        click(name, window, *CANCEL)
        self.app.wait_log("qml: 提示： DB 转 mp4 已中止", timeout=30)
        self.assertEqual(sorted(os.listdir(self.folder)), ["e2e-convert.DB"])

        # Closing the window during an export asks first; closing anyway
        # cancels it and leaves nothing of it.
        click(name, window, *button(SETTINGS))
        move(name, window, 300, 400)
        time.sleep(1.5)
        click(name, window, *row_button(TO_MP4))
        time.sleep(1)
        click(name, window, *FIRST_ENTRY)
        time.sleep(0.3)
        click(name, window, *OPEN)
        self.app.wait_log("qml: 提示： DB 转 mp4 开始")
        self.xvfb.close_window(window)
        self.app.wait_log("qml: 导出进行中，询问是否关闭窗口")
        time.sleep(0.5)
        self.shot(window, "conversion-close-asked.png")
        self.assertIsNone(self.app.proc.poll())
        click(name, window, *CLOSE_ANYWAY)
        self.assertEqual(self.app.wait_exit(timeout=30), 0)
        self.assertEqual(sorted(os.listdir(self.folder)), ["e2e-convert.DB"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
