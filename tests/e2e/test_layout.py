"""The main window's layout against the simulated head, in both languages and
at the smallest and a large window size: screenshots of the window and of
every tab of the settings panel, and a check that no two visible labels of
the window overlap. Where the labels lie is read from the viewer's own item
tree (VV_TEXT_LAYOUT_FILE), not from pixels; the same report tells where the
tabs and the connection dialog's entries are to click them.

Artefacts: layout-<level>-<lang>-<size>[-tab<n>|-panel|-obstacles].png (the
last with the obstacle table shown)."""

import faulthandler
import json
import os
import tempfile
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, move, resize

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (10 + 25, 5 + 25)
SIZES = ((1024, 768), (1920, 1080))
TABS = {"zh_CN": ["工作参数", "声呐配置", "显示设置"],
        "en_US": ["Parameter", "Configuration", "Display"]}
CONNECTED = {"zh_CN": "已连接", "en_US": "Connected"}
OBSTACLES = {"zh_CN": "避碰显示：", "en_US": "Collision Avoidance Display:"}
STRENGTH = {"zh_CN": "强度", "en_US": "Intensity"}
CONNECT_BUTTON = {"zh_CN": "连接", "en_US": "Connect"}


def overlapping(texts, tolerance=1.0):
    """Pairs of texts whose rectangles share more than `tolerance` pixels
    both across and down."""
    pairs = []
    for i, a in enumerate(texts):
        for b in texts[i + 1:]:
            w = min(a["x"] + a["width"], b["x"] + b["width"]) - max(a["x"], b["x"])
            h = min(a["y"] + a["height"], b["y"] + b["height"]) - max(a["y"], b["y"])
            if w > tolerance and h > tolerance:
                pairs.append((a, b))
    return pairs


def describe(pair):
    return " / ".join(f"{t['text']!r} at ({t['x']:.0f},{t['y']:.0f} {t['width']:.0f}x{t['height']:.0f})"
                      for t in pair)


class LayoutTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        # Two window sizes and every tab: a longer leash than one start needs.
        faulthandler.dump_traceback_later(240, exit=True)
        self.out = artifact_dir()
        self.xvfb = Xvfb("1920x1200x24")
        self.sim = Process([SIM, "--bind", os.environ["VV_PEER_IP"], "--name", "VTSIM-LAYOUT"],
                           os.path.join(self.out, "layout-sonar-sim.log"))
        self.sim.wait_log("sonar-sim ready")
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()
        self.sim.kill()
        self.xvfb.close()

    def start(self, level, language):
        workdir = tempfile.mkdtemp(prefix="vv-layout-")
        # The language choice lives in the user's settings store, which the
        # viewer keeps under its working directory in these tests.
        store = os.path.join(workdir, "config", "vantorviewer")
        os.makedirs(store)
        with open(os.path.join(store, "vantorviewer.conf"), "w") as f:
            f.write(f"[General]\nLanguage={language}\n")
        self.report = os.path.join(workdir, "texts.json")
        os.environ["VV_TEXT_LAYOUT_FILE"] = self.report
        try:
            app = App(VIEWER, self.xvfb.name, workdir=workdir, args=("--user-level", level))
        finally:
            del os.environ["VV_TEXT_LAYOUT_FILE"]
        self.apps.append(app)
        window = self.xvfb.wait_window("Vantorviewer")
        app.wait_log("qml: 状态：")
        # A window just mapped may not take input yet.
        time.sleep(1.5)
        return app, window

    def texts(self, settle=0.8):
        """The report written after the scene has settled (it is rewritten
        every 300 ms)."""
        time.sleep(settle)
        # The first report comes once the viewer's event loop runs.
        deadline = time.time() + 15
        while not os.path.exists(self.report) and time.time() < deadline:
            time.sleep(0.2)
        with open(self.report) as f:
            return json.load(f)["texts"]

    def find(self, text, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for t in self.texts(0.3):
                if t["text"].strip() == text:
                    return t
        raise AssertionError(f"no text {text!r} in the window: "
                             f"{[t['text'] for t in self.texts(0)]}")

    def wait_gone(self, text, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if all(t["text"].strip() != text for t in self.texts(0.3)):
                return
        self.fail(f"{text!r} stays in the window")

    def click_text(self, window, text):
        t = self.find(text)
        click(self.xvfb.name, window, int(t["x"] + t["width"] / 2), int(t["y"] + t["height"] / 2))

    def connect(self, app, window, level, language):
        click(self.xvfb.name, window, *CONNECT)
        move(self.xvfb.name, window, 700, 700)
        if level != "standard":
            # The dialog lists the head once it has answered; its address fills the input.
            self.find("VTSIM-LAYOUT\n" + os.environ["VV_PEER_IP"], timeout=20)
            time.sleep(0.5)
            self.click_text(window, CONNECT_BUTTON[language])
            move(self.xvfb.name, window, 700, 700)
        app.wait_log(f"qml: 状态： {CONNECTED[language]}", timeout=25)
        if level != "standard":
            # These levels start the head with the start button, the second of the row.
            click(self.xvfb.name, window, 10 + 51 + 8 + 25, 5 + 25)
            move(self.xvfb.name, window, 700, 700)
        # The status box shows the head, and its frames arrive.
        self.find("VTSIM-LAYOUT", timeout=15)
        frame = {"zh_CN": "帧号：", "en_US": "Frame: "}[language]
        deadline = time.time() + 20
        while time.time() < deadline:
            numbers = [t["text"] for t in self.texts(0.5) if t["text"].startswith(frame)]
            if numbers and numbers[0] != frame + "0":
                break
        else:
            self.fail("no frames arrived")

    def check_no_overlap(self, what):
        # A report can be written between a change of the scene (a line of
        # the status box appearing) and the layout pass that moves its
        # neighbours; an overlap counts when a later report still has it.
        key = lambda p: tuple((t["text"], round(t["x"]), round(t["y"])) for t in p)
        first = {key(p): p for p in overlapping(self.texts())}
        pairs = [p for p in overlapping(self.texts(0.7)) if key(p) in first] if first else []
        self.assertFalse(pairs, what + ": " + "; ".join(describe(p) for p in pairs))

    def check_labels_whole(self, what):
        """Every settings row's label is shown whole (wrapped or smaller,
        never cut with an ellipsis)."""
        cut = [t["text"] for t in self.texts()
               if t.get("objectName", "").startswith("label_") and t.get("truncated")]
        self.assertFalse(cut, what + ": labels cut short: " + ", ".join(map(repr, cut)))

    def shot(self, window, name):
        self.xvfb.screenshot(window, os.path.join(self.out, name + ".png"))

    def settings_button(self, window, level, size):
        # The settings button: the eighth of the row at the developer level,
        # the seventh at the standard level (no start button).
        side = min(58, size[0] * 0.05)
        index = 7 if level != "standard" else 6
        return int(10 + index * (side + 8) + side / 2), int(5 + side / 2)

    def run_level(self, level, language):
        app, window = self.start(level, language)
        self.connect(app, window, level, language)
        for size in SIZES:
            resize(self.xvfb.name, window, *size)
            move(self.xvfb.name, window, size[0] // 2, size[1] - 60)
            time.sleep(1.5)
            tag = f"layout-{level}-{language}-{size[0]}x{size[1]}"
            self.shot(window, tag)
            self.check_no_overlap(tag)
            click(self.xvfb.name, window, *self.settings_button(window, level, size))
            move(self.xvfb.name, window, 5, size[1] - 100)
            time.sleep(1.2)
            if level == "standard":
                self.shot(window, tag + "-panel")
                self.check_no_overlap(tag + "-panel")
                self.check_labels_whole(tag + "-panel")
            else:
                for index, label in enumerate(TABS[language]):
                    self.click_text(window, label)
                    move(self.xvfb.name, window, 5, size[1] - 100)
                    time.sleep(0.8)
                    self.shot(window, f"{tag}-tab{index}")
                    self.check_no_overlap(f"{tag}-tab{index}")
                    self.check_labels_whole(f"{tag}-tab{index}")
                if size == SIZES[0]:
                    # The obstacle display's switch, at the right end of its
                    # row on the display tab: the table stays on from here.
                    row = self.find(OBSTACLES[language])
                    click(self.xvfb.name, window, size[0] - 50, int(row["y"] + row["height"] / 2))
                    self.find(STRENGTH[language])
            # Close the panel again with its close mark, and let it slide away.
            self.click_text(window, "✖")
            self.wait_gone("✖")
            if level != "standard":
                move(self.xvfb.name, window, size[0] // 2, size[1] - 60)
                self.shot(window, tag + "-obstacles")
                self.check_no_overlap(tag + "-obstacles")
        return app

    def test_developer_chinese(self):
        self.run_level("developer", "zh_CN")

    def test_developer_english(self):
        self.run_level("developer", "en_US")

    def test_standard_chinese(self):
        self.run_level("standard", "zh_CN")

    def test_standard_english(self):
        self.run_level("standard", "en_US")


if __name__ == "__main__":
    unittest.main(verbosity=2)
