"""What the viewer says when finding a sonar goes wrong, against the
simulated head: `vantorviewer --list-sonars` with no sonar, with one on this
PC's subnet and with one on another subnet (the head in a namespace of its
own behind d1, answering from 10.88.0.2); and, in the window, a search that
finds nothing and a head whose data never reaches the data port."""

import json
import os
import subprocess
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (int(10 + 1024 * 0.05 / 2), int(5 + 1024 * 0.05 / 2))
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

    def test_window_reports(self):
        xvfb = Xvfb()
        self.procs.append(xvfb)
        xvfb.kill = xvfb.close
        # Nothing answers: the first search cycle names what it searched.
        app = App(VIEWER, xvfb.name)
        self.procs.append(app)
        window = xvfb.wait_window("Vantorviewer")
        time.sleep(1.5)
        click(xvfb.name, window, *CONNECT)
        app.wait_log("3 秒内没有声纳应答。已搜索（接口 地址 → 广播地址）：", timeout=15)
        self.assertIn("d0 10.77.0.1/24 → 10.77.0.255", app.text())

        # A head that connects and starts but whose data never arrives.
        self.head("finding-silent-sim.log", "--bind", "10.77.0.2", "--name", "VTSIM-MUTE",
                  "--fault-drop", "1")
        app.wait_log("qml: 提示： 已连接：VTSIM-MUTE", timeout=25)
        app.wait_log("启动后 5 秒内 UDP 5008 端口没有收到声纳数据：请在防火墙中放行 UDP 5008（数据）、"
                     "TCP 5007（命令）和 UDP 9001（搜索）", timeout=15)
        move(xvfb.name, window, 600, 400)
        xvfb.screenshot(window, os.path.join(self.out, "finding-data-port-silent.png"))


if __name__ == "__main__":
    unittest.main()
