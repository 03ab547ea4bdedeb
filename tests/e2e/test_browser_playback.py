"""Our MP4 plays in a web browser: headless Chromium (Debian's package) loads
a page with a <video> element pointing at a record converted by
vantorviewer-convert, plays it and reports what it decoded. The H.264 video
plays to its end with every frame decoded at its size; the same record as
mp4v (MPEG-4 Part 2) does not play at all (media error 4, "source not
supported"), which is why H.264 is the default. The page and the videos come
from a server on 127.0.0.1 inside the test's private namespace, and the page
posts its report back to it; Chromium's own background traffic is switched
off."""

import functools
import http.server
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import unittest

from test_conversion import FRAMES, WORK_CYCLE, write_record

CONVERT = os.environ["VV_CONVERT"]
CHROMIUM = shutil.which("chromium")
WAIT = 40  # seconds for one page to report

PAGE = """<!doctype html>
<html><body>
<video id="v" muted playsinline></video>
<script>
const video = document.getElementById("v");
let shown = 0;
let sent = false;
function report(outcome) {
  if (sent) return;
  sent = true;
  fetch("/report", {method: "POST", body: JSON.stringify({
    outcome: outcome,
    error: video.error ? video.error.code : 0,
    shown: shown,
    decoded: video.webkitDecodedFrameCount || 0,
    width: video.videoWidth,
    height: video.videoHeight,
  })});
}
function count() { shown++; video.requestVideoFrameCallback(count); }
video.requestVideoFrameCallback(count);
video.addEventListener("error", () => report("error"));
// The last frame is presented just before "ended": let its callback run.
video.addEventListener("ended", () => setTimeout(() => report("ended"), 300));
video.src = new URLSearchParams(location.search).get("src");
// A rejected play() comes with the error event, which reports.
video.play().catch(() => {});
</script>
</body></html>
"""


class Server:
    """Serves a folder on 127.0.0.1 and collects the page's reports."""

    def __init__(self, folder):
        self.reports = queue.Queue()
        reports = self.reports

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                reports.put(json.loads(self.rfile.read(length)))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


@unittest.skipIf(CHROMIUM is None, "chromium is not installed (scripts/install-deps)")
class BrowserPlaybackTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.folder = tempfile.mkdtemp(prefix="vv-e2e-browser-")
        with open(os.path.join(self.folder, "page.html"), "w") as f:
            f.write(PAGE)
        self.server = Server(self.folder)

    def tearDown(self):
        self.server.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def converted(self, codec):
        """The test record converted with `codec`, as a name in the served folder."""
        record = os.path.join(self.folder, f"{codec}.DB")
        write_record(record, range(1, FRAMES + 1))
        run = subprocess.run([CONVERT, "--to", "mp4", "--codec", codec, record],
                             capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertNotIn("warning", run.stderr)
        return f"{codec}.mp4"

    def play(self, video):
        """Chromium's report on playing `video`."""
        profile = tempfile.mkdtemp(prefix="vv-chromium-")
        url = f"http://127.0.0.1:{self.server.port}/page.html?src={video}"
        browser = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", f"--user-data-dir={profile}",
             "--disable-background-networking", "--no-first-run", "--disable-component-update",
             "--disable-sync", "--disable-gpu", "--mute-audio",
             "--autoplay-policy=no-user-gesture-required", url],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            return self.server.reports.get(timeout=WAIT)
        except queue.Empty:
            browser.kill()
            self.fail("no report from the page; chromium said: " + browser.communicate()[1][-2000:])
        finally:
            browser.terminate()
            try:
                browser.wait(timeout=10)
            except subprocess.TimeoutExpired:
                browser.kill()
                browser.wait()
            shutil.rmtree(profile, ignore_errors=True)

    def test_h264_plays_and_mp4v_does_not(self):
        h264 = self.play(self.converted("h264"))
        self.assertEqual(h264["outcome"], "ended", h264)
        self.assertEqual(h264["error"], 0, h264)
        self.assertEqual((h264["width"], h264["height"]), (1024, 768), h264)
        self.assertEqual(h264["decoded"], FRAMES, h264)
        # Frames presented on screen: at the record's slow rate, all of them.
        self.assertGreaterEqual(h264["shown"], FRAMES - 1, h264)

        mp4v = self.play(self.converted("mp4v"))
        self.assertEqual(mp4v["outcome"], "error", mp4v)
        self.assertEqual(mp4v["error"], 4, mp4v)  # MEDIA_ERR_SRC_NOT_SUPPORTED
        self.assertEqual(mp4v["decoded"], 0, mp4v)


if __name__ == "__main__":
    unittest.main(verbosity=2)
