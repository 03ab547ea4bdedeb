"""Helpers for the end-to-end tests: a virtual display, the viewer and its
windows. Every test runs inside a private network namespace (see
scripts/netns-run), which CTest sets up."""

import os
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay, error, protocol


class Xvfb:
    def __init__(self, size="1280x1024x24"):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        self.x = xdisplay.Display(self.name)

    def close(self):
        self.x.close()
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def windows(self):
        """(title, window) for every named top-level window."""
        found = []

        def walk(w):
            # Windows come and go while the tree is walked (tool tips, start-up).
            try:
                name = w.get_wm_name()
                children = w.query_tree().children
            except (error.BadWindow, error.BadDrawable):
                return
            if name:
                found.append((name, w))
            for child in children:
                walk(child)

        walk(self.x.screen().root)
        return found

    def wait_window(self, title, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for name, w in self.windows():
                if name != title:
                    continue
                try:
                    if w.get_attributes().map_state == X.IsViewable:
                        return w
                except (error.BadWindow, error.BadDrawable):
                    pass
            time.sleep(0.1)
        raise AssertionError(f"no window titled {title!r} appeared")

    def close_window(self, window):
        """Asks the window to close as a window manager would (WM_DELETE_WINDOW)."""
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.x.flush()

    def screenshot(self, window, path):
        subprocess.run(["import", "-display", self.name, "-window", str(window.id), path],
                       check=True)

    def wait_pixel(self, window, x, y, expected, path, timeout=15):
        """Screenshots the window until the pixel shows the expected colour
        (a mapped window may not have rendered its first frame yet)."""
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            self.screenshot(window, path)
            seen = self.pixel(path, x, y)
            if seen == expected:
                return seen
            time.sleep(0.2)
        return seen

    def pixel(self, png, x, y):
        out = subprocess.run(["convert", png, "-format", f"%[pixel:p{{{x},{y}}}]", "info:"],
                             check=True, capture_output=True, text=True).stdout.strip()
        return out


class App:
    """The viewer, started on a display, with its log collected."""

    def __init__(self, binary, display_name, workdir=None, args=()):
        self.workdir = workdir or tempfile.mkdtemp(prefix="vv-e2e-")
        self.log_path = os.path.join(self.workdir, "app.log")
        self.log = open(self.log_path, "w")
        env = dict(os.environ, DISPLAY=display_name, QT_QPA_PLATFORM="xcb")
        self.proc = subprocess.Popen([binary, *args], cwd=self.workdir, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, needle, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if needle in self.text():
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        raise AssertionError(f"log never showed {needle!r}:\n{self.text()}")

    def wait_exit(self, timeout=10):
        return self.proc.wait(timeout=timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def artifact_dir():
    path = os.environ.get("VV_E2E_ARTIFACTS", os.path.join(os.getcwd(), "e2e-artifacts"))
    os.makedirs(path, exist_ok=True)
    return path


def click(display_name, window, x, y):
    """A real left click at window coordinates (xdotool through the X server)."""
    env = dict(os.environ, DISPLAY=display_name)
    subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y),
                    "click", "1"], check=True, env=env)


def move(display_name, window, x, y):
    env = dict(os.environ, DISPLAY=display_name)
    subprocess.run(["xdotool", "mousemove", "--window", str(window.id), str(x), str(y)],
                   check=True, env=env)


def resize(display_name, window, width, height):
    env = dict(os.environ, DISPLAY=display_name)
    subprocess.run(["xdotool", "windowsize", str(window.id), str(width), str(height)],
                   check=True, env=env)


def crop(png, x, y, w, h, path):
    subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", path], check=True)
    return path


def mean_brightness(png, x, y, w, h):
    """Mean of the region's grey levels, 0..1."""
    out = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                         check=True, capture_output=True, text=True).stdout.strip()
    return float(out)


def colour_share(png, x, y, w, h, colour, fuzz="20%"):
    """Share (0..1) of the region's pixels close to the colour."""
    out = subprocess.run(["convert", png, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-fuzz", fuzz, "-fill", "white", "-opaque", colour,
                          "-fill", "black", "+opaque", "white",
                          "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"],
                         check=True, capture_output=True, text=True).stdout.strip()
    return float(out)


def regions_differ(png_a, png_b, x, y, w, h):
    """Number of pixels that differ between the same region of two screenshots."""
    with tempfile.TemporaryDirectory() as tmp:
        a = crop(png_a, x, y, w, h, os.path.join(tmp, "a.png"))
        b = crop(png_b, x, y, w, h, os.path.join(tmp, "b.png"))
        result = subprocess.run(["compare", "-metric", "AE", a, b, "null:"],
                                capture_output=True, text=True)
    return int(float(result.stderr.split()[0]))


class Process:
    """A helper program (the simulated head) with its output in a log file."""

    def __init__(self, args, log_path):
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)

    def text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, needle, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if needle in self.text():
                return
            time.sleep(0.1)
        raise AssertionError(f"log never showed {needle!r}:\n{self.text()}")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()
