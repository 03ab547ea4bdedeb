"""What the window says when finding a sonar goes wrong, against the
simulated head: a search that finds nothing names the interfaces and
broadcast addresses it searched, and a head whose data never reaches the
data port gets the ports to open. Screenshot: finding-data-port-silent.png."""

import os
import time
import unittest

from e2elib import App, Process, Xvfb, artifact_dir, click, move

VIEWER = os.environ["VV_VIEWER"]
SIM = os.environ["VV_SIM"]
CONNECT = (int(10 + 1024 * 0.05 / 2), int(5 + 1024 * 0.05 / 2))


class FindingWindowTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(os.environ.get("VV_NETNS"), "1", "run through scripts/netns-run")
        self.out = artifact_dir()
        self.procs = []

    def tearDown(self):
        for p in reversed(self.procs):
            p.kill()

    def head(self, name, *args):
        sim = Process([SIM, *args], os.path.join(self.out, name))
        self.procs.append(sim)
        sim.wait_log("sonar-sim ready")
        return sim

    def test_window_reports(self):
        xvfb = Xvfb()
        xvfb.kill = xvfb.close
        self.procs.append(xvfb)
        # Nothing answers: the first search cycle names what it searched.
        app = App(VIEWER, xvfb.name)
        self.procs.append(app)
        window = xvfb.wait_window("Vantorviewer", timeout=40)
        time.sleep(1.5)
        click(xvfb.name, window, *CONNECT)
        app.wait_log("3 秒内没有声纳应答。已搜索（接口 地址 → 广播地址）：", timeout=30)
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
