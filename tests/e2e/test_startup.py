"""The viewer starts in a virtual display, shows its window, binds the data
port (the next one when another station holds 5008) and exits cleanly when
its window is closed."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from e2elib import App, Xvfb, artifact_dir

VIEWER = os.environ["VV_VIEWER"]
PORT_LINE = "接收声纳udp 数据的端口： {} ip: 0.0.0.0"


class StartupTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.xvfb = Xvfb()
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()
        self.xvfb.close()

    def start(self, workdir=None):
        app = App(VIEWER, self.xvfb.name, workdir=workdir)
        self.apps.append(app)
        return app

    def wait_drawn(self, window, x, y, path, timeout=15):
        """Waits until the pixel shows something other than the background."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.xvfb.screenshot(window, path)
            if self.xvfb.pixel(path, x, y) != "srgb(0,29,65)":
                return True
            time.sleep(0.2)
        return False

    def test_window_port_and_clean_exit(self):
        # An export killed outright left its temporary file in the recordings
        # folder two hours ago; another is being written by a second viewer.
        workdir = tempfile.mkdtemp(prefix="vv-e2e-")
        recordings = os.path.join(workdir, "Vantorviewer")
        os.makedirs(recordings)
        abandoned = os.path.join(recordings, ".run.partial-Ab3dE6gH.mp4")
        in_use = os.path.join(recordings, ".run.partial-Zz9yY8xX.mp4")
        for path in (abandoned, in_use):
            with open(path, "wb") as f:
                f.write(b"x" * 100)
        two_hours_ago = time.time() - 7200
        os.utime(abandoned, (two_hours_ago, two_hours_ago))

        first = self.start(workdir)
        first.wait_log(PORT_LINE.format(5008))
        first.wait_log("已删除导出遗留的临时文件 " + abandoned)
        self.assertFalse(os.path.exists(abandoned))
        self.assertTrue(os.path.exists(in_use))
        window = self.xvfb.wait_window("Vantorviewer")
        geometry = window.get_geometry()
        self.assertEqual((geometry.width, geometry.height), (1024, 768))

        shot = os.path.join(artifact_dir(), "startup.png")
        # Left of the sector, below the button row: window background.
        self.assertEqual(self.xvfb.wait_pixel(window, 20, 300, "srgb(0,29,65)", shot),
                         "srgb(0,29,65)")
        # The start-up picture: an empty 60-degree sector whose centre bearing
        # line runs up the middle of the window.
        self.assertTrue(self.wait_drawn(window, 512, 384, shot), shot)

        # A second station on the same computer gets the next port.
        second = self.start()
        second.wait_log(PORT_LINE.format(5009))

        for app in (first, second):
            self.assertIsNone(app.proc.poll(), app.text())
            # The scene loaded and every object the wiring looks for was found.
            self.assertIn("QList()", app.text())
            self.assertNotIn("从qml 获取", app.text())
            # Both stations listen for the start/stop datagram on the shared port.
            self.assertIn("UDP命令接收器已启动，端口： 9003", app.text())

        # The scene made the state hub and the settings object, and the
        # wiring found the hub; a first run writes no settings file.
        log = first.text()
        self.assertIn("设置最大距离限制： 150", log)
        self.assertNotIn("从qml 获取m_InformationCenter类失败", log)
        self.assertIn("QList()", log)
        for name in ("advanceConfig.ini", "positionConfig.ini"):
            self.assertFalse(os.path.exists(os.path.join(first.workdir, name)), name)
            self.assertFalse(os.path.exists(
                os.path.join(first.workdir, "config", "vantorviewer", name)), name)
        self.xvfb.close_window(window)
        self.assertEqual(first.wait_exit(), 0, first.text())
        self.assertIsNone(second.proc.poll())


class BadUsageTest(unittest.TestCase):
    """Every usage error ends with status 2 and the usage text, with no display
    at all: the command line is judged before anything needs one."""

    CASES = [
        (["--user-level", "bogus"], "Unknown user level: bogus"),
        (["--user-level"], "Missing value after '--user-level'"),
        (["--bogus"], "Unknown option 'bogus'"),
        (["--renderer", "vulkan"], "Unknown renderer: vulkan"),
        (["--serve-view", "notaport"], ""),
        (["--json"], "--json goes with --list-sonars"),
        (["/no/such/record.DB"], "No such file: /no/such/record.DB"),
        (["--nav", "nmea-udp:0"], "--nav nmea-udp:0: port must be a number from 1 to 65535"),
        (["--nav", "nmea-udp:10110", "--nav", "gps:1"], "--nav gps:1: unknown source type: gps"),
        (["--nav", "nmea-serial:/etc/passwd"], "--nav nmea-serial:/etc/passwd"),
        (["--nav"], "Missing value after '--nav'"),
        # Qt's own options are left to Qt; what follows them is still judged.
        (["-platform", "xcb", "--user-level", "bogus"], "Unknown user level: bogus"),
        (["--style=Fusion", "--bogus"], "Unknown option 'bogus'"),
    ]

    def test_bad_usage_without_display(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env["XDG_CONFIG_HOME"] = tempfile.mkdtemp(prefix="vv-e2e-usage-")
        for args, message in self.CASES:
            with self.subTest(args=args):
                done = subprocess.run([VIEWER, *args], env=env, capture_output=True,
                                      text=True, timeout=30)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("Usage: vantorviewer", done.stderr)
                self.assertIn(message, done.stderr)
                self.assertEqual(done.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
