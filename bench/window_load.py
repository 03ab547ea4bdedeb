#!/usr/bin/python3
"""Cost of the running viewer: the real window under Xvfb inside a private
network namespace, the simulated head streaming 512 x 1000 16-bit beam frames
straight to the data port. Per frame rate it prints the whole process's CPU
(every thread, from /proc, and the busiest threads by name), CPU per frame, frames formed/drawn/skipped and the
latency from a frame's last datagram to its presentation (median/p99), taken
from the viewer's link-health log lines.

    bench/window_load.py [--build build] [--rates 20,50] [--spans 2]
                         [--renderer auto|software|opengl] [--viewer-args ...]
                         [--record]

With --record the viewer connects to the head (by clicks, as a standard
user), records through the record button while it is measured (the record
file and the window video), and then prints how long the stop took and how
long the window video plays against the time it recorded.

It re-runs itself inside scripts/netns-run; nothing leaves the machine.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOG_LINE = re.compile(
    r"链路：(\d+) 秒 .*?帧 (\d+) .*?(?: 成像 (\d+) 绘制 (\d+) 跳过绘制 (\d+))?"
    r"(?: 延迟 中位 ([\d.]+) ms p99 ([\d.]+) ms)?$")


def cpu_seconds(pid):
    """User and system time of every thread of the process so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def thread_seconds(pid):
    """CPU seconds so far per thread name (threads of one name added up)."""
    ticks = os.sysconf("SC_CLK_TCK")
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        out[name] = out.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / ticks
    return out


def log_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [m for m in (LOG_LINE.search(l) for l in f) if m]


def wait_log_lines(path, count, timeout, proc):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if len(log_lines(path)) >= count:
            return True
        if proc.poll() is not None:
            return False
        time.sleep(0.02)
    return False


# The standard user's button row in a 1024 x 768 window (as tests/e2e/test_recording.py).
SIDE = 1024 * 0.05


def button(index):
    return int(10 + index * (SIDE + 8) + SIDE / 2), int(5 + SIDE / 2)


CONNECT, TRANSMIT, RECORD = button(0), button(1), button(2)
FILE_NAME = (455, 528)
ACCEPT = (658, 561)


def start_recording(app, sim, xvfb):
    """Connects by the connect button and records by the record button."""
    from e2elib import click, keys, move, type_text
    name = xvfb.name
    window = xvfb.wait_window("Vantorviewer")
    app.wait_log("qml: 状态： 未连接", timeout=30)
    time.sleep(1.5)
    click(name, window, *CONNECT)
    move(name, window, 700, 500)
    app.wait_log("qml: 提示： 已连接：", timeout=25)
    sim.wait_log("stream: sending to", timeout=15)
    time.sleep(2)
    click(name, window, *RECORD)
    time.sleep(1)
    click(name, window, *FILE_NAME)
    type_text(name, "bench-record")
    keys(name, "Return")
    time.sleep(1)
    if "保存文件：" not in app.text():
        click(name, window, *ACCEPT)
    app.wait_log("保存文件：", timeout=20)
    move(name, window, 900, 300)
    return window


def stop_recording(app, xvfb, window, started):
    from e2elib import click, move
    click(xvfb.name, window, *RECORD)
    stopped = time.monotonic()
    move(xvfb.name, window, 900, 300)
    app.wait_log("qml: 提示： 保存数据完成", timeout=20)
    saved = time.monotonic()
    app.wait_log("窗口录像保存为", timeout=60)
    video = re.search(r'窗口录像保存为 "([^"]+)"', app.text())
    seconds = stopped - started
    print(f"  stop: record closed {saved - stopped:.2f} s after the click")
    if video:
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                                "-of", "default=nw=1:nk=1", video.group(1)],
                               capture_output=True, text=True)
        duration = float(probe.stdout.strip() or 0)
        print(f"  window video: {duration:.1f} s of video for {seconds:.1f} s recorded")


def measure(args, rate, xvfb, binaries):
    from e2elib import App, Process
    xvfb_name = xvfb.name
    work = tempfile.mkdtemp(prefix="vv-bench-")
    viewer_args = (["--renderer", args.renderer] if args.renderer else []) + args.viewer_args.split()
    app = App(binaries["viewer"], xvfb_name, workdir=work, args=viewer_args)
    sim = None
    try:
        app.wait_log("接收声纳udp 数据的端口：", timeout=30)
        stream = ["--beam-bits", "16", "--beams", "512", "--samples", "1000",
                  "--period", str(1.0 / rate)]
        if args.record:
            sim_args = [binaries["sim"], "--bind", os.environ["VV_PEER_IP"], *stream]
        else:
            sim_args = [binaries["sim"], "--bind", os.environ["VV_PEER_IP"], "--stream-to",
                        os.environ["VV_HOST_IP"] + ":5008", "--autostart", *stream]
        sim = Process(sim_args, os.path.join(work, "sonar-sim.log"))
        sim.wait_log("sonar-sim ready")
        if args.record:
            window = start_recording(app, sim, xvfb)
            recording_started = time.monotonic()
            # Spans are counted from the first one that begins while recording.
            skip = len(log_lines(app.log_path))
        else:
            skip = 0
        # The first log line closes the warm-up span; the next ones are measured.
        if not wait_log_lines(app.log_path, skip + 1, 40, app.proc):
            raise RuntimeError(f"no link-health line from the viewer:\n{app.text()[-2000:]}")
        start_cpu, start_t = cpu_seconds(app.proc.pid), time.monotonic()
        start_threads = thread_seconds(app.proc.pid)
        if not wait_log_lines(app.log_path, skip + 1 + args.spans, 12 * args.spans + 10, app.proc):
            raise RuntimeError(f"viewer stopped logging:\n{app.text()[-2000:]}")
        cpu, wall = cpu_seconds(app.proc.pid) - start_cpu, time.monotonic() - start_t
        end_threads = thread_seconds(app.proc.pid)
        spans = log_lines(app.log_path)[skip + 1:skip + 1 + args.spans]
        completed = sum(int(m.group(2)) for m in spans)
        counted = all(m.group(3) for m in spans)
        formed = sum(int(m.group(3) or 0) for m in spans)
        drawn = sum(int(m.group(4) or 0) for m in spans)
        skipped = sum(int(m.group(5) or 0) for m in spans)
        medians = [float(m.group(6)) for m in spans if m.group(6)]
        p99s = [float(m.group(7)) for m in spans if m.group(7)]
        renderer = next((l.split("渲染器：", 1)[1].strip() for l in app.text().splitlines()
                         if "渲染器：" in l), os.environ.get("QT_QUICK_BACKEND", "default"))
        load = open("/proc/loadavg").read().split()[:3]
        print(f"{rate} fps  renderer {renderer}  load {' '.join(load)}"
              + ("  recording (record file and window video)" if args.record else ""))
        print(f"  CPU {100 * cpu / wall:.1f} % of one core over {wall:.1f} s, "
              f"{1000 * cpu / max(completed, 1):.2f} ms per frame received ({completed} frames)")
        busiest = sorted(((end_threads[n] - start_threads.get(n, 0.0), n) for n in end_threads),
                         reverse=True)[:6]
        print("  by thread: " + ", ".join(f"{n} {100 * c / wall:.1f} %" for c, n in busiest if c > 0))
        if counted:
            print(f"  frames formed {formed}, drawn {drawn} "
                  f"({100 * drawn / max(formed, 1):.1f} %), skipped {skipped}")
        if medians:
            print(f"  latency last datagram -> drawn: median {max(medians):.1f} ms, "
                  f"p99 {max(p99s):.1f} ms (worst of {len(medians)} spans)")
        if args.record:
            stop_recording(app, xvfb, window, recording_started)
        sys.stdout.flush()
    finally:
        if sim:
            sim.kill()
        app.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--rates", default="20,50")
    parser.add_argument("--spans", type=int, default=2, help="10-second spans measured per rate")
    parser.add_argument("--renderer", default="auto",
                        help="passed as --renderer; empty for a viewer without the option")
    parser.add_argument("--viewer-args", default="")
    parser.add_argument("--record", action="store_true",
                        help="record (record file and window video) while measuring")
    args = parser.parse_args()
    if os.environ.get("VV_NETNS") != "1":
        os.execv(os.path.join(ROOT, "scripts", "netns-run"),
                 [os.path.join(ROOT, "scripts", "netns-run"), sys.executable] + sys.argv)
    sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
    import faulthandler
    from e2elib import Xvfb
    # The tests' hang guard would end a long measurement.
    faulthandler.cancel_dump_traceback_later()
    binaries = {"viewer": os.path.join(args.build, "src", "app", "vantorviewer"),
                "sim": os.path.join(args.build, "tools", "sonar-sim", "sonar-sim")}
    xvfb = Xvfb("1920x1080x24")
    try:
        for rate in (int(r) for r in args.rates.split(",")):
            measure(args, rate, xvfb, binaries)
    finally:
        xvfb.close()


if __name__ == "__main__":
    main()
