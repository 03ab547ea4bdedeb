"""What the viewer says when finding a sonar goes wrong, against the
simulated head: `vantorviewer --list-sonars` with no sonar, with one on this
PC's subnet and with one on another subnet (the head in a namespace of its
own behind d1, answering from 10.88.0.2). The window's reports are in
test_finding_window.py."""

import json
import os
import subprocess
import time
import unittest

from e2elib import Process, artifact_dir

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
OTHER_SUBNET = ("sonar 10.88.0.2 answered, but this PC has no address in 10.88.0.0/24: "
                "give it one, e.g. 10.88.0.100/24")


def run(*args):
    subprocess.run(args, check=True)


class FindingTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.procs = []

    def tearDown(self):
        for p in reversed(self.procs):
            p.kill()

    def head(self, name, *args, namespace=()):
        sim = Process([*namespace, SIM, *args], os.path.join(self.out, name))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        return sim

    def other_subnet_head(self):
        """Moves d1 into a namespace of its own, so that the head's subnet is
        none of the viewer's. The head's address has a /8 mask, as a sonar
        set up for another network may: it answers the viewer on 10.77.0.1,
        from 10.88.0.2. d1 comes back (with its addresses) at the end."""
        holder = subprocess.Popen(["unshare", "-n", "sleep", "300"])
        time.sleep(0.3)
        run("ip", "link", "set", "d1", "netns", str(holder.pid))
        ns = ["nsenter", "-t", str(holder.pid), "-n"]
        here = str(os.getpid())

        class Holder:
            def kill(self):
                run(*ns, "ip", "link", "set", "d1", "netns", here)
                for address in ("10.77.0.2/24", "10.77.0.3/24"):
                    run("ip", "addr", "add", address, "brd", "+", "dev", "d1")
                run("ip", "link", "set", "d1", "up")
                holder.kill()
                holder.wait()
                time.sleep(0.5)

        self.procs.append(Holder())
        run(*ns, "ip", "link", "set", "lo", "up")
        run(*ns, "ip", "addr", "add", "10.88.0.2/8", "brd", "+", "dev", "d1")
        run(*ns, "ip", "link", "set", "d1", "up")
        return self.head("finding-other-subnet-sim.log", "--bind", "10.88.0.2", "--name",
                         "VTSIM-FAR", namespace=ns)

    def list_sonars(self, *extra):
        done = subprocess.run([VIEWER, "--list-sonars", *extra], capture_output=True,
                              text=True, timeout=30, env=dict(os.environ, QT_QPA_PLATFORM=""))
        return done.returncode, done.stdout

    def test_list_sonars(self):
        cases = [
            # (case, head, exit status, texts the list holds, texts it must not hold)
            ("no sonar", None, 1,
             ["No sonar answered within 3 s", "d0 10.77.0.1/24 → 10.77.0.255", "UDP port 9001"],
             ["answered, but"]),
            # d1's addresses and loopback are this PC's too: the answer may come to any.
            ("same subnet", lambda: self.head("finding-sim.log", "--bind", "10.77.0.2",
                                              "--name", "VTSIM-NEAR"), 0,
             ["VTSIM-NEAR\t10.77.0.2\tvia "], ["answered, but", "No sonar"]),
            ("other subnet", self.other_subnet_head, 0,
             ["VTSIM-FAR\t10.88.0.2\tvia 10.77.0.1", OTHER_SUBNET], ["No sonar"]),
        ]
        for case, start, status, present, absent in cases:
            with self.subTest(case):
                head = start() if start else None
                code, text = self.list_sonars()
                if head and case == "same subnet":
                    head.kill()
                self.assertEqual(code, status, text)
                for needle in present:
                    self.assertIn(needle, text)
                for needle in absent:
                    self.assertNotIn(needle, text)
        # The last head again, as JSON for scripts.
        code, text = self.list_sonars("--json")
        self.assertEqual(code, 0, text)
        sonars = json.loads(text)["sonars"]
        self.assertEqual([(s["address"], s["inLocalSubnet"], s.get("suggestedHostAddress"))
                          for s in sonars], [("10.88.0.2", False, "10.88.0.100/24")])
        # Bad usage is refused without a display, and the version needs none either.
        for args, status in ((["--list-sonars", "--bogus"], 2), (["--json"], 2),
                             (["--list-sonars", "extra.DB"], 2), (["--version"], 0)):
            done = subprocess.run([VIEWER, *args], capture_output=True, text=True, timeout=30,
                                  env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
            self.assertEqual(done.returncode, status, (args, done.stderr))
        self.assertRegex(done.stdout, r"^vantorviewer \d+\.\d+")


if __name__ == "__main__":
    unittest.main()
