#!/usr/bin/env python3
"""The program's start-up beside a bare QWebEngineView, run for run.

Each round starts both as fresh processes, one after the other, taking turns
at going first: "startup_bench --once PORTAL" (the real window) and
"bare_view_bench PORTAL". For each it notes the time from spawning the
process to the stand-in's receiving the notice page's request, the time to
the page's load event (the line "complete" the process prints then, before
it ends) and the process's peak memory (RSS). Prints the medians and the
program's ratio to the bare view.

Both are measured on each platform in turn: on an X display (a private
Xvfb, as on a desktop, with the graphics libraries the toolkit loads there)
when Xvfb is installed, then offscreen, where the bare view needs less
memory and the program's share is larger. A QT_QPA_PLATFORM set by the
caller names the only platform measured.

usage: startup_pair.py BUILD_DIR [ROUNDS]   (15 rounds by default)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def run(command, log_path, env):
    seen = os.path.getsize(log_path)
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    complete = []

    def read_lines():
        for line in child.stdout:
            if line.startswith(b"complete") and not complete:
                complete.append(time.monotonic())

    reader = threading.Thread(target=read_lines)
    reader.start()
    request = None
    while request is None and child.poll() is None:
        with open(log_path, "rb") as log:
            log.seek(seen)
            if b"/notice.html" in log.read():
                request = time.monotonic()
                break
        time.sleep(0.001)
    _, status, usage = os.wait4(child.pid, 0)
    reader.join()
    if status != 0 or request is None or not complete:
        raise SystemExit(f"{command[0]} failed (status {status})")
    return (request - start) * 1000, (complete[0] - start) * 1000, usage.ru_maxrss / 1024


def start_display():
    """A private X display: (server process, display name), or (None, None)."""
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        server.wait()
        return None, None
    return server, f":{number}"


def measure(build, rounds, env):
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "requests.log")
        service = subprocess.Popen(
            [os.path.join(build, "service/pevo-service"), "--portal-port", "0",
             "--minihome-port", "0", "--log", log_path],
            stdout=subprocess.PIPE, text=True)
        try:
            ports = service.stdout.readline().split()
            portal = f"http://127.0.0.1:{ports[1]}"
            programs = {
                "program": [os.path.join(build, "bench/app/startup_bench"), "--once", portal],
                "bare view": [os.path.join(build, "bench/app/bare_view_bench"), portal],
            }
            figures = {name: [] for name in programs}
            order = list(programs)
            for _ in range(rounds):
                for name in order:
                    figures[name].append(run(programs[name], log_path, env))
                order.reverse()
        finally:
            service.terminate()
            service.wait()
    return {name: [statistics.median(f[i] for f in runs) for i in range(3)]
            for name, runs in figures.items()}


def report(platform, rounds, medians):
    print(f"{platform}, rounds: {rounds}")
    print(f"{'':12}{'to request':>14}{'to load':>14}{'peak RSS':>12}")
    for name, (request, complete, rss) in medians.items():
        print(f"{name:12}{request:11.0f} ms{complete:11.0f} ms{rss:8.1f} MiB")
    program, bare = medians["program"], medians["bare view"]
    print(f"{'ratio':12}{program[0] / bare[0]:13.3f}x{program[1] / bare[1]:13.3f}x"
          f"{program[2] / bare[2]:11.3f}x")


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    env = dict(os.environ)
    env.setdefault("QTWEBENGINE_DISABLE_SANDBOX", "1")
    if env.get("QT_QPA_PLATFORM"):
        report(env["QT_QPA_PLATFORM"], rounds, measure(build, rounds, env))
        return
    server, display = start_display()
    try:
        if display:
            on_display = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
            on_display.pop("WAYLAND_DISPLAY", None)
            report("xcb (Xvfb)", rounds, measure(build, rounds, on_display))
        else:
            print("no Xvfb: offscreen only")
    finally:
        if server:
            server.terminate()
            server.wait()
    print()
    report("offscreen", rounds, measure(build, rounds, dict(env, QT_QPA_PLATFORM="offscreen")))


if __name__ == "__main__":
    main()
