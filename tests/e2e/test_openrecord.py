"""A record file plays from the start when named on the command line, and
when dropped onto the window (a real drag and drop through the X server);
a file that is not a record gets a tip and no playback. Screenshots:
openrecord-command-line.png, openrecord-dropped.png."""

import os
import struct
import tempfile
import time
import unittest

from Xlib import X, Xatom, display, protocol

from e2elib import App, Xvfb, artifact_dir, colour_share, move, regions_differ

VIEWER = os.environ["VV_VIEWER"]
RECORD_SIZE = 5800
FRAMES = 30
# The playback bar's frame slider, green as far as the playback has come
# ("#21be2b" under the bar's opacity), and the middle of the fan.
SLIDER_TRACK = (12, 681, 1000, 2)
PROGRESS = "srgb(64,171,79)"
FAN = (362, 250, 300, 250)


def write_record(path, frames=FRAMES):
    """Beam frames of 128 beams x 200 samples in 5 packets, 10 frames/s,
    with a bright echo that moves from frame to frame."""
    beams, rows, per_packet = 128, 200, 40
    with open(path, "wb") as f:
        for frame in range(frames):
            data = bytearray(beams * rows)
            for r in range(rows):
                for b in range(beams):
                    data[r * beams + b] = (r * 7 + b * 13 + frame * 31) % 40
            centre_r, centre_b = 40 + (frame * 4) % 120, 20 + (frame * 3) % 90
            for r in range(centre_r - 8, centre_r + 8):
                for b in range(centre_b - 6, centre_b + 6):
                    data[r * beams + b] = 250
            for p in range(rows // per_packet):
                header = bytearray(256)
                struct.pack_into("<BBIHHHHHHHI", header, 0, 0, 0, 0, 0, beams, rows,
                                 per_packet, p * per_packet, p, rows // per_packet, frame + 1)
                struct.pack_into("<Iff", header, 52, rows, 30.0, 30.0 / rows)
                struct.pack_into("<f", header, 64, 120.0)
                struct.pack_into("<f", header, 109, 0.1)
                payload = data[p * per_packet * beams:(p + 1) * per_packet * beams]
                packet = bytes(header) + bytes(payload)
                f.write(packet + bytes(RECORD_SIZE - len(packet)))


def drop_file(display_name, target_id, x, y, path, timeout=5.0):
    """Drops a file onto a window as a file manager does: the XDND messages
    (enter, position, drop) and the text/uri-list the target asks for."""
    d = display.Display(display_name)
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    atom = lambda name: d.intern_atom(name)
    selection, uri_list = atom("XdndSelection"), atom("text/uri-list")
    source.set_selection_owner(selection, X.CurrentTime)
    target = d.create_resource_object("window", target_id)

    def send(name, data):
        event = protocol.event.ClientMessage(window=target, client_type=atom(name),
                                             data=(32, data))
        target.send_event(event)
        d.flush()

    at = root.translate_coords(target, x, y)
    root_x, root_y = at.x, at.y
    send("XdndEnter", [source.id, 5 << 24, uri_list, 0, 0])
    send("XdndPosition", [source.id, 0, (root_x << 16) | root_y, X.CurrentTime,
                          atom("XdndActionCopy")])
    accepted = dropped = finished = False
    deadline = time.time() + timeout
    while time.time() < deadline and not finished:
        if not d.pending_events():
            time.sleep(0.02)
            continue
        event = d.next_event()
        if event.type == X.ClientMessage and event.client_type == atom("XdndStatus"):
            accepted = bool(event.data[1][1] & 1)
            if accepted and not dropped:
                send("XdndDrop", [source.id, 0, X.CurrentTime, 0, 0])
                dropped = True
        elif event.type == X.SelectionRequest:
            uri = ("file://" + path + "\r\n").encode()
            requestor = event.requestor
            requestor.change_property(event.property, uri_list, 8, uri)
            notify = protocol.event.SelectionNotify(time=event.time, requestor=requestor,
                                                    selection=event.selection,
                                                    target=event.target, property=event.property)
            requestor.send_event(notify)
            d.flush()
        elif event.type == X.ClientMessage and event.client_type == atom("XdndFinished"):
            finished = True
    d.close()
    return accepted, finished


class OpenRecordTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.xvfb = Xvfb()
        self.dir = tempfile.mkdtemp(prefix="vv-e2e-open-")
        self.record = os.path.join(self.dir, "harbour.DB")
        write_record(self.record)
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.kill()
        self.xvfb.close()

    def start(self, *args):
        app = App(VIEWER, self.xvfb.name, args=args)
        self.apps.append(app)
        return app

    def shot(self, window, name):
        path = os.path.join(self.out, name)
        self.xvfb.screenshot(window, path)
        return path

    def assert_playing(self, app, window, name):
        app.wait_log("回放文件总帧数： {}".format(FRAMES - 1), timeout=15)
        move(self.xvfb.name, window, 900, 300)
        # The bar is up and its progress grows (a viewer just started on a
        # busy machine may take a few seconds to its first frames).
        deadline = time.time() + 12
        while True:
            time.sleep(0.5)
            first = self.shot(window, name)
            if colour_share(first, *SLIDER_TRACK, PROGRESS, "10%") > 0.005 or time.time() > deadline:
                break
        self.assertGreater(colour_share(first, *SLIDER_TRACK, PROGRESS, "10%"), 0.005)
        # And the fan shows the file's frames one after another.
        time.sleep(0.7)
        later = self.shot(window, "later-" + name)
        self.assertGreater(regions_differ(first, later, *FAN), 500)

    def test_command_line(self):
        app = self.start(self.record)
        window = self.xvfb.wait_window("Vantorviewer", timeout=40)
        app.wait_log("读取的文件名： \"{}\"".format(self.record), timeout=15)
        self.assert_playing(app, window, "openrecord-command-line.png")

    def test_drop(self):
        app = self.start()
        window = self.xvfb.wait_window("Vantorviewer", timeout=40)
        time.sleep(1.5)
        self.assertNotIn("读取的文件名", app.text())
        accepted, finished = drop_file(self.xvfb.name, window.id, 500, 380, self.record)
        self.assertTrue(accepted, app.text())
        self.assertTrue(finished, app.text())
        app.wait_log("读取的文件名： \"{}\"".format(self.record), timeout=10)
        self.assert_playing(app, window, "openrecord-dropped.png")

    def test_not_a_record(self):
        text = os.path.join(self.dir, "notes.DB")
        with open(text, "w") as f:
            f.write("SQLite format 3\0 not a sonar record\n" * 20)
        app = self.start(text)
        self.xvfb.wait_window("Vantorviewer", timeout=40)
        app.wait_log(text + " 不是声纳记录文件（.DB），无法回放", timeout=15)
        time.sleep(1)
        self.assertNotIn("读取的文件名", app.text())


if __name__ == "__main__":
    unittest.main()
