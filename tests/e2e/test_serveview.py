"""The live view for browsers against the simulated head: the viewer started
with --serve-view serves its picture; headless Chromium shows the fan and a
later look shows it moving; ten WebSocket watchers get the frames at the
head's rate (20 frames/s) while an eleventh never reads, and the viewer keeps its pace.
The view needs a token holding a "+", typed into the address as it is."""

import base64
import json
import os
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.request

from e2elib import App, Process, Xvfb, artifact_dir, colour_share, mean_brightness, regions_differ

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
PORT = 8091
TOKEN = "a+b"
QUERY = "?token=a%2Bb"
BACKGROUND = "srgb(0,29,65)"
# In the page at 1024 x 768: the fan's middle (its apex sits low in the
# picture, its arc near the top).
FAN_REGION = (200, 280, 300, 180)


def status():
    with urllib.request.urlopen(f"http://127.0.0.1:{PORT}/status.json{QUERY}", timeout=5) as answer:
        return json.load(answer)


def chromium_shot(path, profile):
    """One page load in headless Chromium, inside this namespace, saved as PNG."""
    subprocess.run(["chromium", "--no-sandbox", "--headless", f"--user-data-dir={profile}",
                    "--disable-background-networking", "--no-first-run",
                    "--disable-component-update", "--disable-sync", "--disable-gpu",
                    "--window-size=1024,768", "--virtual-time-budget=2000",
                    f"--screenshot={path}", f"http://127.0.0.1:{PORT}/?token={TOKEN}"],
                   check=True, timeout=60, capture_output=True)
    return path


class LiveWatcher(threading.Thread):
    """A WebSocket client of the page's feed, written out so that the test
    needs no library: counts frames, answers pings, or, stalled, reads
    nothing at all."""

    def __init__(self, stalled=False):
        super().__init__(daemon=True)
        self.stalled = stalled
        self.frames = 0
        self.texts = 0
        self.stop = False
        self.sock = socket.create_connection(("127.0.0.1", PORT), timeout=5)
        if stalled:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /live{QUERY} HTTP/1.1\r\nHost: 127.0.0.1:{PORT}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buffer = bytearray()
        if not stalled:
            while b"\r\n\r\n" not in self.buffer:
                self.buffer += self.sock.recv(4096)
            end = self.buffer.index(b"\r\n\r\n")
            assert self.buffer.startswith(b"HTTP/1.1 101"), bytes(self.buffer[:80])
            del self.buffer[:end + 4]

    def need(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise EOFError
            self.buffer += chunk
        data = bytes(self.buffer[:n])
        del self.buffer[:n]
        return data

    def run(self):
        if self.stalled:
            return
        self.sock.settimeout(1)
        try:
            while not self.stop:
                try:
                    b0, b1 = self.need(2)
                except socket.timeout:
                    continue
                length = b1 & 0x7F
                if length == 126:
                    length = struct.unpack("!H", self.need(2))[0]
                elif length == 127:
                    length = struct.unpack("!Q", self.need(8))[0]
                payload = self.need(length)
                opcode = b0 & 0x0F
                if opcode == 2:
                    self.frames += 1
                elif opcode == 1:
                    self.texts += 1
                elif opcode == 9:  # ping: a pong, masked as a client's must be
                    mask = os.urandom(4)
                    masked = bytes(c ^ mask[i % 4] for i, c in enumerate(payload))
                    self.sock.sendall(bytes([0x8A, 0x80 | len(payload)]) + mask + masked)
                elif opcode == 8:
                    return
        except (EOFError, OSError):
            return

    def close(self):
        self.stop = True
        self.sock.close()


class ServeViewTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb("1280x1024x24")
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--stream-to",
                            os.environ["VV_HOST_IP"] + ":5008", "--autostart",
                            "--period", "0.05"],
                           os.path.join(self.out, "serveview-sim.log"))
        self.sim.wait_log("sonar-sim ready")
        self.app = App(VIEWER, self.xvfb.name, args=("--serve-view", f"127.0.0.1:{PORT}",
                                                     "--serve-view-token", TOKEN))
        self.tmp = tempfile.mkdtemp(prefix="vv-chromium-")

    def tearDown(self):
        self.app.kill()
        self.sim.kill()
        self.xvfb.close()

    def wait_frames(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if status().get("frame") is not None:
                    return
            except OSError:
                pass
            time.sleep(0.3)
        self.fail("the viewer shows no frame:\n" + self.app.text())

    def test_browser_sees_the_live_fan(self):
        self.app.wait_log(f"网页观看： http://127.0.0.1:{PORT}/")
        self.wait_frames()
        first = chromium_shot(os.path.join(self.out, "serveview-chromium.png"),
                              os.path.join(self.tmp, "profile1"))
        self.assertLess(colour_share(first, *FAN_REGION, BACKGROUND, "4%"), 0.1, first)
        self.assertGreater(mean_brightness(first, *FAN_REGION), 0.1, first)
        time.sleep(2)
        later = chromium_shot(os.path.join(self.out, "serveview-chromium-later.png"),
                              os.path.join(self.tmp, "profile2"))
        self.assertGreater(regions_differ(first, later, *FAN_REGION), 1000, later)

    def test_refused_options_are_usage_errors(self):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=self.tmp)
        for args, why in ((["--serve-view", "99999"], "outside 1 to 65535"),
                          (["--serve-view", "example.org:80"], "not an IP address"),
                          (["--serve-view", "8092", "--serve-view-token", "a b"], "no blanks")):
            run = subprocess.run([VIEWER, *args], env=env, cwd=self.tmp, capture_output=True,
                                 text=True, timeout=30)
            self.assertEqual(run.returncode, 2, run.stderr)
            self.assertIn(why, run.stderr)

    def test_ten_watchers_at_the_heads_rate_beside_a_stalled_one(self):
        self.app.wait_log(f"网页观看： http://127.0.0.1:{PORT}/")
        self.wait_frames()
        # The viewer's own pace, unwatched.
        start = status()["frame"]
        time.sleep(3)
        unwatched = (status()["frame"] - start) / 3

        stalled = LiveWatcher(stalled=True)
        watchers = [LiveWatcher() for _ in range(10)]
        for w in watchers:
            w.start()
        time.sleep(1)  # everyone on board
        counted = [w.frames for w in watchers]
        start = status()["frame"]
        time.sleep(4)
        shown = status()["frame"] - start
        got = [w.frames - c for w, c in zip(watchers, counted)]
        self.assertEqual(status()["watchers"], 11)
        for w in watchers:
            w.close()
        stalled.sock.close()
        watched = shown / 4
        print(f"head/viewer frames per second: {unwatched:.1f} unwatched, {watched:.1f} "
              f"while watched; frames per watcher in 4 s: {got}")
        self.assertGreater(unwatched, 15)
        # The viewer keeps its pace (a watcher that held up the GUI thread
        # would stop it), and every reading watcher gets its frames.
        self.assertGreater(watched, 0.75 * unwatched)
        for n in got:
            self.assertGreaterEqual(n, 0.85 * shown, got)


if __name__ == "__main__":
    unittest.main()
