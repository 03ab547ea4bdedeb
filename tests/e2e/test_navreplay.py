"""Navigation in step with playback: a station connected to a simulated
head without a fix of its own records a few seconds while a second simulated
head sends NMEA 0183 to its --nav source, so the recording keeps the inputs
beside it (NAME.DB.nav). A viewer started afterwards with the record file and
no --nav source shows the recorded position and heading in the status box
while the recording plays. The window's texts are read from its text report
(VV_TEXT_LAYOUT_FILE), as test_navigation.py does. Screenshots:
navreplay-live.png, navreplay-playback.png."""

import json
import os
import re
import time
import unittest

from e2elib import App, Process, TextReport, Xvfb, artifact_dir, click, keys, move, type_text

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
NMEA_PORT = 10111
# The standard user's button row in a 1024 x 768 window: connect, transmit,
# record, ...; each button min(58, 0.05 x 1024) wide, 8 apart.
SIDE = 1024 * 0.05


def button(index):
    return int(10 + index * (SIDE + 8) + SIDE / 2), int(5 + SIDE / 2)


CONNECT, RECORD = button(0), button(2)
# The scene's save dialog, centred on the 1024 x 740 content area.
FILE_NAME = (455, 528)
SAVE = (658, 561)
RECORD_SECONDS = 4
# The simulated vessel stands still north-east of the meridian and equator.
LATITUDE, LONGITUDE, COURSE = 43.2875, 5.3625, 212.4
DDM = re.compile(r"(\d+)°(\d+\.\d{3})′([NS]) (\d+)°(\d+\.\d{3})′([EW])")


def degrees(whole, minutes, hemisphere):
    value = int(whole) + float(minutes) / 60
    return -value if hemisphere in "SW" else value


class NavReplayTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.processes = []
        self.head = self.process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name",
                                  "VTSIM-NAVREC", "--head-fix", "off"], "navreplay-head.log")
        self.nmea = self.process([SIM, "--bind", "127.0.0.1", "--name", "VTSIM-NMEA",
                                  "--head-fix", "off", "--nmea-to", f"127.0.0.1:{NMEA_PORT}",
                                  "--nav-rate", "2", "--track-lat", str(LATITUDE),
                                  "--track-lon", str(LONGITUDE), "--track-speed", "0",
                                  "--track-course", str(COURSE)], "navreplay-nmea.log")

    def process(self, args, log):
        p = Process(args, os.path.join(self.out, log))
        self.processes.append(p)
        p.wait_log("sonar-sim ready")
        return p

    def viewer(self, report, *args):
        app = App(VIEWER, self.xvfb.name, args=args, text_report=TextReport(report))
        self.processes.append(app)
        return app

    def tearDown(self):
        for p in reversed(self.processes):
            p.kill()
        self.xvfb.close()

    @staticmethod
    def lines(report):
        """The status box's navigation lines by object name (rewritten every 300 ms)."""
        try:
            with open(report) as f:
                texts = json.load(f)["texts"]
        except (FileNotFoundError, json.JSONDecodeError):
            return {}
        return {t["objectName"]: t["text"] for t in texts
                if t["objectName"].startswith("c_nav")}

    @staticmethod
    def texts(report):
        try:
            with open(report) as f:
                return [t["text"] for t in json.load(f)["texts"]]
        except (FileNotFoundError, json.JSONDecodeError):
            return []

    def wait_text(self, report, text, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.texts(report):
                return
            time.sleep(0.3)
        self.fail(f"{text!r} never shown; {self.texts(report)}")

    def wait_line(self, report, name, test, timeout):
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            seen = self.lines(report).get(name)
            if seen is not None and test(seen):
                return seen
            time.sleep(0.3)
        self.fail(f"{name} never matched; last {seen!r}, all {self.lines(report)}")

    def assert_recorded_position(self, line):
        m = DDM.search(line)
        self.assertIsNotNone(m, line)
        # The sentences carry four decimals of a minute, the box three.
        self.assertAlmostEqual(degrees(*m.group(1, 2, 3)), LATITUDE, delta=0.0006 / 60)
        self.assertAlmostEqual(degrees(*m.group(4, 5, 6)), LONGITUDE, delta=0.0006 / 60)

    def test_recorded_position_shown_in_playback(self):
        name = self.xvfb.name
        live_report = os.path.join(self.out, "navreplay-live-texts.json")
        app = self.viewer(live_report, "--nav", f"nmea-udp:{NMEA_PORT}")
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态： 未连接")
        app.wait_log(f"导航源已打开： nmea-udp:{NMEA_PORT}")
        click(name, window, *CONNECT)
        move(name, window, 700, 700)
        app.wait_log("qml: 状态： 已连接", timeout=25)
        self.head.wait_log("stream: sending to", timeout=15)
        live = self.wait_line(live_report, "c_navPositionLine",
                              lambda t: DDM.search(t) is not None and "过时" not in t, 15)
        self.assert_recorded_position(live)
        self.xvfb.screenshot(window, os.path.join(self.out, "navreplay-live.png"))

        # Record: the save dialog takes a typed name; the ".DB" is added.
        click(name, window, *RECORD)
        self.wait_text(live_report, "保存记录文件", 10)
        click(name, window, *FILE_NAME)
        type_text(name, "e2e-navreplay")
        keys(name, "Return")
        try:
            app.wait_log("保存文件：", timeout=2)
        except AssertionError:
            # The name field had not taken the Return: the dialog's button does.
            click(name, window, *SAVE)
            app.wait_log("保存文件：", timeout=10)
        time.sleep(RECORD_SECONDS)
        click(name, window, *RECORD)
        app.wait_log("qml: 提示： 保存数据完成", timeout=10)
        record = os.path.join(app.recordings, "e2e-navreplay.DB")
        sidecar = record + ".nav"
        self.assertTrue(os.path.exists(record), app.text()[-3000:])
        self.assertTrue(os.path.exists(sidecar), os.listdir(app.recordings))
        with open(sidecar, "rb") as f:
            self.assertIn(b"GGA", f.read())

        # Nothing live any more: the viewer, the head and the NMEA go.
        app.kill()
        self.nmea.kill()
        self.head.kill()

        # A viewer without --nav plays the recording: the status box shows
        # where the recording says the sonar was, live on the record's time.
        replay_report = os.path.join(self.out, "navreplay-playback-texts.json")
        player = self.viewer(replay_report, record)
        window = self.xvfb.wait_window("Vantorviewer")
        player.wait_log("回放文件总帧数：", timeout=15)
        shown = self.wait_line(replay_report, "c_navPositionLine",
                               lambda t: DDM.search(t) is not None and "过时" not in t, 20)
        self.assert_recorded_position(shown)
        lines = self.lines(replay_report)
        self.assertEqual(lines.get("c_navHeadingLine"), f"航向：{COURSE:.1f}° (NMEA)", lines)
        self.assertEqual(lines.get("c_navSpeedLine"), "航速：0.0 kn", lines)
        self.xvfb.screenshot(window, os.path.join(self.out, "navreplay-playback.png"))


if __name__ == "__main__":
    unittest.main()
