"""Helpers for the end-to-end tests: a virtual display, the viewer and its
windows. Every test runs inside a private network namespace (see
scripts/netns-run), which CTest sets up."""

import faulthandler
import json
import os
import shlex
import subprocess
import tempfile
import time

# A test that hangs prints where it hangs, well before CTest's time-out.
faulthandler.dump_traceback_later(100, exit=True)

from Xlib import X, display as xdisplay, error, protocol


class Xvfb:
    def __init__(self, size="1280x1024x24"):
        # Tests run in parallel, each in its own network namespace, but the X
        # socket files in /tmp/.X11-unix are shared: two servers left to pick
        # their own number would both take :0, and a client could reach the
        # other test's server. A lock file per number keeps them apart.
        self.number, self._lock = self._claim_display_number()
        self.name = f":{self.number}"
        self.proc = subprocess.Popen(
            ["Xvfb", self.name, "-screen", "0", size, "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 15
        while True:
            try:
                self.x = xdisplay.Display(self.name)
                break
            except Exception:
                if time.time() > deadline or self.proc.poll() is not None:
                    self._release()
                    raise RuntimeError(f"Xvfb {self.name} did not start")
                time.sleep(0.1)

    @staticmethod
    def _claim_display_number():
        for number in range(120, 600):
            lock = f"/tmp/.vv-e2e-display-{number}.lock"
            try:
                fd = os.open(lock, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644)
            except FileExistsError:
                # A lock left by a test that was killed is taken over.
                try:
                    with open(lock) as f:
                        os.kill(int(f.read().strip() or 0), 0)
                    continue
                except (ProcessLookupError, ValueError):
                    os.unlink(lock)
                    try:
                        fd = os.open(lock, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o644)
                    except FileExistsError:
                        continue
                except PermissionError:
                    continue
            if os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
                os.close(fd)
                os.unlink(lock)
                continue
            os.write(fd, str(os.getpid()).encode())
            os.close(fd)
            return number, lock
        raise RuntimeError("no free display number")

    def _release(self):
        try:
            os.unlink(self._lock)
        except FileNotFoundError:
            pass

    def close(self):
        self.x.close()
        self.proc.terminate()
        self.proc.wait(timeout=10)
        self._release()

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
                        w.vv_title = title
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

    def _window_area(self, window):
        """(x, y, width, height) of a window on the screen; the window of the
        same title when this one has gone (Qt may replace the native window
        after mapping it)."""
        title = None
        for attempt in range(50):
            try:
                geometry = window.get_geometry()
                origin = window.translate_coords(self.x.screen().root, 0, 0)
                return -origin.x, -origin.y, geometry.width, geometry.height
            except (error.BadWindow, error.BadDrawable):
                if title is None:
                    title = getattr(window, "vv_title", None) or "Vantorviewer"
                time.sleep(0.1)
                window = self.wait_window(title)
        raise AssertionError("the window keeps disappearing")

    def screenshot(self, window, path):
        """Saves the window's area of the screen. The shot is taken of the root
        window: given a window id that no longer exists, `import` would wait
        for someone to pick a window with the mouse."""
        x, y, width, height = self._window_area(window)
        subprocess.run(["import", "-display", self.name, "-window", "root",
                        "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                       check=True, timeout=30)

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
                             check=True, capture_output=True, text=True, timeout=30).stdout.strip()
        return out


class Process:
    """A program run by a test, with its output collected in a log file."""

    def __init__(self, args, log_path, cwd=None, env=None):
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.proc = subprocess.Popen(args, cwd=cwd, env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT)

    def text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def wait_log(self, needle, timeout=15):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if needle in self.text():
                return
            # A program that has ended writes nothing more.
            if self.proc.poll() is not None:
                break
            time.sleep(0.1)
        raise AssertionError(f"log never showed {needle!r}:\n{self.text()}")

    def kill(self):
        """Ends the program, asking first (the simulated head closes its sockets)."""
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class TextReport:
    """The viewer's report of its visible texts (VV_TEXT_LAYOUT_FILE), each with
    its object name, text and place, rewritten every 300 ms."""

    def __init__(self, path):
        self.path = path
        # A report left by an earlier run would be read before this viewer writes its own.
        if os.path.exists(path):
            os.unlink(path)

    def texts(self):
        """The named texts by object name; {} before the first report."""
        try:
            with open(self.path) as f:
                return {t["objectName"]: t for t in json.load(f)["texts"] if t["objectName"]}
        except (FileNotFoundError, json.JSONDecodeError):
            return {}

    def wait(self, name, test, timeout):
        """The entry of `name` once test(its text) holds, or None after `timeout` s."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            seen = self.texts().get(name)
            if seen is not None and test(seen["text"]):
                return seen
            time.sleep(0.3)
        return None


class App(Process):
    """The viewer, started on a display in a working directory of its own."""

    def __init__(self, binary, display_name, workdir=None, args=(), text_report=None):
        self.workdir = workdir or tempfile.mkdtemp(prefix="vv-e2e-")
        # The language and display choices live in the user's settings store:
        # each viewer keeps them in its working directory, so a restart in the
        # same directory finds them and nothing reaches the real user's.
        # The first start follows the system's language: the operator's
        # system here is Chinese, whatever the machine running the tests.
        env = dict(os.environ, DISPLAY=display_name, QT_QPA_PLATFORM="xcb",
                   XDG_CONFIG_HOME=os.path.join(self.workdir, "config"), LANGUAGE="zh_CN")
        # The documents folder is the working directory too: recordings made
        # through the dialogs land in `recordings`, not in the real user's.
        if text_report is not None:
            env["VV_TEXT_LAYOUT_FILE"] = text_report.path
        os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
        user_dirs = os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs")
        if not os.path.exists(user_dirs):
            with open(user_dirs, "w") as f:
                f.write(f'XDG_DOCUMENTS_DIR="{self.workdir}"\n')
        self.recordings = os.path.join(self.workdir, "Vantorviewer")
        # VV_VIEWER_ARGS: options for every viewer of a run (e.g. "--renderer opengl").
        args = [*args, *shlex.split(os.environ.get("VV_VIEWER_ARGS", ""))]
        super().__init__([binary, *args], os.path.join(self.workdir, "app.log"),
                         cwd=self.workdir, env=env)

    def wait_exit(self, timeout=10):
        return self.proc.wait(timeout=timeout)

    def kill(self):
        # No closing handler at the end of a test: the viewer is killed outright.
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


def drag(display_name, window, x0, y0, x1, y1, steps=8):
    """A real drag with the left button held, in small moves."""
    env = dict(os.environ, DISPLAY=display_name)
    run = lambda *a: subprocess.run(["xdotool", *a], check=True, env=env)
    run("mousemove", "--window", str(window.id), str(x0), str(y0))
    run("mousedown", "1")
    for k in range(1, steps + 1):
        run("mousemove", "--window", str(window.id),
            str(int(x0 + (x1 - x0) * k / steps)), str(int(y0 + (y1 - y0) * k / steps)))
        time.sleep(0.03)
    run("mouseup", "1")


def keys(display_name, *names):
    """Real key presses (xdotool key names: ctrl+a, Down, Return)."""
    env = dict(os.environ, DISPLAY=display_name)
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True, env=env)


def type_text(display_name, text):
    env = dict(os.environ, DISPLAY=display_name)
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True, env=env)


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
